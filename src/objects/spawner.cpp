/*
 * Releases a stock of creatures at a touch: onCollision takes kind and position from the creature,
 * adds count new ones to the level and sets the count to 0, so later touches only play the sound.
 * trigger refills the stock, which lets a switch put the house to use again.
 */
#include "objects/spawner.h"

#include "game/soundmanager.h"
#include "map/map.h"
#include "quenvik/quenvik.h"

#include <iostream>

namespace {

constexpr std::int32_t spawnSound = 44;

} // namespace

Spawner::Spawner(std::int32_t px, std::int32_t py, Map* level)
    : SpineEntity("spawner", "", 1, 0, 0, 32, 32, 1.0, 50.0), map(level) {
    kind = "spawner";
    setSize(100, 100);
    setPosition(px, py);
    solid = false;
    count = 1;
}

void Spawner::step() {}

void Spawner::draw() {}

void Spawner::trigger(std::int32_t value) {
    if (value != 0) {
        count = value;
    }
}

void Spawner::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    if (creature->sounds) {
        creature->sounds->playSound(spawnSound, 1);
    }
    if (map) {
        const std::string kindName = creature->typeName();
        const auto cx = static_cast<std::int32_t>(creature->x);
        const auto cy = static_cast<std::int32_t>(creature->y);
        std::int32_t spawned = 0;
        // The limit is asked before each creature, so a release may stop halfway: with count 3 and
        // room for one, spawned ends at 1 and the message reports 2. A negative count skips both
        // loop and message.
        for (; spawned < count && map->roomForCreature(); ++spawned) {
            map->addQuenvik(kindName, cx, cy, false);
        }
        if (spawned < count) {
            std::cerr << "Spawner: " << (map->path.empty() ? std::string("map document") : map->path) << ": "
                      << count - spawned
                      << " creatures not spawned: a level holds at most " << Map::creatureLimit << " creatures\n";
        }
    }
    count = 0;
}
