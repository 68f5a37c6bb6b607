/*
 * Ties a level object to the engine entity that draws its skeleton. createSkeleton looks the kind
 * up in a fixed table, creates the entity under the scene root and keeps pointers to four of its
 * property records; setPosition, step, setScale and setRotation then write straight into those
 * records. The scene tree owns the entity, so the object listens for its deletion and clears the
 * pointers when it comes. Without an entity the writes are skipped, while position and size are
 * still kept.
 */
#include "object/spine_entity.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_property/zr_property_map.h"

namespace {

// What a kind shows: its skeleton and either the caller's variant as the skin,
// one fixed skin, or one skin drawn at random from a list.
struct SkeletonChoice {
    std::string skeleton;
    std::vector<std::string> skins; // empty: the variant; one: fixed; more: random
};

// "<prefix>001" to "<prefix><count>" in three digits.
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    // An empty prefix gives bare numbers: numbered("", 3) yields 001, 002 and 003.
    for (int i = 1; i <= count; ++i) {
        char digits[16]; // room for any int
        std::snprintf(digits, sizeof digits, "%03d", i);
        names.push_back(prefix + digits);
    }
    return names;
}

const std::unordered_map<std::string, SkeletonChoice>& skeletonTable() {
    // Built at the first call and kept for the whole run, so createSkeleton can hold references
    // into it.
    static const std::unordered_map<std::string, SkeletonChoice> table = {
        {"quenvik", {"dog_01_normal", {}}},
        {"fat", {"dog_02_big", {}}},
        {"evil", {"dog_03_evil", {}}},
        {"ghost", {"dog_04_ghost", {}}},
        {"diver", {"dog_05_bone", {}}},
        {"wheelie", {"dog_06_sprinter", {"brille01", "brille02", "brille03", "brille04"}}},
        {"pogo", {"dog_07_jumper", {}}},
        {"dandrik", {"dog_08_ball", {}}},
        {"small", {"dog_09_small", {}}},
        {"inverted", {"dog_10_inverse", {}}},
        {"quenvella", {"dog_01_normal", {}}},
        {"switch", {"switch001", {}}},
        {"schalter", {"schalter001", {"blau", "gelb", "gruen", "rot"}}},
        {"stump", {"stump001", numbered("", 3)}},
        {"spike", {"spikes001", {}}},
        {"lock", {"block001", {"shadow_on"}}},
        {"rocket", {"portal001", {}}},
        {"leader_rocket", {"portal003", {}}},
        {"key", {"key001", {}}},
        {"spawner", {"doghouse001", {}}},
        {"firetrap", {"fire001", {}}},
        {"trampoline", {"trampoline001", {}}},
        {"door", {"door001", {}}},
        {"portal", {"portal002", {"000_off"}}},
        {"greenslime", {"area001", {"area01"}}},
        {"accelerator", {"area001", {"area03"}}},
        {"nojump", {"area001", {"area02"}}},
        {"bomb", {"bomb001", {}}},
        {"crown", {"crown001", {}}},
        {"explosion", {"bomb001", {}}},
        {"banban", {"enemy001", {}}},
        {"herpderp", {"enemy003", {}}},
        {"shark", {"enemy002", {}}},
        {"portal002", {"portal002", {}}},
        {"bone", {"texture_deco", {"001"}}},
        {"root", {"texture_deco", {"002"}}},
        {"dino", {"texture_deco", {"003"}}},
        {"nuclear", {"texture_deco", {"004"}}},
        {"owl", {"texture_deco", {"005"}}},
        {"skull2", {"texture_deco", {"006"}}},
        {"dirt", {"texture_deco", {"007"}}},
        {"big_objects_001", {"big_objects", numbered("", 4)}},
        {"mushroom", {"mushroom001", numbered("pilz", 13)}},
        {"flower", {"plants001", numbered("p", 10)}},
        {"rock", {"rock_big", numbered("", 3)}},
        {"rock_medium", {"rock_medium", numbered("", 3)}},
        {"rock_small", {"rock_small", numbered("", 3)}},
        {"tree", {"trees001", {"b001", "b002", "b003"}}},
        {"trophy", {"bone001", {}}},
        {"hint", {"hint", {}}},
        // The pick-ups share one skeleton, a skin each.
        {"airtank", {"powerups001", {"airtank"}}},
        {"alcohol", {"powerups001", {"alcohol"}}},
        {"burger", {"powerups001", {"burger"}}},
        {"clubmate", {"powerups001", {"clubmate"}}},
        {"pogostick", {"powerups001", {"pogostick"}}},
        {"salad", {"powerups001", {"salad"}}},
        {"sexup", {"powerups001", {"sexup"}}},
    };
    return table;
}

// The record of the key, given the type's zero when missing or unset.
template <class T>
zr_PropertyValue* bindRecord(zr_Entity& entity, const char* key, const T& zero) {
    // The address of this record is kept after the call, so it has to be a reference to the
    // entity's own record and not a copy. T must be the type that the setters and getters later
    // pass to getValue.
    zr_PropertyValue& record = entity.getProperty(key);
    if (!record.set) {
        record.setValue(zero);
    }
    return &record;
}

} // namespace

SpineEntity::SpineEntity(const std::string& kind, const std::string& variant, std::int32_t frames,
                         std::int32_t xOffset, std::int32_t yOffset, std::int32_t w, std::int32_t h,
                         double animationSpeed, double z)
    : Entity("", "", frames, xOffset, yOffset, w, h, animationSpeed), depth(z) {
    // Stored again because the base constructors drop the sizes. They are written directly, so the
    // shape is still 0 x 0 until setSize, but setPosition can already place the skeleton by them.
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    // The parameter hides the member of the same name: the member kind remains "notSet" until a
    // subclass assigns it.
    createSkeleton(kind, variant);
}

// With a virtual base, the most derived class picks the constructor. Collectable's default
// constructor names this one, but that call is skipped when a subclass such as Bomb initialises
// SpineEntity itself.
SpineEntity::SpineEntity() : Entity("", "") {
    ZR_LOG(2, "SPINE_ENTETY", "Diesen Konstruktor nie benutzen!!!");
}

SpineEntity::~SpineEntity() {
    // Also ends the listening, so the entity cannot send its deletion message to a destroyed
    // object.
    releaseSkeleton();
}

bool SpineEntity::hasSkeleton(const std::string& kind) {
    return skeletonTable().count(kind) != 0;
}

void SpineEntity::createSkeleton(const std::string& kind, const std::string& variant) {
    // The old skeleton goes before the lookup, so an unknown kind throws with the object already
    // left without one. Ask hasSkeleton first where the kind is uncertain.
    releaseSkeleton();

    const auto& table = skeletonTable();
    const auto found = table.find(kind);
    if (found == table.end()) {
        throw std::runtime_error("Es gibt keine Spine Datei fuer das Objekt: " + kind);
    }
    const SkeletonChoice& choice = found->second;
    std::string skin = variant;
    // A single listed skin overrides the variant, and several override it by a draw. For "stump"
    // with three skins, a rand() of 7 gives index 7 % 3 = 1, the skin "002".
    if (choice.skins.size() == 1) {
        skin = choice.skins.front();
    } else if (!choice.skins.empty()) {
        skin = choice.skins[static_cast<std::size_t>(std::rand()) % choice.skins.size()];
    }

    zr_PropertyMap properties;
    // Only the depth is right at this point. The x and y stay 0 until the next setPosition, so a
    // caller that swaps the skeleton has to position the object again.
    properties["position"] = zr_PropertyValue(zr_Vector3{0.0f, 0.0f, static_cast<float>(depth)});
    properties["spine"] = zr_PropertyValue(choice.skeleton);
    // A kind with no listed skin and an empty variant, such as the bomb's, gets no "spine_skin"
    // property at all.
    if (!skin.empty()) {
        properties["spine_skin"] = zr_PropertyValue(skin);
    }
    engineEntity = zr_EntityFactory::instance->create("zr_spine", properties);
    zr_EntityManager::instance->getRoot()->addChild(engineEntity);

    // Bound once per entity, so that the frequent writes need no lookup by key. The pointers are
    // valid only for this entity and must be bound anew for each replacement.
    positionRecord = bindRecord(*engineEntity, "position", zr_Vector3{});
    colourRecord = bindRecord(*engineEntity, "colour", std::uint32_t{0});
    scaleRecord = bindRecord(*engineEntity, "scale", zr_Vector2{});
    rotationRecord = bindRecord(*engineEntity, "rotation", 0.0);
    // The scene tree can delete the entity on its own; this message is what lets onMessage drop
    // the pointers before they dangle.
    engineEntity->listen(ZR_MESSAGE_DELETE_ENTITY, this);
}

void SpineEntity::releaseSkeleton() {
    if (!engineEntity) {
        return;
    }
    // Kept in a local because forgetSkeleton nulls the member. Forgetting comes first so that the
    // object no longer listens when the deletion message goes out.
    zr_Entity* old = engineEntity;
    forgetSkeleton();
    old->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
}

void SpineEntity::playAnimation(const std::string& name, bool loop,
                                const std::vector<std::pair<zr_StringHash, zr_PropertyValue>>& more) {
    // A request without a skeleton is dropped and not remembered; it has to be made again after
    // createSkeleton.
    if (!engineEntity) {
        return;
    }
    zr_Message message(ZR_MESSAGE_PLAY_ANIMATION, false);
    message.addArgument("name", zr_PropertyValue(name));
    message.addArgument("loop", zr_PropertyValue(loop));
    for (const auto& [key, value] : more) {
        message.addArgument(key, value);
    }
    engineEntity->sendMessage(message);
}

// Shared by releaseSkeleton, which then asks for the deletion, and onMessage, where the deletion
// is already under way. The records belong to the entity, so their pointers must go together with
// it.
void SpineEntity::forgetSkeleton() {
    if (engineEntity) {
        engineEntity->unlisten(ZR_MESSAGE_DELETE_ENTITY, this);
    }
    engineEntity = nullptr;
    positionRecord = nullptr;
    rotationRecord = nullptr;
    colourRecord = nullptr;
    scaleRecord = nullptr;
}

void SpineEntity::onMessage(const zr_Message& message) {
    // A subclass that overrides onMessage has to pass this message on, or the pointers outlive the
    // entity.
    if (message.id == ZR_MESSAGE_DELETE_ENTITY) {
        forgetSkeleton();
    }
}

void SpineEntity::setPosition(double px, double py) {
    Entity::setPosition(px, py);
    if (positionRecord) {
        // With y downward, y + height is the bottom edge: a 32 x 32 object at (100, 50) puts its
        // skeleton at (116, 82). The size is read only here, so after a setSize the skeleton stays
        // put until the next setPosition.
        positionRecord->getValue<zr_Vector3>() = zr_Vector3{static_cast<float>(px + width * 0.5),
                                                            static_cast<float>(py + height),
                                                            static_cast<float>(depth)};
    }
}

void SpineEntity::step() {
    if (colourRecord) {
        // A changed tint shows only after the next step, and an override that leaves this out, as
        // Area's does, never applies it.
        colourRecord->getValue<std::uint32_t>() = tint;
    }
}

void SpineEntity::draw() {}

void SpineEntity::onCollision(Quenvik* /*creature*/) {}

void SpineEntity::setScale(float sx, float sy) {
    if (scaleRecord) {
        scaleRecord->getValue<zr_Vector2>() = zr_Vector2{sx, sy};
    }
}

zr_Vector2 SpineEntity::getScale() const {
    return scaleRecord ? scaleRecord->getValue<zr_Vector2>() : zr_Vector2{1.0f, 1.0f};
}

void SpineEntity::setRotation(double rotation) {
    if (rotationRecord) {
        rotationRecord->getValue<double>() = rotation;
    }
}

double SpineEntity::getRotation() const {
    return rotationRecord ? rotationRecord->getValue<double>() : 0.0;
}

std::pair<float, float> SpineEntity::getSize() const {
    return {width, height};
}
