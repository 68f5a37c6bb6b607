/*
 * Gives achievements a default check that ignores events and reports no completion.
 */
#include "progression/achievement.h"

bool Achievement::check(int) {
    return false;
}
