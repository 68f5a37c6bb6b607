#pragma once

namespace vexl {

// Seconds since the first call, from the steady clock at full resolution.
double getTime();
// Sleeps the calling thread; returns at once for 0 or less.
void sleep(int milliseconds);
// 1 / seconds since the previous call (the first call measures from the clock's origin).
double getFPS();

} // namespace vexl
