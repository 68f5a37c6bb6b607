#pragma once

namespace vexl::detail {

// Xlib ends the process from inside any call once the X server has gone (its
// input-output error handler exits). The exit handlers then take the game and
// the window down; calls that would wait for the lost server must be left out.
void watchDisplay();
bool displayLost();

} // namespace vexl::detail
