#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace zrvideo::test {

using Ycbcr = std::array<std::uint8_t, 3>;

// Y'CbCr (studio range, as the player's shader expects) of an 8-bit RGB colour.
Ycbcr ycbcrFromRgb(int red, int green, int blue);

// A clip made on the spot with libtheoraenc and libvorbisenc.
struct TestClip {
    int width = 64;   // picture size; the coded frame is padded to 16 and the picture centred in it
    int height = 48;
    int fps = 10;
    int frames = 30;  // 0: no Theora stream
    // Flat colour of picture i; by default Y rises by 7 per picture.
    std::function<Ycbcr(int)> colour = [](int i) { return Ycbcr{std::uint8_t(16 + (i * 7) % 220), 128, 128}; };
    // When set, the right half of picture i (columns from width / 2) takes this colour instead.
    std::function<Ycbcr(int)> rightColour;
    int duplicateAfter = -1;  // after this picture, duplicates come as zero-length packets
    int duplicates = 0;
    bool pagePerPicture = false; // each picture in a page of its own: a cut file keeps the pictures before the cut
    int channels = 2;         // 0: no Vorbis stream
    int rate = 22050;
    double seconds = 3.0;     // length of the sound: a 440 Hz tone (660 Hz on the second channel)
    int soundingChannel = -1; // when set, the other channels are silent
    float level = 0.5f;       // the tone's amplitude; 0 gives silence
};

// Writes the clip as an interleaved Ogg file; throws on failure.
void writeTestClip(const std::filesystem::path& path, const TestClip& clip);

// A picture-only clip whose header declares a picture (and coded frame) of
// width x height, made without encoding a picture that size: valid headers,
// then `repeats` zero-length packets, each a repeat of the previous picture
// (before any picture, the decoder's blank one). A few kilobytes at any size.
void writeDeclaredSizeClip(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int repeats);

}  // namespace zrvideo::test
