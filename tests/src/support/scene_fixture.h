#pragma once

#include "engine_fixture.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_spine/src/creators/zr_spine_creator.h"
#include "zr_spine/src/zr_spine.h"
#include "zr_persistence/zr_persistence.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zr_test {

// Keeps every message it hears on the entities it listens on.
class HeardMessages : public zr_MessageListener {
public:
    void onMessage(const zr_Message& message) override { messages.push_back(message); }
    void listenOn(zr_Entity* entity, std::initializer_list<std::int32_t> ids) {
        for (const std::int32_t id : ids) {
            entity->listen(id, this);
        }
    }
    // The string argument of the messages with the id, in order.
    std::vector<std::string> strings(std::int32_t id, const char* key) const {
        std::vector<std::string> found;
        for (const zr_Message& message : messages) {
            if (message.id != id) {
                continue;
            }
            const zr_MessageArgument* argument = message.findArgument(key);
            found.push_back(argument && argument->value.set ? argument->value.getValue<std::string>() : "");
        }
        return found;
    }

    std::vector<zr_Message> messages;
};

// The engine modules a skeleton-drawn level object needs, and physics on request.
class SceneFixture : public EngineFixture {
protected:
    // A settings and data folder of the test's own whose resource list names
    // the skeletons given; their files are never loaded.
    explicit SceneFixture(std::initializer_list<const char*> skeletons) {
        std::string list = "<Resources>";
        for (const char* name : skeletons) {
            list += std::string("<SPINE fileName=\"spine/") + name + "\"/>";
        }
        folder.write("resources.xml", list + "</Resources>");
        startModules();
    }
    // The game's data folder with its resource list, as the game runs in it.
    struct InDataFolder {};
    explicit SceneFixture(InDataFolder) {
        std::filesystem::current_path(ZR_TEST_DATA_DIR);
        startModules();
    }
    ~SceneFixture() override {
        delete zr_EntityManager::instance; // the tree's components leave the modules below
        zr_EntityManager::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        delete zr_Spine::instance;
        zr_Spine::instance = nullptr;
        delete zr_Resource::instance;
        zr_Resource::instance = nullptr;
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }

    // The physics module with its default world (gravity downward).
    void startPhysics() { zr_Collision::instance = new zr_Collision; }

    // The scene tree's deferred changes, as the engine step applies them.
    void applyTreeChanges() { manager().processPending(); }
    bool inTree(const zr_Entity* entity) {
        for (const zr_Entity* child : root()->getChildren()) {
            if (child == entity) {
                return true;
            }
        }
        return false;
    }

    TempWorkingDir folder; // the working directory while the test runs, unless it is the data folder

private:
    void startModules() {
        zr_Persistence::instance = new zr_Persistence;
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
        zr_Spine::instance = new zr_Spine;
        factory().registerCreator(new zr_SpineCreator);
    }
};

} // namespace zr_test
