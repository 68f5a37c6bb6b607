#pragma once

#include <cstdint>
#include <string>

namespace testsounds {

// Writes an Ogg Vorbis file of a tone with libvorbisenc (silence at amplitude 0,
// which encodes fast and small), on every channel or only on channel sounding.
// Files of different serials chain when joined.
void writeOgg(const std::string& path, int channels, long rate, long frames, float amplitude = 0.25f,
              int serial = 1, int sounding = -1);

// Rewrites the sample rate that the file's first Vorbis identification header
// claims, mending its page's checksum; the sound itself is left as it was.
void setVorbisRate(const std::string& path, std::uint32_t rate);

} // namespace testsounds
