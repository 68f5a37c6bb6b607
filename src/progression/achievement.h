#pragma once

#include <string>
#include <vector>

// A goal across levels, tested on the events of its masks.
class Achievement {
public:
    virtual ~Achievement() = default;
    // True when this call completed the achievement; the base never completes.
    virtual bool check(int eventMask);

    bool active = true;
    std::string name = "NoName Achievement";
    std::string description = "No Description Available";
    std::vector<int> masks;
    bool completed = false;
    bool visible = false;
    bool unlocked = false;
};
