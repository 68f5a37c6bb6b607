#include "fuzz_targets.h"

#include "engine_test_support.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_entity/src/creators/zr_node_creator.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_particle/marmalade_effects_library.h"
#include "zr_property/zr_property_map.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_save/src/zr_save.h"
#include "zr_spine/src/zr_spine_attachment_loader.h"

#include <zrfx/effect.h>
#include <zrspine/animation.h>
#include <zrspine/mesh_attachment.h>
#include <zrspine/region_attachment.h>
#include <zrspine/skeleton.h>
#include <zrspine/skeleton_data.h>
#include <zrspine/skeleton_json.h>
#include <zrspine/slot.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zr_fuzz {
namespace {

// The engine's settings and resource modules in the game's data folder, as the game starts
// them.
struct EngineModules {
    EngineModules()
    {
        std::filesystem::current_path(ZR_TEST_DATA_DIR);
        zr_Persistence::instance = new zr_Persistence;
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
    }
};

void startEngineModules()
{
    static const EngineModules modules;
}

} // namespace

// The effects file, read and its curves compiled.
bool runEffects(std::string_view input)
{
    startEngineModules();
    // Read as the game reads it, relative to the working folder; its shapes come from the
    // resource list already read.
    std::filesystem::current_path(scratch());
    writeFile(scratch() / "particles/data.xml", input);
    MarmaladeEffectsLibrary library;
    try {
        return library.load("particles/data.xml");
    } catch (const std::runtime_error&) {
        // A shape naming a picture the resource list lacks: "Couldn't load gfx resource ...".
        return false;
    }
}

// The resource list (first part) with the atlas it may name as "atlas/fuzz.xml" (second part).
bool runResourceList(std::string_view input)
{
    startEngineModules();
    const auto cut = parts(input, 2);
    writeFile(scratch() / "list/resources.xml", cut[0]);
    writeFile(scratch() / "list/atlas/fuzz.xml", cut[1]);
    std::filesystem::current_path(scratch() / "list");
    try {
        zr_Resource resources;
        resources.loadResourceList();
    } catch (const std::runtime_error&) {
        // "Couldn't load resources.xml": the list's own answer when it does not parse.
        return false;
    }
    return true;
}

// A settings group file.
bool runSettings(std::string_view input)
{
    startEngineModules();
    std::filesystem::current_path(scratch());
    writeFile(scratch() / "zr_persistence/fuzz.xml", input);
    zr_Persistence settings;
    if (!settings.loadGroup("fuzz")) {
        return false;
    }
    for (const char* key : {"a", "update_frequency", "max_particles", "texture_size"}) {
        settings.loadValue<std::int32_t>("fuzz", key, 0);
        settings.loadValue<double>("fuzz", key, 0.0);
        settings.loadValue<bool>("fuzz", key, false);
        settings.loadValue<std::string>("fuzz", key, "");
    }
    settings.freeGroup("fuzz");
    return true;
}

// An entity-tree save file (first part) loaded as the game loads its loading scene: into a
// node, with the resource manager stepped until its queue is empty, so that the "zr_save"
// entities it holds load the files they name, such as "save/inner.xml" (second part).
bool runSave(std::string_view input)
{
    startEngineModules();
    static const bool started = [] {
        zr_Object::createTraits();
        zr_Messenger::instance = new zr_Messenger;
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_EntityManager::instance = new zr_EntityManager;
        zr_EntityFactory::instance->registerCreator(new zr_NodeCreator);
        zr_EntityFactory::instance->registerCreator(new zr_SaveCreator);
        zr_Save::instance = new zr_Save;
        return true;
    }();
    (void)started;
    const auto cut = parts(input, 2);
    writeFile(scratch() / "save/fuzz.xml", cut[0]);
    writeFile(scratch() / "save/inner.xml", cut[1]);
    std::filesystem::current_path(scratch());
    // A queue of the save files' own: the other targets may leave loads in the shared one.
    static zr_Resource* const queue = new zr_Resource;
    zr_Resource* const shared = std::exchange(zr_Resource::instance, queue);
    std::unique_ptr<zr_Entity> scene(zr_EntityFactory::instance->create("zr_node", zr_PropertyMap()));
    zr_Save::instance->loadInto(scene.get(), "save/fuzz.xml");
    while (queue->getQueueSize() != 0) {
        queue->update();
    }
    zr_Resource::instance = shared;
    const bool accepted = !scene->getChildren().empty();
    scene.reset();
    zr_EntityManager::instance->processPending();
    return accepted;
}


// A skeleton whose attachments the engine's attachment loader makes from the pictures of the
// game's resource list; posed by each of its animations and its geometry taken as the
// renderer takes it.
bool runSkeletonAttachments(std::string_view input)
{
    startEngineModules();
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    const std::unique_ptr<zrspine::AttachmentLoader> loader = zr_createAttachmentLoader();
    zrspine::SkeletonJson json(*loader);
    std::unique_ptr<zrspine::SkeletonData> data;
    try {
        data = json.readSkeletonData(input);
    } catch (const std::runtime_error&) {
        return false; // "Couldn't load gfx resource ...": a picture the list lacks
    }
    if (!data) {
        return false;
    }
    zrspine::Skeleton skeleton(*data);
    std::vector<float> world;
    const auto drawn = [&] {
        skeleton.updateWorldTransform();
        for (const zrspine::Slot* slot : skeleton.drawOrder()) {
            const zrspine::Attachment* attachment = slot->attachment();
            if (attachment == nullptr) {
                continue;
            }
            if (attachment->type() == zrspine::AttachmentType::Region) {
                const auto& region = static_cast<const zrspine::RegionAttachment&>(*attachment);
                world.resize(8);
                region.computeWorldVertices(slot->bone(), world.data(), 0, 2);
            } else if (attachment->type() == zrspine::AttachmentType::Mesh) {
                const auto& mesh = static_cast<const zrspine::MeshAttachment&>(*attachment);
                world.resize(mesh.worldVerticesLength);
                mesh.computeWorldVertices(*slot, world.data());
                float sum = 0.0f;
                for (const std::uint16_t index : mesh.triangles) {
                    sum += world.at(index * 2u) + mesh.uvs().at(index * 2u + 1);
                }
                (void)sum;
            }
        }
    };
    drawn();
    std::vector<const zrspine::Event*> events;
    for (const auto& animation : data->animations) {
        for (const float time : {0.0f, 0.1f, 0.5f, 2.0f}) {
            animation->apply(skeleton, 0.0f, time, true, &events, 1.0f, zrspine::MixBlend::Setup,
                             zrspine::MixDirection::In);
            drawn();
        }
    }
    return true;
}

} // namespace zr_fuzz
