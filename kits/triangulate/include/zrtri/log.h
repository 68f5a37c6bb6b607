#pragma once

#include <functional>
#include <string_view>

namespace zrtri {

// Receives one line (without newline) for every outline the kit refuses.
using LogSink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty function restores the default, which writes to standard error.
// Not synchronised: set it before triangulating from other threads.
void setLogSink(LogSink sink);

} // namespace zrtri
