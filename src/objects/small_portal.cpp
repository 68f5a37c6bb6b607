/*
 * Converts creatures by replacement: a touch adds a new creature of the target kind to the level
 * and lets the old one die. The type given at construction is kept in kind and selects the
 * matching entry of goalTypeKinds.
 */
#include "objects/small_portal.h"

#include "map/map.h"
#include "quenvik/goal_type_kinds.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"

SmallPortal::SmallPortal(std::int32_t px, std::int32_t py, const std::string& type)
    : SpineEntity("portal002", type, 1, 0, 0, 32, 32, 1.0, 50.0) {
    solid = false;
    setSize(217, 197);
    setPosition(px, py);
    kind = type;
    playAnimation("portal_an", true, {{"flip_x", zr_PropertyValue(1.0)}, {"speed", zr_PropertyValue(1.0)}});
}

void SmallPortal::step() {}

void SmallPortal::draw() {}

void SmallPortal::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    for (const auto& [converterType, newKind] : goalTypeKinds) {
        // Pairs whose type differs from this portal's kind are turned down inside convert, so the
        // loop needs no test of its own.
        convert(*creature, newKind, converterType);
    }
}

bool SmallPortal::convert(Quenvik& creature, const std::string& newKind, const std::string& converterType) {
    if (kind != converterType || creature.typeName() == newKind) {
        return false;
    }
    // A dying creature is not converted again (its death would count twice).
    if (creature.animationState == Quenvik::stateDie || creature.removeFlag || creature.map == nullptr) {
        return false;
    }
    const auto newX = static_cast<std::int32_t>(creature.x);
    // The newcomer appears 150 above the old creature, with fractions cut off: (120.9, 500.7)
    // gives (120, 350).
    const auto newY = static_cast<std::int32_t>(creature.y) - 150;
    // Runs before die, so the leader flag is passed on as it was at the touch.
    creature.map->addQuenvik(newKind, newX, newY, creature.leader);

    if (zr_EntityFactory::instance && zr_EntityManager::instance) {
        zr_PropertyMap properties;
        properties["position"] =
            zr_PropertyValue(zr_Vector3{static_cast<float>(x + 100.0), static_cast<float>(y + 100.0), 42.0f});
        properties["zr_particle.name"] = zr_PropertyValue(std::string("die"));
        zr_EntityManager::instance->getRoot()->addChild(zr_EntityFactory::instance->create("zr_particle", properties));
    }
    creature.die();
    return true;
}
