/*
 * Builds the tables of named resources from the list file, counts their users and drives their
 * loading through a queue. Textures own their images, while a second map finds images by bare
 * name. getGfx and getSpine return at once with a record whose data may still be missing; update
 * brings it in over later calls and tells the record's listeners. Sounds bypass the queue and are
 * loaded on the spot. loadResourceList has to run before the getters can find anything.
 */
#include "zr_resource/src/zr_resource.h"

#include "zr_util/path_info.h"
#include "zr_property/zr_number_text.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_resource/src/loader/zr_iresource_loader.h"
#include "zr_resource/src/loader/zr_spine_resource_loader.h"
#include "zr_resource/src/loader/zr_texture_resource_loader.h"
#include "zr_resource/src/zr_resource_callback_interface.h"
#include "zr_resource/src/zr_texture_atlas.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>
#include <vexl/sprite.h>
#include <zrspine/skeleton_data.h>

#include <tinyxml.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

const std::string settingsGroup = "zr_resource";
const std::string listFile = "resources.xml";

using Notice = void (zr_ResourceCallbackInterface::*)(zr_BaseResource*);

// Tells every listener in list order; a listener may change the list meanwhile.
void tell(zr_BaseResource* resource, Notice notice) {
    // A copy, because adding or removing a listener during the calls would invalidate the
    // iteration. One removed by an earlier listener in the same round is still told, so it has to
    // stay alive until the round ends.
    const std::vector<zr_ResourceCallbackInterface*> listeners = resource->callbacks;
    for (zr_ResourceCallbackInterface* listener : listeners) {
        (listener->*notice)(resource);
    }
}

// Clears the loaded flag and frees the record's data between the unload notices.
template <class Data>
void freeData(zr_BaseResource* resource, std::unique_ptr<Data>& data) {
    // The flag falls first, so a listener added during these notices is not told that the record
    // is loaded. At the first notice the data can still be used; at the second it is gone.
    resource->loaded = false;
    tell(resource, &zr_ResourceCallbackInterface::onResourceUnload);
    data.reset();
    tell(resource, &zr_ResourceCallbackInterface::onResourceUnloaded);
}

// The slot of the key; a key already there is warned about and its record is
// the caller's to move aside.
template <class Map>
typename Map::mapped_type& claimKey(Map& map, const std::string& key) {
    // try_emplace leaves an existing entry as it is and puts a null pointer in a new one, so
    // callers tell the two cases apart by testing the slot.
    auto [slot, inserted] = map.try_emplace(key);
    if (!inserted) {
        ZR_ASSERT("RESOURCEMANAGER", false, "WARNING: Key %s already in map!", key.c_str());
    }
    return slot->second;
}

// The newer record wins the key. With two sounds named "click", the first moves to displaced,
// where plain pointers to it stay valid, and lookups find the second.
template <class Record>
void putRecord(std::map<std::string, std::unique_ptr<Record>>& map, const std::string& key,
               std::unique_ptr<Record> record, std::vector<std::unique_ptr<Record>>& displaced) {
    std::unique_ptr<Record>& slot = claimKey(map, key);
    if (slot) {
        displaced.push_back(std::move(slot));
    }
    slot = std::move(record);
}

// Serves maps of unique_ptr and of plain pointers alike, giving a plain pointer for both. The
// begin() in the return type is not evaluated, so an empty map is no problem.
template <class Value>
auto findRecord(const std::map<std::string, Value>& map, const std::string& key) -> decltype(&*map.begin()->second) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &*found->second;
}

// Keeps a missing attribute apart from an empty one: only a missing one makes the callers below
// use their fallback, while text that is present goes to the number reader whatever it holds.
std::optional<std::string> attribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? std::optional<std::string>(text) : std::nullopt;
}

std::string textAttribute(const TiXmlElement& element, const char* name, const std::string& fallback = "") {
    return attribute(element, name).value_or(fallback);
}

std::int32_t intAttribute(const TiXmlElement& element, const char* name, std::int32_t fallback) {
    const auto text = attribute(element, name);
    return text ? zr_NumberText::readInt(*text) : fallback;
}

bool flagAttribute(const TiXmlElement& element, const char* name) {
    return intAttribute(element, name, 0) != 0;
}

double realAttribute(const TiXmlElement& element, const char* name, double fallback) {
    const auto text = attribute(element, name);
    return text ? zr_NumberText::readDouble(*text) : fallback;
}

// A setting of the device figures; held within [lowest, highest].
std::int32_t figure(const std::string& key, std::int32_t fallback, std::int32_t lowest = 0,
                    std::int32_t highest = std::numeric_limits<std::int32_t>::max()) {
    zr_Persistence* settings = zr_Persistence::instance;
    return settings ? settings->loadValue<std::int32_t>(settingsGroup, key, fallback, lowest, highest) : fallback;
}

} // namespace

zr_Resource::zr_Resource() {
    if (zr_Persistence::instance) {
        zr_Persistence::instance->loadGroup(settingsGroup);
    }
    sizeFolder = std::to_string(chooseTextureSize()) + "/";
    if (zr_Persistence::instance && zr_Persistence::instance->hasValue(settingsGroup, "texture_folder")) {
        textureFolder = zr_Persistence::instance->getString(settingsGroup, "texture_folder");
    }
}

zr_Resource::~zr_Resource() {
    // Loaders hold plain pointers to records, so they go while the records still exist.
    abortQueue();
    skeletons.clear();
    for (const auto& [fileName, texture] : textures) {
        for (const auto& [imageName, image] : texture->images) {
            images.erase(splitPath(imageName).fileName);
        }
    }
    // This map points to images that the textures own, so it is emptied before them.
    images.clear();
    textures.clear();
    sounds.clear();
    displacedSkeletons.clear();
    displacedTextures.clear();
    displacedSounds.clear();
}

std::int32_t zr_Resource::chooseTextureSize() {
    if (textureSize != 0) {
        return textureSize;
    }
    if (zr_Persistence::instance) {
        // The function is static and can run before an instance exists, so it loads the settings
        // itself.
        zr_Persistence::instance->loadGroup(settingsGroup);
    }
    // A forced size names a folder of pictures: no larger than any texture a GL has.
    const std::int32_t forced = figure("force_resolution", 0, 0, 16384);
    if (forced != 0) {
        textureSize = forced;
        return textureSize;
    }
    // The device figures come from the settings alone: measuring the desktop
    // would give a full-HD screen the 4096 set, many times the memory of the
    // 1024 one. A player picks a larger set through these settings.
    const std::int32_t pixels = figure("CUSTOM_PIXEL_SIZE", 2073600);
    const std::int32_t memory = figure("CUSTOM_RAM_SIZE", 4096);
    const std::int32_t edge = figure("CUSTOM_TEXTURE_SIZE", 1024);
    // The large set needs all three figures; one low figure is enough for the small set. By
    // default 2073600 pixels pass the first test, but the edge of 1024 is below 4096, and then
    // below 2048, so 1024 is chosen. With an edge of 4096 and a memory figure of 600000 the first
    // test fails on memory, the second finds nothing too low, and 2048 is the result. A memory
    // figure equal to "ram2048" still counts as too low, unlike the other two.
    if (pixels >= figure("pixel4096", 2073600) && edge >= figure("maxTextureSize4096", 4096) &&
        memory >= figure("ram4096", 1048576)) {
        textureSize = 4096;
    } else if (pixels < figure("pixel2048", 384000) || edge < figure("maxTextureSize2048", 2048) ||
               memory <= figure("ram2048", 524288)) {
        textureSize = 1024;
    } else {
        textureSize = 2048;
    }
    return textureSize;
}

void zr_Resource::forgetTextureSize() {
    textureSize = 0;
}

void zr_Resource::loadResourceList() {
    ZR_LOG(6, "RESOURCEMANAGER", "Loading resource list...");
    const std::string text = vexl::readAsset(listFile).str();
    // This is a setting of TinyXML as a whole, not of one document, so it also holds for later
    // parses elsewhere in the program.
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    // Text nested too deeply is swapped for an empty view, so it ends in the same error as a
    // damaged file.
    zr_parseTinyXml(document, zr_xmlDepthAllowed(text, listFile) ? text : std::string_view());
    if (document.Error()) {
        throw std::runtime_error("Couldn't load " + listFile);
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "Resources") {
        // A list without its root names no resource: every image would fail later under its
        // own name, hiding the damaged file.
        throw std::runtime_error("Couldn't load " + listFile);
    }
    // Entries are taken in file order, which decides the order of start-up loads and which of two
    // equal keys wins. Elements of another kind are passed over.
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        const std::string& kind = entry->ValueStr();
        if (kind == "GFX") {
            readGfx(*entry);
        } else if (kind == "TEXTUREPACKER") {
            readTexturePacker(*entry);
        } else if (kind == "SFX") {
            readSound(*entry);
        } else if (kind == "SPINE") {
            readSpine(*entry);
        }
    }
}

// Builds a texture and one image that covers it. The texture is keyed by its full file name, the
// image by the name without folders, so "menu/hero.png" is found as the image "hero.png".
void zr_Resource::readGfx(const TiXmlElement& element) {
    auto texture = std::make_unique<zr_TextureResource>();
    texture->fileName = textAttribute(element, "fileName");
    texture->name = splitPath(texture->fileName).fileName;
    texture->keepCached = flagAttribute(element, "keepCached");
    texture->width = intAttribute(element, "width", 0);
    texture->height = intAttribute(element, "height", 0);

    auto image = std::make_unique<zr_GfxResource>();
    image->name = texture->name;
    image->w = image->oW = texture->width;
    image->h = image->oH = texture->height;
    image->rotated = flagAttribute(element, "rotated");
    image->uv = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    image->texture = texture.get();
    // Plain pointers are taken before each move, which leaves the owning pointer empty. The
    // records themselves stay where they are, so the pointers hold after the maps take them.
    zr_GfxResource* imageRecord = image.get();
    texture->images[image->name] = std::move(image);

    zr_TextureResource* textureRecord = texture.get();
    addTexture(std::move(texture));
    addImage(imageRecord->name, imageRecord);
    if (flagAttribute(element, "loadOnStart")) {
        loadTexture(textureRecord);
    }
}

void zr_Resource::readTexturePacker(const TiXmlElement& element) {
    const std::string atlasFile = textAttribute(element, "fileName");
    const zr_TextureAtlas atlas = loadTextureAtlas(atlasFile);
    if (atlas.width == 0) {
        // The reader leaves the size 0 only for a description it refused.
        unreadableAtlases.push_back(atlasFile);
    }
    std::unique_ptr<zr_TextureResource> texture(zr_TextureResource::fromAtlas(atlas));
    texture->name = splitPath(texture->fileName).fileName;
    texture->keepCached = flagAttribute(element, "keepCached");
    zr_TextureResource* textureRecord = texture.get();
    addTexture(std::move(texture));
    // The images keep their atlas names in the texture's own map; the shared index drops the
    // folders, so equal bare names in two atlases collide and the later one is found.
    for (const auto& [imageName, image] : textureRecord->images) {
        addImage(splitPath(imageName).fileName, image.get());
    }
    if (flagAttribute(element, "loadOnStart")) {
        loadTexture(textureRecord);
    }
}

void zr_Resource::readSound(const TiXmlElement& element) {
    auto sound = std::make_unique<zr_AudioResource>();
    sound->fileName = textAttribute(element, "fileName");
    sound->name = textAttribute(element, "name", splitPath(sound->fileName).fileName);
    sound->type = intAttribute(element, "type", 1);
    sound->loop = flagAttribute(element, "loop");
    sound->gain = realAttribute(element, "gain", 1.0);
    sound->pitch = realAttribute(element, "pitch", 1.0);
    zr_AudioResource* record = sound.get();
    // Copied first: the arguments below may be evaluated in any order, and a pointer already moved
    // from could no longer give the name.
    const std::string key = sound->name;
    putRecord(sounds, key, std::move(sound), displacedSounds);
    if (flagAttribute(element, "loadOnStart")) {
        // Loads while the list is being read, not through the queue, so a file that fails ends
        // loadResourceList with its error.
        ensureSound(record);
    }
}

void zr_Resource::readSpine(const TiXmlElement& element) {
    auto skeleton = std::make_unique<zr_SpineResource>();
    skeleton->fileName = textAttribute(element, "fileName");
    skeleton->name = textAttribute(element, "name", splitPath(skeleton->fileName).fileName);
    // "keepCached" changes nothing: skeletons stay loaded for the module's life.
    zr_SpineResource* record = skeleton.get();
    const std::string key = skeleton->name;
    putRecord(skeletons, key, std::move(skeleton), displacedSkeletons);
    if (flagAttribute(element, "loadOnStart")) {
        loadSpine(record);
    }
}

void zr_Resource::addTexture(std::unique_ptr<zr_TextureResource> texture) {
    const std::string key = texture->fileName;
    putRecord(textures, key, std::move(texture), displacedTextures);
}

void zr_Resource::addImage(const std::string& key, zr_GfxResource* image) {
    claimKey(images, key) = image;
}

bool zr_Resource::getGfx(const std::string& name, zr_GfxResource*& resource) {
    resource = findGfx(name);
    if (!resource) {
        std::string message = "Couldn't load gfx resource " + name;
        // With two refused atlases the message ends in " (unreadable texture atlases: a.xml,
        // b.xml)"; with none it stops after the image's name.
        if (!unreadableAtlases.empty()) {
            message += unreadableAtlases.size() == 1 ? " (unreadable texture atlas: " : " (unreadable texture atlases: ";
            for (std::size_t i = 0; i < unreadableAtlases.size(); ++i) {
                message += (i == 0 ? "" : ", ") + unreadableAtlases[i];
            }
            message += ")";
        }
        throw std::runtime_error(message);
    }
    // This only queues, so the picture can still be absent on return; addCallback lets the caller
    // hear when it is there. Further requests before that are dropped by enqueue.
    loadTexture(resource->texture);
    ++resource->texture->references;
    ++resource->references;
    return true;
}

void zr_Resource::releaseGfx(zr_GfxResource* resource) {
    if (!resource) {
        return;
    }
    // The texture counts the references of all its images together: with two images of one atlas
    // in use once each, releasing one leaves it at 1 and the picture stays.
    --resource->texture->references;
    --resource->references;
    resource->loaded = false;
    unloadIfUnused(resource->texture);
}

bool zr_Resource::getSpine(const std::string& name, zr_SpineResource*& resource) {
    resource = findSpine(name);
    if (!resource) {
        ZR_ASSERT("RESOURCEMANAGER", false, "Couldn't load spine resource %s", name.c_str());
        return false;
    }
    loadSpine(resource);
    ++resource->references;
    return true;
}

bool zr_Resource::getSound(const std::string& name, zr_AudioResource*& resource) {
    // Cleared first, so the caller holds null whichever of the two errors below leaves here.
    resource = nullptr;
    zr_AudioResource* sound = findSound(name);
    if (!sound) {
        std::ostringstream message;
        message << "Couldn't find '" << name << "' in audio resources:\n";
        for (const auto& [key, sound] : sounds) {
            message << '\t' << key << " (" << static_cast<const void*>(sound.get()) << ")\n";
        }
        throw std::runtime_error(message.str());
    }
    // Handed out only once loaded: a caller never holds a sound whose file failed.
    ensureSound(sound);
    ++sound->references;
    resource = sound;
    return true;
}

void zr_Resource::addCallback(zr_BaseResource* resource, zr_ResourceCallbackInterface* callback) {
    if (!resource || !callback) {
        return;
    }
    auto& listeners = resource->callbacks;
    if (std::find(listeners.begin(), listeners.end(), callback) == listeners.end()) {
        listeners.push_back(callback);
    }
    if (resource->loaded) {
        callback->onResourceLoaded(resource);
    }
}

void zr_Resource::removeCallback(zr_BaseResource* resource, zr_ResourceCallbackInterface* callback) {
    if (!resource || !callback) {
        return;
    }
    auto& listeners = resource->callbacks;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), callback), listeners.end());
}

void zr_Resource::loadTexture(zr_TextureResource* texture) {
    // The sprite arrives only in the loader's finish, so requests made during a load still reach
    // enqueue and are dropped there.
    if (!texture->sprite) {
        enqueue(new zr_TextureResourceLoader(texture, textureFolder, sizeFolder));
    }
}

void zr_Resource::loadSpine(zr_SpineResource* skeleton) {
    if (!skeleton->skeletonData) {
        enqueue(new zr_SpineResourceLoader(skeleton));
    }
}

void zr_Resource::reloadTexture(zr_TextureResource* texture) {
    if (!texture->sprite) {
        return;
    }
    // Freed before the new request, because loadTexture does nothing while a sprite is there.
    freeData(texture, texture->sprite);
    loadTexture(texture);
}

void zr_Resource::reloadSpine(zr_SpineResource* skeleton) {
    if (!skeleton->skeletonData) {
        return;
    }
    freeData(skeleton, skeleton->skeletonData);
    loadSpine(skeleton);
}

void zr_Resource::reloadAll() {
    ZR_LOG(6, "RESOURCEMANAGER", "Reloading all resources.");
    for (const auto& [fileName, texture] : textures) {
        reloadTexture(texture.get());
    }
    for (const auto& [name, skeleton] : skeletons) {
        reloadSpine(skeleton.get());
    }
}

void zr_Resource::ensureSound(zr_AudioResource* sound) {
    vexl::load(sound->fileName);
}

void zr_Resource::reloadSound(zr_AudioResource*) {}

void zr_Resource::unloadIfUnused(zr_TextureResource* texture) {
    ZR_ASSERT("RESOURCEMANAGER", texture->getReferences() >= 0, "Reference counter has invalid value %i",
              texture->getReferences());
    if (texture->references != 0 || texture->keepCached) {
        return;
    }
    freeData(texture, texture->sprite);
}

void zr_Resource::enqueue(zr_IResourceLoader* loader) {
    std::unique_ptr<zr_IResourceLoader> owned(loader);
    // The loader at the front is compared too, so a request during its load adds nothing; the
    // duplicate is deleted on return.
    const bool duplicate = owned->resource && std::any_of(queue.begin(), queue.end(), [&](const auto& queued) {
                               return queued->resource == owned->resource;
                           });
    if (!duplicate) {
        queue.push_back(std::move(owned));
    }
}

// A load that goes well takes two calls: the first runs load and postLoad and leaves the state at
// Loaded, the second runs finish, takes the loader out and tells the listeners. When load finds
// the data already there it sets Finished; the second call then skips finish and still reports the
// record as loaded.
void zr_Resource::update() {
    if (queue.empty()) {
        return;
    }
    // Refers to the loader itself, not to its place in the queue, so it stays valid when load adds
    // further loaders.
    zr_IResourceLoader& loader = *queue.front();
    zr_BaseResource* resource = loader.resource;
    switch (loader.state) {
    case zr_IResourceLoader::Queued:
        if (resource) {
            tell(resource, &zr_ResourceCallbackInterface::onResourceLoadStarted);
            ZR_LOG(6, "RESOURCEMANAGER", "Loading '%s'...", resource->name.c_str());
        }
        loader.state = zr_IResourceLoader::Loading;
        try {
            loader.load();
            if (loader.state != zr_IResourceLoader::Finished && loader.state != zr_IResourceLoader::Failed) {
                loader.postLoad();
                loader.state = zr_IResourceLoader::Loaded;
            }
        } catch (...) {
            // The error is the caller's; the next step reports the load failed
            // instead of waiting on it for ever.
            loader.state = zr_IResourceLoader::Failed;
            throw;
        }
        return;
    case zr_IResourceLoader::Loaded:
        loader.finish();
        loader.state = zr_IResourceLoader::Finished;
        [[fallthrough]];
    case zr_IResourceLoader::Finished:
    case zr_IResourceLoader::Failed: {
        // Out of the queue before the listeners hear of it, so that a listener's
        // new request for the same record is not taken for a duplicate.
        const std::unique_ptr<zr_IResourceLoader> done = std::move(queue.front());
        queue.pop_front();
        if (!resource) {
            return;
        }
        if (done->state == zr_IResourceLoader::Finished) {
            resource->loaded = true;
            tell(resource, &zr_ResourceCallbackInterface::onResourceLoaded);
            ZR_LOG(6, "RESOURCEMANAGER", "Loaded '%s'...", resource->name.c_str());
        } else {
            resource->loaded = false;
            tell(resource, &zr_ResourceCallbackInterface::onResourceLoadFailed);
            ZR_LOG(4, "RESOURCEMANAGER", "Failed to Loaded '%s'...", resource->name.c_str());
        }
        return;
    }
    // Loading is met here when something called by load or postLoad calls update again; the stage
    // under way is left alone.
    default:
        return;
    }
}

void zr_Resource::abortQueue() {
    // The stages run only on the front loader, so the others have read nothing that needs
    // dropping.
    if (!queue.empty()) {
        queue.front()->abort();
    }
    queue.clear();
}

std::int32_t zr_Resource::getQueueSize() const {
    return static_cast<std::int32_t>(queue.size());
}

// Takes the whole fileName as the list gives it, folders included, unlike the image lookup below.
zr_TextureResource* zr_Resource::findTexture(const std::string& fileName) const {
    return findRecord(textures, fileName);
}

zr_GfxResource* zr_Resource::findGfx(const std::string& name) const {
    return findRecord(images, name);
}

zr_SpineResource* zr_Resource::findSpine(const std::string& name) const {
    return findRecord(skeletons, name);
}

zr_AudioResource* zr_Resource::findSound(const std::string& name) const {
    return findRecord(sounds, name);
}
