/*
 * Hands a trophy to the level of the creature that touches the pick-up, then leaves an effect in
 * its place. onCollision does all of this in one call and sets removeFlag; trigger sets the same
 * flag without handing anything over.
 */
#include "objects/trophy_entity.h"

#include <string>
#include <utility>

#include "collision/collision_box.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "object/one_shot_effect.h"
#include "progression/trophy.h"
#include "quenvik/quenvik.h"

namespace {

constexpr std::int32_t side = 64;
constexpr double depthOfTrophy = 50.0;
constexpr std::int32_t trophySound = 35;

} // namespace

TrophyEntity::TrophyEntity(std::int32_t px, std::int32_t py, std::shared_ptr<Trophy>&& given)
    : SpineEntity("trophy", "", 1, 0, 0, side, side, 1.0, depthOfTrophy), trophy(std::move(given)) {
    kind = "trophy";
    solid = false;
    setBody(std::make_unique<CollisionBox>(0, 0, side, side, Vector2d()));
    setPosition(px, py);
    setScale(0.4f, 0.4f);
}

// Leaves trophy empty, so collecting this one plays the sound and effect but keeps the level's
// slot as it was.
TrophyEntity::TrophyEntity() : SpineEntity("trophy", "", 1, 0, 0, 32, 32, 1.0, depthOfTrophy) {
    kind = "trophy";
    solid = false;
    setSize(side, side);
    setPosition(0, 0);
}

void TrophyEntity::step() {}

void TrophyEntity::draw() {}

void TrophyEntity::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}

void TrophyEntity::onCollision(Quenvik* creature) {
    // The creature's own level is the running one; a level outside a game has no sounds.
    Map* level = creature ? creature->map : nullptr;
    if (level && level->sounds) {
        level->sounds->playSound(trophySound, 1);
    }
    // Set whether or not there is a creature or a level, so even a null touch uses the pick-up up.
    removeFlag = true;
    if (trophy && level) {
        // Shared ownership keeps the trophy alive in the slot after the pick-up is deleted.
        level->collectedTrophy = trophy;
    }
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{x, y, 49.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("crown"));
    properties["zr_particle.scale"] = zr_PropertyValue(zr_Vector2{2.0f, 2.0f});
    properties["zr_particle.layer"] = zr_PropertyValue(std::uint32_t{2});
    addOneShotEffect(std::move(properties));
}
