#pragma once

#include "progression/achievement.h"

// "Wheelie Lover": visible from the start; nothing completes it yet.
class AchievementSaveOnlyWheelies : public Achievement {
public:
    AchievementSaveOnlyWheelies() {
        name = "Wheelie Lover";
        description = "Save only Wheelies in one Level";
        visible = true;
    }
};
