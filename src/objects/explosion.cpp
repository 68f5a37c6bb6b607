/*
 * Places a blast at a random offset from a point, then plays its sound and shakes the camera of
 * the given or running level. Without a level it still appears, silently. After that, step just
 * moves it upward.
 */
#include "objects/explosion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "game/game.h"
#include "game/soundmanager.h"
#include "map/map.h"

namespace {

constexpr std::int32_t side = 64;
constexpr std::int32_t explosionSound = 39;

// Whole units of the spread; below 1 a draw modulo it would divide by zero.
std::int32_t wholeSpread(double spread) {
    // Written as a negation so that NaN also ends up as 1; the cap below keeps the conversion
    // within 32 bits.
    if (!(spread >= 1.0)) {
        return 1;
    }
    return static_cast<std::int32_t>(std::min(spread, 2147483647.0));
}

Map* runningLevel() {
    return Game::exists() ? Game::instance().currentMap() : nullptr;
}

} // namespace

Explosion::Explosion(float px, float py, double spreadX, double spreadY, Map* level)
    : Entity("explosion", "", 3, 453, 136, side, side, 0.16) {
    const std::int32_t r1 = std::rand();
    const std::int32_t r2 = std::rand();
    // A spread of 100 gives offsets from -32 to 67; a spread of 1 always gives -32.
    const float offsetX = static_cast<float>(r2 % wholeSpread(spreadX) - side / 2);
    const float offsetY = static_cast<float>(r1 % wholeSpread(spreadY) - side / 2);
    frames = 3;
    setSize(side, side);
    x = px + offsetX;
    y = py + offsetY;
    if (!level) {
        level = runningLevel();
    }
    if (level) {
        if (level->sounds) {
            level->sounds->playSound(explosionSound, 1);
        }
        level->camera.shake(5.0, 0.5);
    }
}

void Explosion::step() {
    y -= 3.0f;
}

void Explosion::draw() {}
