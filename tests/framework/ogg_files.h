#pragma once

#include <string>

namespace testsounds {

// Writes an Ogg Vorbis file of a quiet tone with libvorbisenc.
void writeOgg(const std::string& path, int channels, long rate, long frames);

} // namespace testsounds
