/*
 * Sets up a 140 x 90 moving enemy, passing on y + 42.
 */
#include "objects/ban_ban.h"

BanBan::BanBan(std::int32_t px, std::int32_t py, std::int32_t patrol)
    : MovingEnemy("banban", "", px, py, patrol, false) {
    finishBuilding(140, 90, px, py + 42, "002");
}
