#pragma once

#include "ground_fixture.h"

#include "map/map.h"
#include "progression/statistics.h"
#include "quenvik/quenvik_types.h"
#include "zr_spine/src/creators/zr_spine_creator.h"
#include "zr_spine/src/zr_spine.h"

#include <vexl/assets.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace zr_test {

// A level outside a game: the ground's modules, the skeleton module with the
// skeletons of the creatures and the level objects listed (never loaded), the shipped creature kinds,
// statistics in a per-user folder of the test's own, the physics world and a
// Map bound to them.
class LevelFixture : public GroundFixture {
protected:
    LevelFixture() : GroundFixture(skeletonEntries()) {
        zr_Spine::instance = new zr_Spine;
        factory().registerCreator(new zr_SpineCreator);
        for (const auto& file : std::filesystem::directory_iterator(std::string(ZR_TEST_DATA_DIR) + "/xml/quenviks")) {
            std::ifstream in(file.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            dir.write("xml/quenviks/" + file.path().filename().string(), text.str());
        }
        loadQuenvikTypes(kinds);
        dir.write("xml/maps/mappacks.xml", "<Mappacks/>");
        vexl::setConfigPath((dir.path() / "user").string() + "/");
        statistics = std::make_unique<Statistics>();
        map = std::make_unique<Map>();
        map->kinds = &kinds;
        map->statistics = statistics.get();
    }
    ~LevelFixture() override {
        map.reset();
        // The tree goes before the modules its components registered with.
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_Spine::instance;
        zr_Spine::instance = nullptr;
    }

    // Loads the text as "xml/maps/test.xml"; returns what went to standard error.
    std::string load(const std::string& text) {
        dir.write("xml/maps/test.xml", text);
        testing::internal::CaptureStderr();
        map->load("xml/maps/test.xml");
        return testing::internal::GetCapturedStderr();
    }

    static std::string skeletonEntries() {
        std::string list;
        for (const char* name : {"dog_01_normal", "dog_02_big", "dog_03_evil", "dog_04_ghost", "dog_05_bone",
                                 "dog_06_sprinter", "dog_07_jumper", "dog_08_ball", "dog_09_small", "dog_10_inverse",
                                 "portal001", "portal003", "switch001", "schalter001", "door001", "bone001",
                                 "crown001", "trees001", "rock_big", "rock_medium", "rock_small", "texture_deco",
                                 "big_objects", "mushroom001", "plants001", "hint", "stump001"}) {
            list += std::string("<SPINE fileName=\"spine/") + name + "\"/>";
        }
        // Carried items, locks, bombs, spawners, trampolines and areas.
        for (const char* name : {"key001", "block001", "bomb001", "doghouse001", "trampoline001", "area001"}) {
            list += std::string("<SPINE fileName=\"spine/") + name + "\"/>";
        }
        // Portals, enemies, hazards and pick-ups.
        for (const char* name : {"portal002", "enemy001", "enemy002", "enemy003", "spikes001", "fire001",
                                 "powerups001"}) {
            list += std::string("<SPINE fileName=\"spine/") + name + "\"/>";
        }
        // The level's scenery.
        list += "<SPINE fileName=\"spine/clouds001\"/>";
        for (const char* name : {"bg001", "bg002", "bg003", "bg004", "bg005", "bg_clouds"}) {
            list += std::string("<GFX fileName=\"background/") + name + ".png\" width=\"1024\" height=\"512\"/>";
        }
        return list;
    }

    QuenvikTypeMap kinds;
    std::unique_ptr<Statistics> statistics;
    std::unique_ptr<Map> map;
};

} // namespace zr_test
