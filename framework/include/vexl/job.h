#pragma once

namespace vexl {

// A unit the main loop steps once per fixed step and draws once per frame.
class Job {
public:
    virtual void step() = 0;
    virtual void draw() = 0;
    virtual ~Job() = default;
};

} // namespace vexl
