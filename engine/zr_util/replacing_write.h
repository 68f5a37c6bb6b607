#pragma once

#include <string>

// Writes the text to "<path>.tmp", flushes it to the disk and renames it over
// the path, so the path holds either the old file or the whole new one. On
// failure the temporary file is removed and error holds the reason.
bool writeFileReplacing(const std::string& path, const std::string& text, std::string& error);
