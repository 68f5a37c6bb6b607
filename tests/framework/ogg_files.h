#pragma once

#include <string>

namespace testsounds {

// Writes an Ogg Vorbis file of a tone with libvorbisenc (silence at amplitude 0,
// which encodes fast and small). Files of different serials chain when joined.
void writeOgg(const std::string& path, int channels, long rate, long frames, float amplitude = 0.25f,
              int serial = 1);

} // namespace testsounds
