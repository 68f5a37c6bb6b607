#pragma once

#include "zr_collision/src/components/zr_collision_component.h"

// One closed chain along the entity's "vertices" (scene units, relative to the
// body's origin); ground that collides from outside whichever way its outline
// runs. Its own filter defaults (category 2, mask 0xFFFD) keep chains from
// colliding with each other.
class zr_CollisionChainComponent : public zr_CollisionComponent {
public:
    std::string getType() override;
    void init() override;
    void createFixtures() override;
};
