#include "fuzz_targets.h"

#include "config/config.h"
#include "progression/egg_list.h"
#include "progression/mappack.h"
#include "progression/mappack_manager.h"
#include "progression/statistics.h"
#include "progression/trophy_list.h"
#include "progression/user_file.h"
#include "quenvik/quenvik_type.h"

#include <vexl/assets.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zr_fuzz {
namespace {

// The game's data folder as the working folder and a per-user folder in the scratch folder.
void useDataFolder()
{
    static const bool set = [] {
        vexl::setConfigPath((scratch() / "user").string() + "/");
        return true;
    }();
    (void)set;
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
}

} // namespace

// The pack list (first part) naming packs, whose definition "xml/maps/fz/mappack.xml" is
// the second part; every pack's maps and progress are read.
bool runPackList(std::string_view input)
{
    useDataFolder();
    const auto cut = parts(input, 2);
    const std::filesystem::path folder = scratch() / "packs";
    writeFile(folder / "xml/maps/mappacks.xml", cut[0]);
    writeFile(folder / "xml/maps/fz/mappack.xml", cut[1]);
    std::filesystem::current_path(folder);
    try {
        MappackManager packs("xml/maps/mappacks.xml");
        for (Mappack* pack : packs.packs) {
            pack->loadMaps(false, false);
            pack->percentComplete();
        }
        packs.averagePercent();
        return !packs.packs.empty();
    } catch (const std::runtime_error&) {
        // "Couldn't load ...": the list's own answer.
        return false;
    }
}

// One per-user file, chosen by the first byte, holds the rest; then everything the game
// reads of the player at start-up is read, with the shipped data. A per-user file that
// does not parse is kept aside as "<file>.bad"; the download list is refused with
// "Couldn't load ...".
bool runUserFile(std::string_view input)
{
    if (input.empty()) {
        return false;
    }
    useDataFolder();
    static const std::array<std::string, 6> files{
        progression::userFilePath("persistence.xml"),
        progression::userFilePath("trophies.xml"),
        progression::userFilePath("achievements.xml"),
        progression::userFilePath("maps/LP1/mappack.xml"),
        progression::userFilePath("maps/LP1/0001.xml"),
        vexl::getConfigPath() + "/xml/maps/mappacks_download.xml",
    };
    const std::string& chosen = files[static_cast<unsigned char>(input[0]) % files.size()];
    std::filesystem::remove_all(scratch() / "user");
    writeFile(chosen, input.substr(1));
    bool listRead = false;
    try {
        Statistics statistics;
        for (Mappack* pack : statistics.mappacks.packs) {
            pack->loadMaps(false, false);
        }
        statistics.totalPercent();
        try {
            statistics.downloadedPacks();
            listRead = true;
        } catch (const std::runtime_error&) {
            // A download list that is missing or does not parse.
        }
    } catch (const std::runtime_error&) {
        // The readers' own refusals, such as a pack whose progress counts more than 100%.
        return false;
    }
    return !std::filesystem::exists(chosen + ".bad") && (listRead || chosen != files.back());
}

// A creature kind file.
bool runKind(std::string_view input)
{
    std::filesystem::current_path(scratch());
    writeFile(scratch() / "xml/quenviks/fuzz.xml", input);
    try {
        QuenvikType kind("quenviks/fuzz.xml");
    } catch (const std::runtime_error&) {
        // A kind file that does not load is refused with its message.
        return false;
    }
    return true;
}

// The configuration file, read from the data folder as every start reads it. A file that
// does not parse leaves the defaults, so only one that sets a switch shows it was read.
bool runConfig(std::string_view input)
{
    useDataFolder();
    writeFile(scratch() / "config/xml/persistence/config.xml", input);
    std::filesystem::current_path(scratch() / "config");
    // Never destroyed: the game saves its configuration once, at shut-down.
    static Config* config = new Config;
    config->load();
    return config->bgm_muted || config->sfx_muted || !config->vibration_enabled || config->bgm_volume != 100 ||
           config->inputMethod() != 4;
}

// The eggs file, read from the data folder. As with the configuration, only a file that
// marks an egg found shows it was read.
bool runEggs(std::string_view input)
{
    useDataFolder();
    writeFile(scratch() / "eggs/xml/persistence/eggs.xml", input);
    std::filesystem::current_path(scratch() / "eggs");
    const EggList eggs;
    return eggs.countFound() > 0;
}


// The trophy definitions (first part) with the player's found flags (second part), read as
// the game reads them at start-up, then counted, looked up and saved.
bool runTrophies(std::string_view input)
{
    useDataFolder();
    const auto cut = parts(input, 2);
    const std::filesystem::path folder = scratch() / "trophies";
    writeFile(folder / "xml/entities/trophies.xml", cut[0]);
    std::filesystem::remove_all(scratch() / "user");
    writeFile(progression::userFilePath("trophies.xml"), cut[1]);
    std::filesystem::current_path(folder);
    const TrophyList trophies;
    for (const auto& trophy : trophies.trophies) {
        trophies.find(trophy->name);
    }
    trophies.countFound();
    trophies.percentFound();
    trophies.save();
    return trophies.size() > 0;
}

} // namespace zr_fuzz
