#pragma once

#include "engine_fixture.h"
#include "render_test_support.h"

#include <vexl/sprite.h>

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_spine/src/components/zr_spine_component.h"
#include "zr_spine/src/creators/zr_spine_creator.h"
#include "zr_spine/src/zr_spine.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zr_test {

// Hears the messages it is registered for on one entity and notes their ids.
class MessageRecorder : public zr_MessageListener {
public:
    void onMessage(const zr_Message& message) override {
        ids.push_back(message.id);
        messages.push_back(message);
        if (onHeard) {
            onHeard(message);
        }
    }
    void listenOn(zr_Entity* entity, std::initializer_list<std::int32_t> messageIds) {
        for (const std::int32_t id : messageIds) {
            entity->listen(id, this);
        }
    }

    std::vector<std::int32_t> ids;
    std::vector<zr_Message> messages;
    std::function<void(const zr_Message&)> onHeard;
};

// A data folder with the critter skeleton ("critter", its atlas "gfx/critter.xml")
// and the modules a skeleton entity needs: settings, resources, the skeleton
// module (settings group "zr_spine" as the test writes it) and the entity core.
class SpineFixture : public EngineFixture {
protected:
    SpineFixture() {
        folder.write("spine/critter.json", fixture("critter.json"));
        folder.write("gfx/critter.xml", fixture("critter.xml"));
        folder.write("resources.xml", R"(<Resources><TEXTUREPACKER fileName="gfx/critter.xml"/>
            <SPINE fileName="spine/critter"/><SPINE fileName="spine/broken"/><SPINE fileName="spine/missing"/>
            </Resources>)");
        zr_Persistence::instance = new zr_Persistence;
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
        factory().registerCreator(new zr_SpineCreator);
    }
    ~SpineFixture() override {
        delete zr_EntityManager::instance; // the tree's components leave the modules below
        zr_EntityManager::instance = nullptr;
        delete zr_Spine::instance;
        zr_Spine::instance = nullptr;
        delete zr_Resource::instance;
        zr_Resource::instance = nullptr;
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }

public:
    // A file of the skeleton fixtures.
    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(ZR_TEST_FIXTURE_DIR) + "/spine/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

protected:
    // Starts the skeleton module with the "fps" setting; none when empty.
    zr_Spine& startSpine(const std::string& fps = "") {
        if (!fps.empty()) {
            folder.write("zr_persistence/zr_spine.xml", "<Persistence><fps>" + fps + "</fps></Persistence>");
        }
        zr_Spine::instance = new zr_Spine;
        return *zr_Spine::instance;
    }

    // A "zr_spine" entity of the skeleton, in the scene tree.
    zr_Entity* addSkeleton(const std::string& name = "critter", zr_PropertyMap properties = {}) {
        properties["spine"] = zr_PropertyValue(name);
        zr_Entity* entity = factory().create("zr_spine", properties);
        root()->addChild(entity);
        return entity;
    }
    static zr_SpineComponent* componentOf(zr_Entity* entity) {
        for (const auto& [id, component] : entity->getComponents()) {
            if (auto* spine = dynamic_cast<zr_SpineComponent*>(component)) {
                return spine;
            }
        }
        return nullptr;
    }
    // Runs the load queue until the skeleton has loaded (its two steps), never
    // further: the textures queued behind it need a window.
    void loadSkeleton(const std::string& name = "critter") {
        const zr_SpineResource* skeleton = zr_Resource::instance->findSpine(name);
        for (int step = 0; step < 2 && !skeleton->loaded; ++step) {
            zr_Resource::instance->update();
        }
    }

    TempWorkingDir folder;
};

// The critter's page counts as loaded without a window: its sprite knows only
// its size, so the load queue passes over it and the renderer can batch it.
inline void givePageASizeOnlySprite(const std::string& pageFile) {
    zr_TextureResource* page = zr_Resource::instance->findTexture(pageFile);
    TestPage sized("sized_page.bmp", page->width, page->height);
    page->sprite = std::move(sized.texture.sprite);
}

} // namespace zr_test
