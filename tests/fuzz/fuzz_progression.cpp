#include "fuzz_targets.h"

#include "progression/mappack.h"
#include "progression/mappack_manager.h"
#include "progression/statistics.h"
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
void runPackList(std::string_view input)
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
    } catch (const std::runtime_error&) {
        // "Couldn't load ...": the list's own answer.
    }
}

// One per-user file, chosen by the first byte, holds the rest; then everything the game
// reads of the player at start-up is read, with the shipped data.
void runUserFile(std::string_view input)
{
    if (input.empty()) {
        return;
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
    try {
        Statistics statistics;
        for (Mappack* pack : statistics.mappacks.packs) {
            pack->loadMaps(false, false);
        }
        statistics.totalPercent();
        statistics.downloadedPacks();
    } catch (const std::runtime_error&) {
        // A download list that does not parse is refused with "Couldn't load ...".
    }
}

// A creature kind file.
void runKind(std::string_view input)
{
    std::filesystem::current_path(scratch());
    writeFile(scratch() / "xml/quenviks/fuzz.xml", input);
    try {
        QuenvikType kind("quenviks/fuzz.xml");
    } catch (const std::runtime_error&) {
        // A kind file that does not load is refused with its message.
    }
}

} // namespace zr_fuzz
