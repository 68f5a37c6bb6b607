#pragma once

#include <cstdint>

#include "object/spine_entity.h"

class zr_Entity;

// A gate that switches open and close. Creatures are stopped by its physics
// body alone (category 0x1000); touching the door does nothing by itself. A
// change shows at the door's next step: the animation and the body's mask.
class Door : public SpineEntity {
public:
    // A closed 79 x 213 door with its top-left corner at (x, y), its body a
    // 50 x 180 kinematic rectangle inside it, its "close" animation running,
    // and that state waiting to be shown at the first step.
    Door(std::int32_t x, std::int32_t y);
    // Hands the body entity to the engine for deletion, then the skeleton.
    ~Door() override;

    // Follows the body, then shows a waiting change.
    void step() override;
    void draw() override;
    // Flips open and closed, whatever the value.
    void trigger(std::int32_t value) override;
    void onCollision(Quenvik* creature) override;

    // The "zr_collision" entity under the scene root, owned by the scene tree.
    zr_Entity* body = nullptr;
    // A change waits for the next step.
    bool pending = false;
    bool open = false;

private:
    void buildBody();

    // The body's id, so that its deletion is asked for by id even after the
    // scene tree has let it go.
    std::uint32_t bodyId = 0;
};
