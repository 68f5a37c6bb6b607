/*
 * Starts and stops the engine modules, each reached through a static instance pointer of its
 * class. Start-up goes through createModule, which keeps an instance that is already set, and
 * shutdown through deleteModule, which nulls the pointer so that the module can be created again.
 * Traits and log backends have no such pointer and run on every call. Shutdown reverses the
 * start-up order except for zr_Input, which goes right after the entity manager.
 */
#include "zr_engine/src/zr_game.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_editor/src/zr_editor.h"
#include "zr_engine/src/zr_audio.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_log/zr_log.h"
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

namespace {

void trace(const char* action, const char* module) {
    // Calling an empty std::function throws, so the hook is tested first. A call looks like
    // "create zr_Save".
    if (zr_Game::moduleTrace) {
        zr_Game::moduleTrace(std::string(action) + " " + module);
    }
}

template <class Module>
void createModule(Module*& instance, const char* name) {
    if (!instance) {
        trace("create", name);
        // The assignment follows the constructor, so if that throws, the assignment is skipped and
        // a later initModules tries again.
        instance = new Module;
    }
}

template <class Module>
void deleteModule(Module*& instance, const char* name) {
    if (instance) {
        trace("delete", name);
        delete instance;
        // Nulling makes a second shutdownModules skip this module instead of deleting it twice.
        instance = nullptr;
    }
}

} // namespace

void zr_Game::initModules() {
    trace("create", "traits");
    zr_Object::createTraits();
    createModule(zr_Persistence::instance, "zr_Persistence");
    trace("create", "log backends");
    zr_Log::init();
    createModule(zr_Rocket::instance, "zr_Rocket");
    createModule(zr_Save::instance, "zr_Save");
    createModule(zr_Resource::instance, "zr_Resource");
    // Runs on every call, even when the resource module was kept from before.
    zr_Resource::instance->loadResourceList(); // "resources.xml"
    createModule(zr_Messenger::instance, "zr_Messenger");
    createModule(zr_Input::instance, "zr_Input");
    createModule(zr_EntityFactory::instance, "zr_EntityFactory");
    createModule(zr_Spine::instance, "zr_Spine");
    createModule(zr_Audio::instance, "zr_Audio");
    createModule(zr_Render::instance, "zr_Render");
    createModule(zr_Particle::instance, "zr_Particle"); // reads "particles/data.xml"
    createModule(zr_Collision::instance, "zr_Collision");
    createModule(zr_GFXManager::instance, "zr_GFXManager");
    createModule(zr_EntityManager::instance, "zr_EntityManager");
    createModule(zr_Camera::instance, "zr_Camera");
    createModule(zr_Editor::instance, "zr_Editor");
}

void zr_Game::shutdownModules() {
    deleteModule(zr_Editor::instance, "zr_Editor");
    deleteModule(zr_Camera::instance, "zr_Camera");
    // A quit between the two steps of a scene's load leaves its entities with
    // the queue: they leave the entity manager before it goes.
    if (zr_Resource::instance) {
        trace("abort", "zr_Resource queue");
        zr_Resource::instance->abortQueue();
    }
    // After this the instance is null, and zr_PolygonComponent::unregisterComponent uses it
    // without a null check, so such components must be unregistered by then.
    deleteModule(zr_EntityManager::instance, "zr_EntityManager");
    deleteModule(zr_Input::instance, "zr_Input");
    deleteModule(zr_GFXManager::instance, "zr_GFXManager");
    deleteModule(zr_Collision::instance, "zr_Collision");
    deleteModule(zr_Particle::instance, "zr_Particle");
    deleteModule(zr_Render::instance, "zr_Render");
    deleteModule(zr_Audio::instance, "zr_Audio");
    deleteModule(zr_Spine::instance, "zr_Spine");
    deleteModule(zr_EntityFactory::instance, "zr_EntityFactory");
    deleteModule(zr_Messenger::instance, "zr_Messenger");
    deleteModule(zr_Resource::instance, "zr_Resource");
    deleteModule(zr_Save::instance, "zr_Save");
    deleteModule(zr_Rocket::instance, "zr_Rocket");
    trace("delete", "log backends");
    zr_Log::shutdown();
    // Goes after the log backends because it was created before them.
    deleteModule(zr_Persistence::instance, "zr_Persistence");
    trace("delete", "traits");
    zr_Object::destroyTraits();
}
