#pragma once

#include "level_fixture.h"

#include "collision/collision_box.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"
#include "zr_property/zr_property_map.h"
#include "zr_message/src/zr_message.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zr_test {

// A level whose bounds hold everything the tests place, with creatures made
// where asked and the level's own list holding the objects under test.
class ItemsFixture : public LevelFixture {
protected:
    ItemsFixture() { wideBounds(); }

    void wideBounds() { map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d())); }
    // A joined creature of the kind standing at (x, y), its shape of the kind's
    // size above that point, as its first step makes it.
    Quenvik* creature(const std::string& kind, double x, double y, bool leader = false) {
        Quenvik* c = map->addQuenvik(kind, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), leader);
        c->joined = true;
        c->shape->setSize(c->getType().collisionWidth, c->getType().collisionHeight);
        return c;
    }
    // A leader far from everything keeps the level running.
    Quenvik* bystander() { return creature("quenvik", 15000, 0, true); }
    template <class T>
    T* add(T* object) {
        map->entities.push_back(object);
        return object;
    }
    // x, y, width and height of a box shape.
    static std::array<double, 4> box(const Collidable& object) {
        const Rect& r = dynamic_cast<const CollisionBox&>(*object.shape).rect;
        return {r.getX(), r.getY(), static_cast<double>(r.getWidth()), static_cast<double>(r.getHeight())};
    }
    static zr_Vector2 vector2(const zr_Message& message, const char* key) {
        return message.findArgument(key)->value.getValue<zr_Vector2>();
    }
};

} // namespace zr_test
