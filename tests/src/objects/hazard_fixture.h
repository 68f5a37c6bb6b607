#pragma once

#include <memory>
#include <string>

#include "collision/collision_box.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"
#include "zr_collision/src/zr_collision_creator.h"
#include "zr_entity/src/zr_entity.h"

namespace zr_test {

// A level whose objects may build physics bodies, with bounds wide enough for
// every test and creatures whose shapes stand where they are placed.
class HazardFixture : public LevelFixture {
protected:
    HazardFixture() {
        factory().registerCreator(new zr_CollisionCreator);
        map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d()));
    }
    // A joined creature of the kind at (x, y) with its kind's box.
    Quenvik* creature(const std::string& kind, double x, double y, bool leader = false) {
        Quenvik* c = map->addQuenvik(kind, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), leader);
        c->joined = true;
        c->shape->setSize(c->getType().collisionWidth, c->getType().collisionHeight);
        c->syncBody();
        return c;
    }
    template <class T, class... Args>
    T* object(Args... args) {
        auto* made = new T(args...);
        map->entities.push_back(made);
        return made;
    }
    static std::string text(zr_Entity* entity, const char* key) {
        return entity->getProperty(key).getValue<std::string>();
    }
};

} // namespace zr_test
