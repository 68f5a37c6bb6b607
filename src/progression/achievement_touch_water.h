#pragma once

#include "progression/achievement.h"

// "Swim Swim Swim": nothing completes it yet.
class AchievementTouchWater : public Achievement {
public:
    AchievementTouchWater() {
        name = "Swim Swim Swim";
        description = "Silly Achievement where you have to touch water in level 2-2";
    }
};
