#include "zr_engine/src/zr_game.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_collision_creator.h"
#include "zr_editor/src/zr_editor.h"
#include "zr_engine/src/zr_audio.h"
#include "zr_entity/src/creators/zr_node_creator.h"
#include "zr_entity/src/creators/zr_polygon_creator.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_entity/src/creators/zr_texture_creator.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_particle/zr_particle.h"
#include "zr_particle/zr_particle_creator.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_rocket/components/zr_rocket_creator.h"
#include "zr_save/src/zr_save.h"
#include "zr_camera/zr_camera.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_spine/src/creators/zr_spine_creator.h"
#include "zr_spine/src/creators/zr_touch_point_creator.h"
#include "zr_spine/src/zr_spine.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"
#include "zr_rocket/zr_rocket.h"

#include <vexl/app.h>
#include <vexl/loop.h>
#include <vexl/opengl.h>
#include <vexl/window.h>

#include <thread>

namespace {

const std::string settingsGroup = "zr_game";

void traceStep(const char* module) {
    if (zr_Game::moduleTrace) {
        zr_Game::moduleTrace(std::string("step ") + module);
    }
}

// A module that does not exist is passed over.
template <class Module>
void stepModule(Module* module, const char* name) {
    if (module) {
        traceStep(name);
        module->update();
    }
}

void stepLog() {
    traceStep("zr_Log");
    zr_Log::update();
}

} // namespace

zr_Game::zr_Game() {
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(settingsGroup);
    // Any rate is a step length; above 240 a step has less than 4 ms, and a run
    // loop whose steps take longer never catches up to draw.
    stepLength = 1.0 / zr_loadFps(settings, settingsGroup, 1, 240);
    // A mode, not a quantity: 3 draws after every step, any other number draws once caught up.
    performanceMode = settings.loadValue<std::int32_t>(settingsGroup, "performance_mode", 2);

    // Creators of modules that do not exist yet join this list with them.
    zr_EntityFactory& factory = *zr_EntityFactory::instance;
    factory.registerCreator(new zr_TextureCreator);
    factory.registerCreator(new zr_SpineCreator);
    factory.registerCreator(new zr_PolygonCreator);
    factory.registerCreator(new zr_NodeCreator);
    factory.registerCreator(new zr_SaveCreator);
    factory.registerCreator(new zr_CollisionCreator);
    factory.registerCreator(new zr_TouchPointCreator);
    factory.registerCreator(new zr_ParticleCreator);
    factory.registerCreator(new zr_RocketCreator);

    const std::string sceneFile = settings.loadValue(settingsGroup, "loading_scene", "");
    loadingScene = factory.create("zr_node", zr_PropertyMap());
    if (!sceneFile.empty()) {
        zr_Save::instance->loadInto(loadingScene, sceneFile);
        // Files that load others through "zr_save" entities can queue a million
        // loads; a quit asked for meanwhile leaves the rest to the shut-down.
        while (zr_Resource::instance->getQueueSize() != 0 && !vexl::quitPending()) {
            zr_Resource::instance->update();
        }
    }
    settings.freeGroup(settingsGroup);

    zr_Messenger::instance->addListener(ZR_MESSAGE_PAUSE, this);
    zr_Messenger::instance->addListener(ZR_MESSAGE_RESUME, this);
}

zr_Game::~zr_Game() {
    if (zr_Messenger* messenger = zr_Messenger::instance) {
        messenger->removeListener(ZR_MESSAGE_PAUSE, this);
        messenger->removeListener(ZR_MESSAGE_RESUME, this);
    }
    delete loadingScene;
}

void zr_Game::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_PAUSE) {
        pausedByMessage = true;
    } else if (message.id == ZR_MESSAGE_RESUME) {
        pausedByMessage = false;
    }
}

bool zr_Game::shouldQuit() {
    return !vexl::running();
}

// Without a window only the signal counts.
bool zr_Game::quitTaken() const {
    return vexl::App::quitSignalled() || (vexl::windowPointer && !vexl::running());
}

void zr_Game::update() {
    stepLog();
    stepModule(zr_Input::instance, "zr_Input");
    stepModule(zr_Collision::instance, "zr_Collision");
    stepModule(zr_EntityManager::instance, "zr_EntityManager");
    stepModule(zr_Camera::instance, "zr_Camera");
    stepModule(zr_Particle::instance, "zr_Particle");
    stepModule(zr_Audio::instance, "zr_Audio");
    stepModule(zr_Editor::instance, "zr_Editor");
    stepModule(zr_Resource::instance, "zr_Resource");
    stepModule(zr_Rocket::instance, "zr_Rocket");
    stepModule(zr_Spine::instance, "zr_Spine");
    stepLog();
}

void zr_Game::draw() {
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->draw();
    }
    if (!zr_EntityManager::instance) {
        return;
    }
    const bool loading = zr_Resource::instance && zr_Resource::instance->getQueueSize() != 0;
    zr_Entity* root = zr_EntityManager::instance->getRoot();
    if (loading && !loadingScene->getParent()) {
        root->addChild(loadingScene);
    } else if (!loading && loadingScene->getParent()) {
        root->removeChild(loadingScene);
    }
}

void zr_Game::run() {
    // Idle time above this is slept away, all but the margin, which is polled
    // so the step starts on time.
    constexpr double sleepThreshold = 0.002;
    constexpr double pollMargin = 0.001;

    lastStepTime = getTime();
    while (!shouldQuit()) {
        const double now = getTime();
        if (!(now - lastStepTime > stepLength)) {
            const double idle = lastStepTime + stepLength - now;
            if (idle > sleepThreshold) {
                sleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::duration<double>(idle - pollMargin)));
            }
            continue;
        }
        lastStepTime += stepLength;
        update();
        if (quitTaken()) {
            continue; // ends the loop
        }
        if (performanceMode != 3 && getTime() - lastStepTime >= stepLength) {
            continue; // still behind: catch up before drawing
        }
        if (pausedByMessage) {
            continue;
        }
        draw();
        present();
    }
}

void zr_Game::resetStepClock() {
    lastStepTime = getTime();
}

void zr_Game::present() {
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->swapBuffers();
    } else {
        vexl::swapBuffers();
    }
}

void zr_Game::sleepFor(std::chrono::nanoseconds duration) {
    std::this_thread::sleep_for(duration);
}
