/*
 * Kills what touches an inset box, sparing kinds marked resistant_to_spikes; a trigger flags the
 * row for removal.
 */
#include "objects/spike.h"

#include <memory>

#include "collision/collision_box.h"
#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"

Spike::Spike(std::int32_t px, std::int32_t py, std::int32_t w) : SpineEntity("spike", "", 1, 0, 0, 32, 32, 1.0, 50.0) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    rowWidth = w;
    setSize(w, 30);
    // The box is inset by 40 at both ends: a width of 200 gives a box 120 wide, covering 40 to
    // 160.
    setBody(std::make_unique<CollisionBox>(0, 0, w - 80, 30, Vector2d(40, 0)));
    setPosition(px, py + 100);
    solid = false;
}

void Spike::step() {}

void Spike::draw() {}

void Spike::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}

void Spike::onCollision(Quenvik* creature) {
    if (creature && !creature->getType().resistant_to_spikes) {
        creature->die();
    }
}
