#include "map/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "game/game.h"
#include "game/game_state.h"
#include "objects/box.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_util/tinyxml_text.h"
#include "scoped_user_home.h"

#include <tinyxml.h>

#include <vexl/app.h>
#include <vexl/assets.h>
#include <vexl/drawing_state.h>
#include <vexl/window.h>

namespace {

// A state that steps and draws one level, as the level state does while no menu is open.
class LevelState : public GameState {
public:
    LevelState() : GameState(GameState::editor) {}
    void update() override { map.update(); }
    void draw() override { map.draw(); }
    void drawForeground() override { map.drawForeground(); }
    bool isPaused() override { return false; }

    Map map;
};

// The game on a 1920 x 1080 canvas in the shipped data folder, stepped on a
// driven engine clock at 60 steps per second.
class LevelGl : public ::testing::Test {
protected:
    LevelGl() {
        vexl::showWindow("level", 1920, 1080, false, {16, 9}, {16, 9});
        vexl::setScaleFactor(1080 / 720.0);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
    }
    ~LevelGl() override {
        Game::destroyInstance();
        zr_Game::shutdownModules();
        std::filesystem::current_path(previous);
        vexl::destroyWindow();
    }

    Map& start(const std::string& path) {
        Game& game = Game::instance(); // before the level, which takes the game's kinds
        auto* state = new LevelState;
        game.setState(state);
        testing::internal::CaptureStderr();
        state->map.load(path);
        loadReport = testing::internal::GetCapturedStderr();
        return state->map;
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advanceMs(17);
            Game::instance().update();
        }
    }

    // The y of the ground's top line under x (scene units), from the polygons' outlines.
    static float groundTop(const Map& map, float x) {
        float top = 1e9f;
        for (const Entity* e : map.entities) {
            const auto* box = dynamic_cast<const Box*>(e);
            if (!box || !box->polygon) {
                continue;
            }
            const zr_Vector3 at = box->polygon->getProperty("position").getValue<zr_Vector3>();
            const zr_Vector2List outline = box->polygon->getProperty("vertices").getValue<zr_Vector2List>();
            // The top line runs from the first point at x = 0 that follows the bottom edge to the end.
            std::size_t i = 1;
            while (i < outline.size() && outline[i].x > 0) {
                ++i;
            }
            for (++i; i < outline.size(); ++i) {
                const zr_Vector2 a = outline[i - 1];
                const zr_Vector2 b = outline[i];
                if (x >= at.x + a.x && x <= at.x + b.x && b.x > a.x) {
                    const float t = (x - at.x - a.x) / (b.x - a.x);
                    top = std::min(top, at.y + a.y + t * (b.y - a.y));
                }
            }
        }
        return top;
    }

    ScopedUserHome userHome{"level_gl"}; // before the application, which takes its per-user folder
    vexl::App app{"Zandrelo"};
    std::filesystem::path previous;
    zr_test::ManualEngineClock clock;
    std::string loadReport;
    std::unique_ptr<Statistics> statistics; // the trophy records, for tests that place trophies
};

TEST_F(LevelGl, EachShippedMapLoadsAndItsCreaturesStandOnTheGroundAfter120Steps) {
    std::vector<std::string> maps;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("xml/maps")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".xml" && name != "mappack.xml" && name != "mappacks.xml") {
            maps.push_back(entry.path().string());
        }
    }
    std::sort(maps.begin(), maps.end());
    ASSERT_GE(maps.size(), 3u);
    for (const std::string& file : maps) {
        Map& map = start(file);
        // Only objects that come with later work may be reported (skipped).
        EXPECT_EQ(loadReport.find("Konnte"), std::string::npos) << file << ": " << loadReport;
        EXPECT_FALSE(map.entities.empty()) << file;
        EXPECT_EQ(map.leaders().size(), 1u) << file;
        const std::size_t count = map.creatures.size();
        EXPECT_GE(count, 1u) << file;
        EXPECT_LE(count, Map::creatureLimit / 10) << file << ": well under the most a level holds";
        steps(120);
        EXPECT_TRUE(map.endArmed) << file;
        ASSERT_EQ(map.creatures.size(), count) << file;
        for (const Quenvik* creature : map.creatures) {
            if (creature->type->auto_jump) {
                continue; // hops by itself after every 0.1 s on the ground
            }
            const zr_Vector3 feet = creature->engineEntity->getProperty("position").getValue<zr_Vector3>();
            const zr_Vector2 velocity = creature->engineEntity->getProperty("velocity").getValue<zr_Vector2>();
            // The bouncing kind's restitution follows its fall speed: it still hops a little.
            const double tolerance = creature->typeName() == "dandrik" ? 6.0 : 2.0;
            EXPECT_NEAR(feet.y, groundTop(map, feet.x), tolerance) << file << ": " << creature->typeName() << " at x "
                                                              << feet.x;
            EXPECT_NEAR(velocity.y, 0.0f, 1.0f) << file << ": " << creature->typeName();
        }
    }
}

// Counts the elements below one element, by name, and what the loader should build of them.
struct ElementCount {
    std::set<std::string> names;
    std::size_t creatures = 0;
    std::size_t objects = 0;
    std::size_t constraints = 0;
    std::size_t images = 0;

    void section(const TiXmlElement& parent) {
        for (const TiXmlElement* e = parent.FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string name = e->Value();
            names.insert(name);
            if (std::string(parent.Value()) == "Images") {
                ++images;
            } else if (name == "Quenvik") {
                ++creatures;
            } else if (name == "AreaConstraint") {
                ++constraints;
            } else if (name == "MovingBox") {
                ++objects; // its children are waypoints
            } else if (name != "DrawableImage") {
                ++objects;
                constraints += name == "Trampoline" ? 1 : 0;
                section(*e); // a switch's targets are built as well
            }
        }
    }
};

TEST_F(LevelGl, TheMapOfEveryElementHoldsEachNameAndBuildsThemWithoutSkippingOne) {
    const std::string file = "xml/maps/bone/070_quenvik2.xml";
    // Every section and element name of a map, and each decoration kind that has pictures.
    const char* const names[] = {
        "Quenviks", "Entities", "Images", "CameraConstraints", "Quenvik", "DrawableImage", "Box", "Goal", "Spikes",
        "Spawner", "Firetrap", "Portal", "BanBan", "Shark", "HerpDerp", "Trophy", "Key", "MovingBox", "Lock",
        "NoJump", "Bomb", "AirTank", "Alcohol", "Burger", "ClubMate", "Pogostick", "Salad", "SexUp", "Switch",
        "Schalter", "GreenSlime", "Door", "Accelerator", "Trampoline", "BombDoor", "SmallPortal", "ToNormal",
        "AreaConstraint", "tree", "bone", "dino", "dirt", "flower", "mushroom", "nuclear", "rock", "rock_medium",
        "rock_small", "root", "skull2", "owl", "big_objects_001", "hint"};
    TiXmlDocument document;
    zr_parseTinyXml(document, vexl::readAsset(file).str());
    ASSERT_FALSE(document.Error()) << file;
    ElementCount count;
    const TiXmlElement* root = document.FirstChildElement("Map");
    ASSERT_NE(root, nullptr);
    for (const TiXmlElement* section = root->FirstChildElement(); section; section = section->NextSiblingElement()) {
        count.names.insert(section->Value());
        count.section(*section);
    }
    for (const char* name : names) {
        EXPECT_EQ(count.names.count(name), 1u) << file << " has no element \"" << name << "\"";
    }

    statistics = std::make_unique<Statistics>();
    Game::instance().statistics = statistics.get();
    const Map& map = start(file);
    EXPECT_EQ(loadReport.find("skipped"), std::string::npos) << loadReport;
    EXPECT_EQ(map.creatures.size(), count.creatures);
    EXPECT_EQ(map.entities.size(), count.objects) << "an element built nothing (a trophy without its record?)";
    EXPECT_EQ(map.constraints.size(), count.constraints + map.leaders().size());
    EXPECT_EQ(map.backgroundImages.size() + map.foregroundImages.size(), count.images);
    EXPECT_FALSE(map.foregroundImages.empty());
}

} // namespace
