#pragma once

#include "vexl/job.h"
#include "vexl/work.h"

#include <memory>

namespace vexl {

// All of these need a window (the holder's error otherwise), except cancelQuit.

// Current at once when no work is current; otherwise switched at the end of the
// next step (a later call in the same step wins).
void setWork(std::shared_ptr<Work> work);
// Takes ownership of the work.
void setWork(Work* work);
// The current work (never the pending one); empty when there is none.
std::shared_ptr<Work> getWork();
// Stepped and drawn after the work, in the order added, for the window's lifetime.
void addJob(std::shared_ptr<Job> job);
bool running();
// True when a quit signal came (App::quitSignalled) or the window's close waits
// for the next input update: a long loop inside one step asks it to end early,
// so the quit is taken soon. False without a window, unless signalled.
bool quitPending();
void quit();
// Sets the running flag again; does nothing without a window.
void cancelQuit();
// At least 1; 0 throws std::invalid_argument.
void setStepsPerSecond(unsigned steps);
unsigned getStepsPerSecond();
// Restarts the frame limiter's measuring, e.g. after a long pause outside the loop.
void resetFrameLimiter();

} // namespace vexl
