#pragma once

#include "collision_fixture.h"

#include "game/global_random.h"
#include "zr_entity/src/creators/zr_polygon_creator.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_resource/src/zr_resource.h"

#include <string>

namespace zr_test {

// The engine modules ground lives among: the engine core, the settings, a
// resource list naming the ten ground pictures (never loaded: no window) and
// any further entries given, and the polygon creator; the physics module with
// its default settings, which the ground's chain bodies join. The program-wide
// generator, which shapes the ground's outlines, starts every test from the same
// seed, so no test's outcome depends on the draws of the tests before it.
class GroundFixture : public CollisionFixture {
protected:
    explicit GroundFixture(const std::string& moreResources = "") {
        seedRandom(4711);
        std::string list = "<Resources>" + moreResources;
        for (const char* name : {"ground", "ground_destructible", "ground_top", "ground_bottom", "ground_left",
                                 "ground_right", "top_left", "top_right", "bottom_left", "bottom_right"}) {
            list += std::string("<GFX fileName=\"ground/") + name + ".png\" width=\"32\" height=\"32\"/>";
        }
        dir.write("resources.xml", list + "</Resources>");
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
        factory().registerCreator(new zr_PolygonCreator);
        start();
    }
    ~GroundFixture() override {
        // The tree goes first: its polygons give their pictures back.
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_Resource::instance;
        zr_Resource::instance = nullptr;
    }
};

} // namespace zr_test
