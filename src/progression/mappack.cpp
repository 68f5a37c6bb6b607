/*
 * Joins a pack's shipped definition, the player's saved flags and the records of its maps.
 * Construction reads the definition and then lets the progress file override its flags, but the
 * maps themselves stay unread until loadMaps picks them out of the built-in list. Both completion
 * counters are filled while the records are added, so percentComplete gives 0 before that. List
 * order matters throughout: the selection margin and unlockNextMap both open maps from the front.
 * The pack owns its map records, and a reload or its destruction ends them.
 */
#include "progression/mappack.h"

#include "game/game.h"
#include "progression/map_data.h"
#include "progression/user_file.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

// The maps the game ships, grouped by pack folder. A pack takes every entry that
// begins with its folder; the "mappack.xml" entries are never maps.
const char* const Mappack::builtInMapList =
    "maps/LP1/0001.xml;"
    "maps/LP1/008_Level20.xml;"
    "maps/LP1/010_blast.xml;"
    "maps/LP1/010_fat_speedy.xml;"
    "maps/LP1/035_Level13.xml;"
    "maps/LP1/040_WauWall.xml;"
    "maps/LP1/mappack.xml;"
    "maps/LP2/013_bombcar.xml;"
    "maps/LP2/020_MapRunner.xml;"
    "maps/LP2/039_Level23.xml;"
    "maps/LP2/060_opendoor.xml;"
    "maps/LP2/070_Level5.xml;"
    "maps/LP2/mappack.xml;"
    "maps/LP3/030_1.xml;"
    "maps/LP3/050_freewheely.xml;"
    "maps/LP3/080_Level4.xml;"
    "maps/LP3/080_thetwoleaders.xml;"
    "maps/LP3/090_Level03.xml;"
    "maps/LP3/mappack.xml;"
    "maps/ball/038_no mans sky.xml;"
    "maps/ball/040_movingball.xml;"
    "maps/ball/044_Level05.xml;"
    "maps/ball/mappack.xml;"
    "maps/big/090_fatty.xml;"
    "maps/big/mappack.xml;"
    "maps/bombrun/0001P.xml;"
    "maps/bombrun/0004P.xml;"
    "maps/bombrun/050_movingwall.xml;"
    "maps/bombrun/mappack.xml;"
    "maps/bone/010_secondv2.xml;"
    "maps/bone/040_power dog.xml;"
    "maps/bone/070_quenvik2.xml;"
    "maps/bone/mappack.xml;"
    "maps/evil/040_Level15.xml;"
    "maps/evil/060_hell rider.xml;"
    "maps/evil/060_killallevel.xml;"
    "maps/evil/080_MyEvilLive.xml;"
    "maps/evil/jumptohell.xml;"
    "maps/evil/mappack.xml;"
    "maps/gohst/070_ghostr.xml;"
    "maps/gohst/100_gohstme.xml;"
    "maps/inverted/010_inverted_j.xml;"
    "maps/inverted/015_inverted.xml;"
    "maps/inverted/020_Level40.xml;"
    "maps/inverted/030_Level08.xml;"
    "maps/inverted/090_inverted friend.xml;"
    "maps/inverted/mappack.xml;"
    "maps/jumper/0005P.xml;"
    "maps/jumper/011_jumper.xml;"
    "maps/jumper/030_Level06.xml;"
    "maps/jumper/060_killable_spikes.xml;"
    "maps/jumper/070_invjump.xml;"
    "maps/jumper/080_3jumps.xml;"
    "maps/jumper/mappack.xml;"
    "maps/m\xc3\xbc""ll/0002.xml;"
    "maps/m\xc3\xbc""ll/017_herz.xml;"
    "maps/m\xc3\xbc""ll/021_Level7.xml;"
    "maps/m\xc3\xbc""ll/029_FirePortal.xml;"
    "maps/m\xc3\xbc""ll/1.xml;"
    "maps/normal/010_Level01.xml;"
    "maps/normal/020_Level02.xml;"
    "maps/normal/060_spikes.xml;"
    "maps/normal/070_Dontkey.xml;"
    "maps/normal/080_Level3.xml;"
    "maps/normal/mappack.xml;"
    "maps/small/027_grow big.xml;"
    "maps/small/048_smallman.xml;"
    "maps/small/drive on box.xml;"
    "maps/small/mappack.xml;"
    "maps/small/minimouse.xml;"
    "maps/small/pellidor1.xml;"
    "maps/todo/0000P.xml;"
    "maps/todo/0003.xml;"
    "maps/todo/0003P_Bomb.xml;"
    "maps/todo/020_blast3.xml;"
    "maps/todo/042_Level22.xml;"
    "maps/todo/050_killable_spikes2.xml;"
    "maps/todo/050_quenvik1.xml;"
    "maps/todo/050_wauwau.xml;"
    "maps/todo/051_Matrix.xml;"
    "maps/todo/060_blast2.xml;"
    "maps/todo/080_053.xml;"
    "maps/todo/090_fattyinthehole.xml;"
    "maps/todo/Level04.xml;"
    "maps/todo/Level6.xml;"
    "maps/todo/fat_speedy.xml;"
    "maps/todo/firedoor.xml;"
    "maps/todo/intro1.xml;"
    "maps/todo/intro2.xml;"
    "maps/todo/mappack.xml;"
    "maps/todo/x5.xml;"
    "maps/todo/x6.xml;"
    "maps/wheelie/020_Level07.xml;"
    "maps/wheelie/030_speedy.xml;"
    "maps/wheelie/Y040_tolvaran.xml;"
    "maps/wheelie/Z070_Level10.xml;"
    "maps/wheelie/mappack.xml";

// Both hooks do nothing without a running game, so packs can be loaded on their own. They may be
// replaced or emptied, and loadMaps tests each one before the call because calling an empty
// std::function throws.
std::function<void(const std::string&)> Mappack::setLoadingText = [](const std::string& text) {
    if (Game::exists()) {
        Game::instance().setLoadingText(text);
    }
};
std::function<void()> Mappack::resetStepClock = [] {
    if (Game::exists()) {
        Game::instance().resetStepClock();
    }
};

Mappack::Mappack() {
    setDefaults();
}

Mappack::Mappack(const std::string& packPath) {
    // The defaults must come before the path is stored, since setDefaults puts "./" into path.
    setDefaults();
    path = packPath;
    // The definition always comes from the data folder: the per-user file at the
    // neighbouring place holds only progress, and letting it stand in for the
    // definition would drop the selection margin and the header from then on.
    const std::string text = vexl::readAsset("xml/" + path + "mappack.xml").str();
    pugi::xml_document document;
    // The nesting depth is checked before the parser sees the text. On failure the pack stays
    // usable, with its path, the default header and a margin of 0; its progress is then first read
    // by loadMaps.
    if (!zr_xmlDepthAllowed(text, "xml/" + path + "mappack.xml") || !document.load_buffer(text.data(), text.size())) {
        return;
    }
    pugi::xml_node definition = document.child("Mappack");
    if (!definition) {
        return;
    }
    for (pugi::xml_attribute a : definition.attributes()) {
        const char* key = a.name();
        if (std::strcmp(key, "visible") == 0) {
            visible = a.as_int() != 0;
        } else if (std::strcmp(key, "unlocked") == 0) {
            unlocked = a.as_int() != 0;
        } else if (std::strcmp(key, "completed") == 0) {
            completed = a.as_int() != 0;
        } else if (std::strcmp(key, "name") == 0) {
            name = a.value();
        } else if (std::strcmp(key, "difficulty") == 0) {
            // Keeps the difficulty within 0 to 10 by wrapping, not by capping: 10 stays 10, 11
            // becomes 0 and 25 becomes 3.
            difficulty = a.as_uint() % 11;
        } else if (std::strcmp(key, "date") == 0) {
            date = a.as_int();
        } else if (std::strcmp(key, "version") == 0) {
            version = a.as_int();
        } else if (std::strcmp(key, "selection_margin") == 0) {
            // May be negative, which loadProgress takes as "open every unfinished map".
            selection_margin = a.as_int();
        } else if (std::strcmp(key, "bgm") == 0 && *a.value() != '\0') {
            bgm = a.value();
        }
    }
    // Comes after the definition so that the player's flags and name win over the shipped ones. No
    // maps are loaded yet, so the margin loop in there has nothing to open at this point.
    loadProgress();
}

Mappack::~Mappack() {
    deleteMaps();
}

// Pointers handed out earlier through loadMaps dangle after this. The counters are left as they
// are, so a caller that fills the list again has to zero them first, as the reload does.
void Mappack::deleteMaps() {
    for (MapData* map : maps) {
        delete map;
    }
    maps.clear();
}

// Resets the header, the flags and the counters, but leaves the map records in place.
void Mappack::setDefaults() {
    name = "NoName";
    author.clear();
    description.clear();
    difficulty = 0;
    bgm = "sfx/bgm/game1.ogg";
    date = 9091999;
    version = 0;
    path = "./";
    unlocked = false;
    selection_margin = 0;
    visible = true;
    totalMaps = 0;
    finishedMaps = 0;
    completed = false;
}

std::string Mappack::progressFilePath() const {
    return progression::userFilePath(path + "/mappack.xml");
}

std::vector<MapData*>& Mappack::loadMaps(bool showLoading, bool reload) {
    if (reload) {
        deleteMaps();
        totalMaps = 0;
        // Without zeroing both counters addMap would add the same maps on top of the old sums.
        finishedMaps = 0;
    } else if (!maps.empty()) {
        // A filled list is returned as it stands: nothing is read again, and neither the margin
        // nor the hooks run.
        return maps;
    }
    if (showLoading && setLoadingText) {
        setLoadingText("Loading...");
    }
    if (path.size() > 1 && path.compare(0, 2, "./") == 0) {
        // Turns the default "./" into an empty prefix, which matches every entry, so a pack
        // without a folder takes all the built-in maps.
        path.erase(0, 2);
    }
    std::string_view list(builtInMapList);
    while (!list.empty()) {
        // The last entry has no ';' after it, so find gives npos and the minimum makes the rest of
        // the list the entry.
        const std::size_t end = std::min(list.find(';'), list.size());
        const std::string_view entry = list.substr(0, end);
        // The prefix is compared as plain text, so the closing '/' of path counts: "maps/b" would
        // take the maps of ball, big, bombrun and bone together, while "maps/LP1/" takes just its
        // six.
        if (entry.substr(0, path.size()) == path && entry.find("mappack.xml") == std::string_view::npos) {
            addMap(std::string(entry));
        }
        // Skips the entry and its ';'. The limit matters at the last entry, where end + 1 lies
        // past the end and remove_prefix must not go beyond the size.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    // Runs a second time here because only now are there records for the selection margin to open.
    loadProgress();
    if (resetStepClock) {
        // Comes last, after all the reading and saving of this load.
        resetStepClock();
    }
    return maps;
}

// Appends one record and counts it. The counters reflect the flags at the time of loading; a map
// finished later changes the percentage only after a reload. An empty path adds and counts
// nothing.
void Mappack::addMap(const std::string& mapPath) {
    if (mapPath.empty()) {
        return;
    }
    auto* map = new MapData;
    map->path = mapPath;
    // The path has to be set before this call, because load finds its files through it.
    map->load();
    // Perfect is tested first so that a map with both flags counts once, as a whole. Halves are
    // exact in a float, so the sum can be compared with totalMaps without rounding error.
    if (map->perfect) {
        finishedMaps += 1.0f;
    } else if (map->completed) {
        finishedMaps += 0.5f;
    }
    ++totalMaps;
    maps.push_back(map);
}

// Attributes that are absent keep their present values, so this can run repeatedly over a loaded
// definition. A missing or unreadable file still lets the margin do its work.
void Mappack::loadProgress() {
    pugi::xml_document document;
    if (progression::loadUserDocument(progressFilePath(), document)) {
        for (pugi::xml_node progress : document.children("Mappack")) {
            for (pugi::xml_attribute a : progress.attributes()) {
                const char* key = a.name();
                if (std::strcmp(key, "completed") == 0) {
                    completed = a.as_int() != 0;
                } else if (std::strcmp(key, "visible") == 0) {
                    visible = a.as_int() != 0;
                } else if (std::strcmp(key, "unlocked") == 0) {
                    unlocked = a.as_int() != 0;
                } else if (std::strcmp(key, "name") == 0) {
                    name = a.value();
                } else if (std::strcmp(key, "author") == 0) {
                    author = a.value();
                } else if (std::strcmp(key, "discription") == 0) {
                    description = a.value();
                }
            }
        }
    }
    // A negative margin counts no maps down: it opens every unfinished one.
    std::int32_t left = selection_margin;
    // Finished maps are passed over without using up the margin. With a margin of 2 and only the
    // first of four maps completed, the second and third are opened. An unfinished map that is
    // already open uses up one step too.
    for (std::size_t i = 0; i < maps.size() && left != 0; ++i) {
        MapData* map = maps[i];
        if (!map->completed) {
            if (left > 0) {
                --left;
            }
            map->visible = true;
            map->unlocked = true;
            // Written on each pass, even if the map was open before. MapData::save can throw,
            // which ends the loop with the later maps untouched.
            map->save();
        }
    }
}

// Replaces the whole progress file. Of what is written, loadProgress takes back the three flags
// and the name; the counters are rebuilt from the map records and bgm comes from the definition.
void Mappack::save() {
    pugi::xml_document document;
    pugi::xml_node pack = document.append_child("Mappack");
    pack.append_attribute("completed") = completed ? "1" : "0";
    pack.append_attribute("visible") = visible ? "1" : "0";
    pack.append_attribute("unlocked") = unlocked ? "1" : "0";
    pack.append_attribute("totalMaps") = std::to_string(totalMaps).c_str();
    pack.append_attribute("name") = name.c_str();
    char finished[32];
    // Drops needless zeros: 2.5 is written as "2.5" and 3 as "3".
    std::snprintf(finished, sizeof finished, "%g", static_cast<double>(finishedMaps));
    pack.append_attribute("finishedMaps") = finished;
    pack.append_attribute("bgm") = bgm.c_str();

    std::ostringstream text;
    document.save(text, "\t");
    progression::writeFileReplacing(progressFilePath(), text.str());
}

// One perfect, one completed and one open map give 1.5 * 100 / 3 = 50. The fraction is cut off, so
// one perfect map of three gives 33, and 100 is reached only when every map is perfect.
std::int32_t Mappack::percentComplete() const {
    if (finishedMaps == 0) {
        // Also covers a pack without loaded maps, where the division below would have a zero
        // divisor.
        return 0;
    }
    if (finishedMaps > static_cast<float>(totalMaps)) {
        throw std::runtime_error("Mappack with more than 100% ");
    }
    const double percent = static_cast<double>(finishedMaps) * 100.0 / totalMaps;
    if (percent < 0 || percent > 100) {
        throw std::runtime_error("Mappack with more than 100% or less than 0%");
    }
    return static_cast<std::int32_t>(percent);
}

// Works on the loaded records only, so loadMaps has to come first; with no maps, or none locked,
// nothing happens.
void Mappack::unlockNextMap() {
    for (MapData* map : maps) {
        if (!map->unlocked) {
            map->visible = true;
            map->unlocked = true;
            // The flags must be set before the save, which writes the record and then reads it
            // back.
            map->save();
            return;
        }
    }
}
