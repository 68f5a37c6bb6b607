#pragma once

#include <string_view>

namespace zrtri {

// Hands one line to the current log sink.
void logLine(std::string_view line);

} // namespace zrtri
