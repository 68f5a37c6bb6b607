#pragma once

#include "zr_collision/src/components/zr_collision_component.h"

class zr_FixtureData;

// A creature's body: a circle of radius "collision_size" (metres) standing on
// the body's origin and a small foot sensor. Every step it sets "grounded"
// from the sensor, "crushed" on a hard hit (normal impulse above 100), and the
// damping and contact friction for standing or flying; a new contact with a
// wall gets little friction, one with a floor while steering the floor
// entity's "walk_friction".
class zr_CollisionPlayerComponent : public zr_CollisionComponent {
public:
    std::string getType() override;
    void update() override;
    void registerListeners() override;
    void unregisterListeners() override;
    void init() override;
    void onMessage(const zr_Message& message) override;
    void createFixtures() override;
    void forgetBody() override;

protected:
    zr_FixtureData* sensorData = nullptr; // owned by the physics module
    zr_FixtureData* playerData = nullptr; // owned by the physics module

private:
    void onContactBegin(const zr_Message& message);
    bool steering() const;
};
