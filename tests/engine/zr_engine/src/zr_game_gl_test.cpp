#include "zr_engine/src/zr_game.h"
#include "zr_collision/src/zr_collision.h"

#include "zr_editor/src/zr_editor.h"
#include "zr_engine/src/zr_audio.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_particle/zr_particle.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_save/src/zr_save.h"
#include "zr_camera/zr_camera.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_spine/src/zr_spine.h"
#include "zr_property/zr_object.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"
#include "zr_rocket/zr_rocket.h"

#include "engine_test_support.h"
#include "gfx_journal.h"

#include <vexl/loop.h>
#include <vexl/window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

class GameModulesGl : public ::testing::Test {
protected:
    GameModulesGl() {
        vexl::showWindow("modules", 160, 90, false, {16, 9}, {16, 9});
        dir.write("resources.xml", "<Resources/>");
        zr_Game::moduleTrace = [this](const std::string& line) { trace.push_back(line); };
    }
    ~GameModulesGl() override {
        zr_Game::moduleTrace = nullptr;
        zr_GFXManager::frameTrace = nullptr;
        vexl::destroyWindow();
    }

    zr_test::TempWorkingDir dir;
    Trace trace;
};

TEST_F(GameModulesGl, StartInOrderKeepingModulesThatExistAndStopSkippingMissingOnes) {
    auto* settings = new zr_Persistence;
    zr_Persistence::instance = settings;
    zr_Game::initModules();
    EXPECT_EQ(trace, (Trace{"create traits", "create log backends", "create zr_Rocket", "create zr_Save",
                            "create zr_Resource", "create zr_Messenger", "create zr_Input", "create zr_EntityFactory",
                            "create zr_Spine", "create zr_Audio", "create zr_Render", "create zr_Particle", "create zr_Collision",
                            "create zr_GFXManager", "create zr_EntityManager", "create zr_Camera", "create zr_Editor"}));
    EXPECT_EQ(zr_Persistence::instance, settings);
    EXPECT_NE(zr_Object::trait(0), nullptr);
    EXPECT_NE(zr_Rocket::instance, nullptr);
    EXPECT_NE(zr_Save::instance, nullptr);
    EXPECT_EQ(zr_SaveCreator::saveLoader, zr_Save::instance);
    EXPECT_NE(zr_Resource::instance, nullptr);
    EXPECT_NE(zr_Messenger::instance, nullptr);
    EXPECT_NE(zr_Input::instance, nullptr);
    EXPECT_NE(zr_EntityFactory::instance, nullptr);
    EXPECT_NE(zr_Spine::instance, nullptr);
    EXPECT_NE(zr_Audio::instance, nullptr);
    EXPECT_NE(zr_Collision::instance, nullptr);
    ASSERT_NE(zr_EntityManager::instance, nullptr);
    EXPECT_NE(zr_Render::instance, nullptr);
    EXPECT_NE(zr_Particle::instance, nullptr);
    ASSERT_NE(zr_GFXManager::instance, nullptr);
    EXPECT_EQ(zr_GFXManager::instance->getRenderer(), zr_Render::instance);
    ASSERT_NE(zr_Camera::instance, nullptr);
    EXPECT_EQ(zr_Camera::instance->getZoom(), (zr_Vector2{1.0f, 1.0f})) << "the camera sets the renderer's zoom";
    ASSERT_NE(zr_Editor::instance, nullptr);
    EXPECT_NE(zr_Collision::instance->getWorld(zr_Editor::pickWorld), nullptr);

    {
        // The engine runs on these modules: a step, a frame, and a loop that
        // ends when the window stops running.
        zr_Game game;
        for (const char* type :
             {"zr_texture", "zr_spine", "zr_polygon", "zr_node", "zr_save", "zr_collision", "zr_touchpoint", "zr_particle", "zr_rocket"}) {
            EXPECT_TRUE(zr_EntityFactory::instance->hasCreator(type)) << type;
        }
        EXPECT_FALSE(zr_EntityFactory::instance->hasCreator("zr_spine_body"));
        // The step runs the editor: a press of its key shows it, and shut-down
        // takes it from the tree.
        zr_Input::instance->current[0][zr_KeyStart] = 1.0;
        game.update();
        EXPECT_EQ(zr_Editor::instance->getEditorEntity()->getParent(), zr_EntityManager::instance->getRoot());
        game.draw();
        vexl::quit();
        EXPECT_TRUE(game.shouldQuit());
        game.run();
    }

    delete zr_Audio::instance;
    zr_Audio::instance = nullptr;
    trace.clear();
    zr_Game::shutdownModules();
    EXPECT_EQ(trace, (Trace{"delete zr_Editor", "delete zr_Camera", "delete zr_EntityManager", "delete zr_Input", "delete zr_GFXManager",
                            "delete zr_Collision", "delete zr_Particle", "delete zr_Render", "delete zr_Spine", "delete zr_EntityFactory",
                            "delete zr_Messenger", "delete zr_Resource", "delete zr_Save", "delete zr_Rocket",
                            "delete log backends", "delete zr_Persistence", "delete traits"}));
    EXPECT_EQ(zr_Persistence::instance, nullptr);
    EXPECT_EQ(zr_Rocket::instance, nullptr);
    EXPECT_EQ(zr_Save::instance, nullptr);
    EXPECT_EQ(zr_SaveCreator::saveLoader, nullptr);
    EXPECT_EQ(zr_Resource::instance, nullptr);
    EXPECT_EQ(zr_Messenger::instance, nullptr);
    EXPECT_EQ(zr_Input::instance, nullptr);
    EXPECT_EQ(zr_Spine::instance, nullptr);
    EXPECT_EQ(zr_EntityFactory::instance, nullptr);
    EXPECT_EQ(zr_EntityManager::instance, nullptr);
    EXPECT_EQ(zr_Render::instance, nullptr);
    EXPECT_EQ(zr_GFXManager::instance, nullptr);
    EXPECT_EQ(zr_Camera::instance, nullptr);
    EXPECT_EQ(zr_Editor::instance, nullptr);
    EXPECT_EQ(zr_Collision::instance, nullptr);
    EXPECT_EQ(zr_Object::trait(0), nullptr);
}

TEST_F(GameModulesGl, AStepRunsTheModulesInOrderPassingOverMissingOnes) {
    zr_Persistence::instance = new zr_Persistence;
    zr_Game::initModules();
    {
        zr_Game game;
        trace.clear();
        game.update();
        EXPECT_EQ(trace, (Trace{"step zr_Log", "step zr_Input", "step zr_Collision", "step zr_EntityManager", "step zr_Camera",
                                "step zr_Particle", "step zr_Audio", "step zr_Editor", "step zr_Resource", "step zr_Rocket",
                                "step zr_Spine", "step zr_Log"}));

        delete zr_Editor::instance;
        zr_Editor::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        trace.clear();
        game.update();
        EXPECT_EQ(trace, (Trace{"step zr_Log", "step zr_Input", "step zr_EntityManager", "step zr_Camera", "step zr_Particle",
                                "step zr_Audio", "step zr_Resource", "step zr_Rocket", "step zr_Spine", "step zr_Log"}));
    }
    zr_Game::shutdownModules();
}

TEST_F(GameModulesGl, AFrameDrawsBandsParticleLayersPhysicsDebugAndUiInOrder) {
    zr_Persistence::instance = new zr_Persistence;
    zr_Game::initModules();
    zr_GFXManager& gfx = *zr_GFXManager::instance;
    zr_test::GfxJournal journal;
    zr_GFXManager::frameTrace = [&journal](const std::string& step) { journal.push_back(step); };
    zr_test::journalEveryLayer(gfx, journal);
    std::vector<std::unique_ptr<zr_test::MarkerComponent>> components;
    for (float z : {-1.0f, 10.0f, 50.0f, 90.0f}) {
        components.push_back(std::make_unique<zr_test::MarkerComponent>(journal, "z" + testing::PrintToString(z), z));
        gfx.addComponent(components.back().get());
    }

    gfx.draw();
    EXPECT_EQ(journal, (zr_test::GfxJournal{"z90", "flush 0.5 0.3", "particles 0", "cb0", "cb1", "z50", "physics debug",
                                            "particles 1", "cb2", "z10", "flush 1.4 1.4", "particles 2", "cb3", "ui",
                                            "particles 3", "z-1", "cb4", "flush 1 1"}));
    zr_Game::shutdownModules();
}

} // namespace
