#pragma once

#include "zr_resource/src/zr_resourcetypes.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class zr_IResourceLoader;
class zr_ResourceCallbackInterface;

// The engine module that knows every named resource of the game: textures and
// the images cut from them, skeletons and sounds, as the resource list
// "resources.xml" names them. Texture and skeleton data arrive through a load
// queue advanced one stage per engine step; textures are unloaded when their
// last image is released unless they stay cached. Main thread only.
class zr_Resource {
public:
    // Loads the settings group "zr_resource" (kept for the run) and fixes the
    // texture folders.
    zr_Resource();
    // Aborts and deletes the queued loaders and frees every record; tells no listener.
    ~zr_Resource();
    zr_Resource(const zr_Resource&) = delete;
    zr_Resource& operator=(const zr_Resource&) = delete;

    // Reads "resources.xml" and creates its records. Throws std::runtime_error
    // "Couldn't load resources.xml" when the file cannot be read or parsed.
    void loadResourceList();

    // The texture size (1024, 2048, 4096 or the forced one), chosen at the first
    // call from the "zr_resource" settings alone (1024 with every default),
    // then kept for the run.
    static std::int32_t chooseTextureSize();

    // The image by name; queues its texture and counts a reference on both.
    // Throws std::runtime_error "Couldn't load gfx resource <name>" (resource null).
    bool getGfx(const std::string& name, zr_GfxResource*& resource);
    // Gives a reference back (null does nothing); unloads the texture when it was the last.
    static void releaseGfx(zr_GfxResource* resource);
    // The skeleton by name; queues its load and counts a reference. An unknown
    // name asserts and answers false (resource null).
    bool getSpine(const std::string& name, zr_SpineResource*& resource);
    // The sound by name; has the framework load its file and counts a reference.
    // Throws std::runtime_error naming every known sound when the name is unknown,
    // and the framework's error when the file fails to load (resource null).
    bool getSound(const std::string& name, zr_AudioResource*& resource);

    // Adds the listener once; a record already loaded tells it at once (each call).
    static void addCallback(zr_BaseResource* resource, zr_ResourceCallbackInterface* callback);
    static void removeCallback(zr_BaseResource* resource, zr_ResourceCallbackInterface* callback);

    // Queue the load unless the data is there.
    void loadTexture(zr_TextureResource* texture);
    void loadSpine(zr_SpineResource* skeleton);
    // Free the data (telling the listeners) and queue the load again.
    void reloadTexture(zr_TextureResource* texture);
    void reloadSpine(zr_SpineResource* skeleton);
    // Every texture, then every skeleton.
    void reloadAll();
    // Has the framework load the sound's file; counts nothing.
    static void ensureSound(zr_AudioResource* sound);
    // Sounds hold no data of their own: nothing to do.
    static void reloadSound(zr_AudioResource* sound);
    // Unloads a texture that nobody references and that is not kept cached.
    static void unloadIfUnused(zr_TextureResource* texture);

    // The load queue. Takes ownership; drops the loader when one for the same
    // record is already queued.
    void enqueue(zr_IResourceLoader* loader);
    // Advances the loader at the front by one stage. A stage's error leaves
    // here; its loader is then reported failed by the next call.
    void update();
    // Aborts and deletes the queued loaders, telling no listener: entities a
    // scene's load read but has not attached yet are freed with theirs.
    void abortQueue();
    // Loaders queued, the one in progress included.
    std::int32_t getQueueSize() const;

    // Lookups by key without counting a reference; null when absent.
    zr_TextureResource* findTexture(const std::string& fileName) const;
    zr_GfxResource* findGfx(const std::string& name) const;
    zr_SpineResource* findSpine(const std::string& name) const;
    zr_AudioResource* findSound(const std::string& name) const;
    // The folders texture files are read from: textureFolder + sizeFolder + file.
    const std::string& getTextureFolder() const { return textureFolder; }
    const std::string& getSizeFolder() const { return sizeFolder; }

    // Test hook: forgets the chosen texture size so the next call chooses again.
    static void forgetTextureSize();

    // The one instance, set by the engine's start-up.
    static inline zr_Resource* instance = nullptr;

private:
    void readGfx(const TiXmlElement& element);
    void readTexturePacker(const TiXmlElement& element);
    void readSound(const TiXmlElement& element);
    void readSpine(const TiXmlElement& element);
    void addTexture(std::unique_ptr<zr_TextureResource> texture);
    void addImage(const std::string& key, zr_GfxResource* image);

    std::map<std::string, std::unique_ptr<zr_TextureResource>> textures; // by fileName
    std::map<std::string, zr_GfxResource*> images;                       // owned by their textures
    std::map<std::string, std::unique_ptr<zr_SpineResource>> skeletons;
    std::map<std::string, std::unique_ptr<zr_AudioResource>> sounds;
    std::deque<std::unique_ptr<zr_IResourceLoader>> queue;
    std::string sizeFolder;    // the texture size in decimal and "/"
    // Atlas descriptions of the list that could not be read: a missing image is most
    // likely one of theirs, so its error names them.
    std::vector<std::string> unreadableAtlases;
    std::string textureFolder; // prefix of every texture path

    // Records whose key a later list entry took: a queued loader or a user may
    // still hold them, so they live as long as the module.
    std::vector<std::unique_ptr<zr_TextureResource>> displacedTextures;
    std::vector<std::unique_ptr<zr_SpineResource>> displacedSkeletons;
    std::vector<std::unique_ptr<zr_AudioResource>> displacedSounds;

    static inline std::int32_t textureSize = 0;
};
