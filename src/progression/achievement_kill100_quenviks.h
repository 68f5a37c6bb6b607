#pragma once

#include "progression/achievement.h"

#include <cstdint>

// "Extinction": completes at the 101st killed creature.
class AchievementKill100Quenviks : public Achievement {
public:
    // The kill counter of the statistics; it must outlive the achievement.
    explicit AchievementKill100Quenviks(const std::int32_t& quenviksKilled);
    bool check(int eventMask) override;

private:
    const std::int32_t& killed;
};
