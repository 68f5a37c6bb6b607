#pragma once

#include "game/soundmanager.h"
#include "ogg_files.h"

#include "zr_engine/src/zr_audio.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/finally.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace zr_test {

// A sound manager of its own whose effects are four-second test sounds in a
// folder of their own, so that a started effect still plays when a test looks,
// however busy the machine. The resource manager in use stays as it is.
class LongSoundEffects {
public:
    explicit LongSoundEffects(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::string list;
        for (const char* file : files) {
            const std::string path = (folder / file).string();
            testsounds::writeOgg(path, 1, 11025, 11025 * 4);
            list += "<SFX fileName=\"" + path + "\"/>";
        }
        std::ofstream(folder / "resources.xml") << "<Resources>" << list << "</Resources>";
        {
            // Whatever happens, the test's working folder and resource manager stay in use.
            const vexl::Finally restore([previous = std::filesystem::current_path(), inUse = zr_Resource::instance] {
                std::filesystem::current_path(previous);
                zr_Resource::instance = inUse;
            });
            std::filesystem::current_path(folder); // for the list only: the sounds are named in full
            resources = std::make_unique<zr_Resource>();
            zr_Resource::instance = resources.get();
            resources->loadResourceList();
            manager = std::make_unique<Soundmanager>();
        }
        manager->init(musicMuted, effectsMuted, musicVolume, kinds);
    }
    ~LongSoundEffects() { stopAll(); }
    LongSoundEffects(const LongSoundEffects&) = delete;
    LongSoundEffects& operator=(const LongSoundEffects&) = delete;

    Soundmanager& sounds() { return *manager; }
    // The file names of the effects playing now.
    std::set<std::string> playing() const {
        std::set<std::string> names;
        for (const char* file : files) {
            if (zr_Audio::isPlaying(*resources->findSound(file))) {
                names.insert(file);
            }
        }
        return names;
    }
    void stopAll() const {
        for (const char* file : files) {
            zr_Audio::stop(*resources->findSound(file));
        }
    }

    static constexpr const char* files[] = {
        "bark_1.ogg", "button.ogg", "die.ogg", "explosion.ogg", "firetrap.ogg", "get_key.ogg", "jump.ogg",
        "jump_fat.ogg", "jump_inverse.ogg", "jump_small.ogg", "levelcomplete.ogg", "levellost.ogg", "lock.ogg",
        "perfect.ogg", "portal.ogg", "powerup.ogg", "switch.ogg", "trampoline.ogg", "trophy.ogg"};

private:
    std::unique_ptr<zr_Resource> resources;
    std::unique_ptr<Soundmanager> manager;
    bool musicMuted = false;
    bool effectsMuted = false;
    std::int32_t musicVolume = 100;
    QuenvikTypeMap kinds;
};

} // namespace zr_test
