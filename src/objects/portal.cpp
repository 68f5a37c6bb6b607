/*
 * Teleports creatures between two ends, of which this object is the first. collidesWith must run
 * before onCollision for the same creature, since it records in enteredSecond which end was met;
 * onCollision then sends the creature to the opposite one, unless the cooldown is running.
 */
#include "objects/portal.h"

#include "game/soundmanager.h"
#include "quenvik/quenvik.h"

namespace {

constexpr std::int32_t endWidth = 33;
constexpr std::int32_t endHeight = 64;
constexpr double endDepth = 50.0;
constexpr std::int32_t portalSound = 43;

} // namespace

Portal::Portal(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    : SpineEntity("portal", "", 1, 0, 0, endWidth, endHeight, 1.0, endDepth),
      secondEnd(std::make_unique<SpineEntity>("portal", "", 1, 0, 0, endWidth, endHeight, 1.0, endDepth)) {
    cooldown.stop();
    setPosition(x1, y1);
    secondEnd->setPosition(x2, y2);
    solid = false;
    cooldown.setDuration(restSeconds);
}

Portal::~Portal() = default;

void Portal::step() {
    secondEnd->step();
}

void Portal::draw() {}

void Portal::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}

bool Portal::collidesWith(const Collidable& other) const {
    const bool first = Collidable::collidesWith(other);
    // When both ends touch the creature, the first one wins and enteredSecond becomes false.
    if (!first && !secondEnd->collidesWith(other)) {
        return false;
    }
    // Only creatures are tested against level objects; their sound manager is the level's.
    if (const auto* creature = dynamic_cast<const Quenvik*>(&other); creature && creature->sounds) {
        creature->sounds->playSound(portalSound, 1);
    }
    enteredSecond = !first;
    return true;
}

void Portal::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    if (cooldown.isRunning()) {
        // The first touch after the rest only re-arms the portal.
        if (cooldown.expired()) {
            cooldown.stop();
            cooldown.setDuration(restSeconds);
        }
        return;
    }
    cooldown.start();
    transport(*creature, enteredSecond ? static_cast<const Entity&>(*this) : *secondEnd);
}

void Portal::transport(Quenvik& creature, const Entity& exit) const {
    creature.y = exit.y;
    // With the exit at x 100 and a creature 40 wide, moving right gives 100 + 40 + 33 + 0.1 =
    // 173.1 and anything else, standing still included, 59.9. Both places are clear of the exit.
    if (creature.getVelocity().x > 0.0) {
        creature.x = static_cast<float>(exit.x + creature.width + exit.width + 0.1);
    } else {
        creature.x = static_cast<float>(exit.x - creature.width - 0.1);
    }
    // The creature's next step reads its place from its body: the body goes along.
    creature.placeBody();
}
