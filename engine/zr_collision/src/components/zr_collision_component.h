#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_vector.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <string>

class zr_FixtureData;
class zr_PropertyValue;

// Fixture values a kind gives its fixtures when the entity does not set them.
struct zr_FixtureDefaults {
    double friction = 0.0;    // "b2fixture_friction"
    double restitution = 0.0; // "b2fixture_restitution"
    double density = 0.0;     // "b2fixture_density"
    bool sensor = false;      // "b2fixture_sensor"
};

// Gives its entity one Box2D body, the root body, made when the entity joins
// the scene tree in world "b2_world" and kept in step with the entity's
// "position", "velocity" and "rotation" by zr_Collision. Answers the physics
// messages (deleted, impulse, force, mask and category bits, active, body
// created) and destroys the body when detached or when its entity is deleted.
// The kinds add the fixtures in createFixtures.
class zr_CollisionComponent : public zr_Component {
public:
    std::string getType() override;
    void update() override;
    // Attach: joins the entity manager and the physics module, listens on the
    // entity and makes the root body, then sends ZR_MESSAGE_COLLISION_BODY_CREATED.
    void registerComponent() override;
    // Detach: leaves both, stops listening and destroys the body.
    void unregisterComponent() override;
    // Binds the physics properties, each created with its default.
    void init() override;
    void onMessage(const zr_Message& message) override;
    // Makes the kind's fixtures on the root body; the base makes none.
    virtual void createFixtures();

    // The root body, or null.
    b2Body* getBody();
    // The id of the world the body was made in.
    std::int32_t getWorldId() const { return worldId; }
    // The module destroyed the body: "b2body" becomes null.
    virtual void forgetBody();

    // The bound properties, in scene units, radians and scene units per second.
    zr_Vector3& position();
    zr_Vector2& velocity();
    double& rotation();
    bool collisionDisabled();

protected:
    // Fixture definition from "b2fixture_*" (created with the kind's defaults
    // when missing) and the filter from "collision_category" and "collision_mask".
    b2FixtureDef fixtureDefinition(const zr_FixtureDefaults& defaults);
    // A new zr_FixtureData for this component with the tag.
    zr_FixtureData* newFixtureData(const char* tagName);
    // createFixture on the root body; the record is freed when Box2D refused.
    b2Fixture* addFixture(b2FixtureDef definition, const b2Shape& shape, zr_FixtureData* data);

private:
    void createRootBody();
    void destroyRootBody();
    void setFilterBits(bool mask, std::uint16_t bits);

    // Records of the entity's properties: their addresses last as long as the
    // entity, whatever is later assigned to them.
    zr_PropertyValue* bodyRecord = nullptr;
    zr_PropertyValue* positionRecord = nullptr;
    zr_PropertyValue* velocityRecord = nullptr;
    zr_PropertyValue* rotationRecord = nullptr;
    zr_PropertyValue* disabledRecord = nullptr;
    std::int32_t worldId = 0;
};
