#pragma once

#include "vexl/job.h"

namespace vexl {

// The main loop's current unit of work; one at a time, set with vexl::setWork.
class Work : public Job {
public:
    ~Work() override = default;
    // Called after every step while the running flag is false; the default
    // confirms the quit. A work that wants to stay calls vexl::cancelQuit.
    virtual void handleQuitRequest();
    // Called when a pending switch has just made this work current.
    virtual void onActivate();
};

} // namespace vexl
