#include "progression/achievement_kill100_quenviks.h"

AchievementKill100Quenviks::AchievementKill100Quenviks(const std::int32_t& quenviksKilled)
    : killed(quenviksKilled) {
    name = "Extinction";
    description = "Kill 100 Quenviks";
    masks = {3};
}

bool AchievementKill100Quenviks::check(int) {
    // Unsigned on purpose: a negative count read from a file counts as many.
    if (!active || static_cast<std::uint32_t>(killed) <= 100) {
        return false;
    }
    active = false;
    completed = true;
    visible = true;
    unlocked = true;
    return true;
}
