#pragma once

// What a running game played, as OpenAL Soft's wave writer records it, and the
// search for one of the game's sound files in that recording.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zr_test {

// Mono samples (channels averaged, -1 to 1) at a rate in frames per second.
struct Sound {
    int rate = 0;
    std::vector<float> samples;
};

// The recording a wave file holds so far, its channels averaged or only the
// one given. Its writer still appends and fixes the header's sizes only when
// it closes, so the data runs to the end of the file. Empty with the reason in
// error when the file is no wave file it reads.
Sound readRecording(const std::filesystem::path& file, std::string& error, int onlyChannel = -1);

// Frames the wave file holds so far: a moment of the running game as a
// position in its recording (0 before the header is written).
std::size_t recordedFrames(const std::filesystem::path& file);

// An Ogg Vorbis file decoded; empty with the reason in error when it cannot be.
Sound readOggVorbis(const std::filesystem::path& file, std::string& error);

// Where in the recording a sound starts best, and how well it matches there.
struct Match {
    double score = 0.0;    // normalised correlation: 1 for the sound played alone at any volume, near 0 for others
    std::size_t frame = 0; // start frame in the recording
};

// The best match of the sound starting in [from, to) (frames of the recording).
Match bestMatch(const Sound& recording, const Sound& sound, std::size_t from, std::size_t to);

} // namespace zr_test
