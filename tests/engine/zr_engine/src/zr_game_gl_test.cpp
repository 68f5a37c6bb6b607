/*
 * Starts the engine's modules for real in a window and records what zr_Game and zr_GFXManager
 * report about them, line by line, to compare the order of start, step, frame and shut-down with
 * fixed lists. Modules are reached through static instance pointers, and a null pointer means the
 * module is absent. Each test calls initModules() first and shutdownModules() last, with any
 * zr_Game object gone before the shut-down. The last test uses counting components to check an
 * order that matters for memory.
 */
#include "zr_engine/src/zr_game.h"
#include "zr_collision/src/zr_collision.h"

#include "zr_editor/src/zr_editor.h"
#include "zr_engine/src/zr_audio.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_entity/src/zr_component.h"
#include "zr_entity/src/zr_ientity_creator.h"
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
        // The hook is static and captures this fixture, so the destructor must clear it before
        // trace goes away.
        zr_Game::moduleTrace = [this](const std::string& line) { trace.push_back(line); };
    }
    ~GameModulesGl() override {
        zr_Game::moduleTrace = nullptr;
        // Cleared here as well, since a test may leave behind a hook that refers to a journal on
        // its own stack.
        zr_GFXManager::frameTrace = nullptr;
        vexl::destroyWindow();
    }

    zr_test::TempWorkingDir dir;
    Trace trace;
};

TEST_F(GameModulesGl, StartInOrderKeepingModulesThatExistAndStopSkippingMissingOnes) {
    auto* settings = new zr_Persistence;
    // A module that exists beforehand is kept: the list below has no line for creating
    // zr_Persistence, and the pointer is unchanged afterwards. It still belongs to the engine from
    // then on, and the shut-down deletes it.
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
    // The save creator reaches the save module through this separate pointer, which the shut-down
    // must clear too, or it would dangle.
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
        // Makes shouldQuit() true before run() is called, so the loop returns instead of running
        // on.
        vexl::quit();
        EXPECT_TRUE(game.shouldQuit());
        game.run();
    }

    // Deleting one module early shows that the shut-down passes over it: no line for zr_Audio
    // appears in the expected list.
    delete zr_Audio::instance;
    zr_Audio::instance = nullptr;
    trace.clear();
    zr_Game::shutdownModules();
    // The order is close to the reverse of the start but not equal to it. The resource queue is
    // aborted before the entity manager goes, because entities waiting in it still need the
    // manager, while zr_Resource itself is deleted later. Persistence outlives the modules that
    // take settings from it, and the traits go last.
    EXPECT_EQ(trace, (Trace{"delete zr_Editor", "delete zr_Camera", "abort zr_Resource queue", "delete zr_EntityManager",
                            "delete zr_Input", "delete zr_GFXManager", "delete zr_Collision", "delete zr_Particle", "delete zr_Render", "delete zr_Spine", "delete zr_EntityFactory",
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
        // Drops the lines of the start, so that the list holds the step alone.
        trace.clear();
        game.update();
        // zr_Log opens and closes the step. Physics runs before the entities, the camera after
        // them, and the editor after all three.
        EXPECT_EQ(trace, (Trace{"step zr_Log", "step zr_Input", "step zr_Collision", "step zr_EntityManager", "step zr_Camera",
                                "step zr_Particle", "step zr_Audio", "step zr_Editor", "step zr_Resource", "step zr_Rocket",
                                "step zr_Spine", "step zr_Log"}));

        // The editor is deleted before zr_Collision, which holds its pick world.
        delete zr_Editor::instance;
        zr_Editor::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        trace.clear();
        game.update();
        // The same sequence less the two deleted modules; the others keep their places.
        EXPECT_EQ(trace, (Trace{"step zr_Log", "step zr_Input", "step zr_EntityManager", "step zr_Camera", "step zr_Particle",
                                "step zr_Audio", "step zr_Resource", "step zr_Rocket", "step zr_Spine", "step zr_Log"}));
    }
    zr_Game::shutdownModules();
}

// The markers are added from the lowest z to the highest, and the frame must draw them the other
// way round: 90, 50, 10, -1. Each falls into a different band between the particle layers, so a
// shifted border would show as a marker in the wrong place.
TEST_F(GameModulesGl, AFrameDrawsBandsParticleLayersPhysicsDebugAndUiInOrder) {
    zr_Persistence::instance = new zr_Persistence;
    zr_Game::initModules();
    zr_GFXManager& gfx = *zr_GFXManager::instance;
    zr_test::GfxJournal journal;
    // Frame steps, callbacks and markers all write to one journal, which is what makes their order
    // against each other visible.
    zr_GFXManager::frameTrace = [&journal](const std::string& step) { journal.push_back(step); };
    zr_test::journalEveryLayer(gfx, journal);
    // The manager is given plain pointers, so this vector keeps the components alive until after
    // the shut-down.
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

// A component that counts its unregistrations made without the entity manager,
// where a real one would call a null manager.
class ManagerWitness : public zr_Component {
public:
    // The counters are static because the components are gone by the time they are read. A test
    // sets them to zero before the part it measures.
    static inline int withoutManager = 0;
    static inline int deleted = 0;
    ~ManagerWitness() override { ++deleted; }
    std::string getType() override { return "witness"; }
    void update() override {}
    void registerComponent() override {}
    // Called as the component leaves its entity; a null manager at that moment means the modules
    // were taken down in the wrong order.
    void unregisterComponent() override { withoutManager += zr_EntityManager::instance ? 0 : 1; }
    void init() override {}
};

class WitnessCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override { entity->addComponent(new ManagerWitness); }
    std::string createsType() override { return "witness"; }
};

// A quit between the two steps of a scene's load (the file read, its entities
// not yet attached) leaves them with the load queue: the shut-down frees them
// while the entity manager their components leave is still there.
TEST_F(GameModulesGl, EntitiesOfAnUnfinishedLoadAreFreedBeforeTheEntityManager) {
    zr_Persistence::instance = new zr_Persistence;
    zr_Game::initModules();
    zr_EntityFactory::instance->registerCreator(new WitnessCreator);
    dir.write("scene.xml", "<zr_Save><Entity type=\"witness\"/><Entity type=\"witness\"/></zr_Save>");
    auto scene = std::make_unique<zr_Entity>("scene");
    // Queues the load. The file is read by one resource update and the entities attached by the
    // next, so a single update leaves the job halfway.
    zr_Save::instance->loadInto(scene.get(), "scene.xml");
    zr_Resource::instance->update(); // read; attached at the next step, which does not come
    // The one entry still queued is the load that now holds both entities. Without this check the
    // test could pass on a load that had finished or never begun.
    ASSERT_EQ(zr_Resource::instance->getQueueSize(), 1);
    scene.reset(); // its owner goes before the modules, as the game's does

    ManagerWitness::withoutManager = 0;
    ManagerWitness::deleted = 0;
    zr_Game::shutdownModules();
    // Both witnesses must really have been freed, or the zero below would prove nothing: a leaked
    // entity never unregisters either.
    EXPECT_EQ(ManagerWitness::deleted, 2);
    EXPECT_EQ(ManagerWitness::withoutManager, 0);
}

} // namespace
