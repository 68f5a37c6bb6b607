/*
 * Holds a level's description and the player's progress in it, and moves both between XML and
 * fields. load prefers the player's own file and falls back to the map shipped as an asset, then
 * lets loadProgressFlags override three flags. save writes one Map element to the player's file,
 * but only when its text would change. Both directions build the file name from path, so path must
 * be set first.
 */
#include "progression/map_data.h"

#include "progression/user_file.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>
#include <stdexcept>

MapData::MapData() {
    setDefaults();
}

MapData::MapData(const std::string& mapPath) {
    setDefaults();
    path = mapPath;
    load();
}

// Clears path too, so a caller assigns the path afterwards. author, description, seed and
// damagedMapOnly are left as they are.
void MapData::setDefaults() {
    name = "NoName";
    difficulty = 0;
    date = "9091999";
    version = 0;
    path.clear();
    points_needed = 10;
    visible = true;
    unlocked = false;
    completed = false;
    perfect = false;
    leader_saved = false;
    dogs_saved = false;
    bone_saved = false;
}

std::string MapData::progressFilePath() const {
    return progression::userFilePath(path);
}

void MapData::load() {
    pugi::xml_document document;
    bool parsed = static_cast<bool>(progression::loadUserDocument(progressFilePath(), document));
    // Reset on each load, so an earlier damaged map doesn't block later saves.
    damagedMapOnly = false;
    if (!parsed) {
        std::stringstream file = vexl::readAsset("xml/" + path);
        const std::string text = file.str();
        parsed = zr_xmlDepthAllowed(text, "xml/" + path) && document.load_buffer(text.data(), text.size());
        // True only when the asset could be read but not parsed; a missing asset leaves it false
        // and saving allowed.
        damagedMapOnly = !parsed && !file.fail();
    }
    if (parsed) {
        for (pugi::xml_node map : document.children("Map")) {
            for (pugi::xml_attribute a : map.attributes()) {
                const char* key = a.name();
                // Points at the matching progress flag, so the number is converted in one place;
                // null means the key belongs to the other fields or is unknown.
                bool* flag = nullptr;
                if (std::strcmp(key, "visible") == 0) {
                    flag = &visible;
                } else if (std::strcmp(key, "unlocked") == 0) {
                    flag = &unlocked;
                } else if (std::strcmp(key, "completed") == 0) {
                    flag = &completed;
                } else if (std::strcmp(key, "perfect") == 0) {
                    flag = &perfect;
                } else if (std::strcmp(key, "leader_saved") == 0) {
                    flag = &leader_saved;
                } else if (std::strcmp(key, "dogs_saved") == 0) {
                    flag = &dogs_saved;
                } else if (std::strcmp(key, "bone_saved") == 0) {
                    flag = &bone_saved;
                }
                if (flag) {
                    *flag = a.as_int() != 0;
                } else if (std::strcmp(key, "name") == 0) {
                    name = a.value();
                } else if (std::strcmp(key, "date") == 0) {
                    date = a.value();
                } else if (std::strcmp(key, "author") == 0) {
                    author = a.value();
                } else if (std::strcmp(key, "description") == 0) {
                    description = a.value();
                } else if (std::strcmp(key, "difficulty") == 0) {
                    // Keeps the value within 0 to 10 by wrapping, not clamping: 10 stays 10, 11
                    // becomes 0 and 14 becomes 3.
                    difficulty = a.as_uint() % 11;
                } else if (std::strcmp(key, "points_needed") == 0) {
                    points_needed = a.as_int();
                } else if (std::strcmp(key, "version") == 0) {
                    version = a.as_uint();
                } else if (std::strcmp(key, "seed") == 0) {
                    // Passing through an int normalises the text: "007" is kept as "7".
                    seed = std::to_string(a.as_int());
                }
            }
        }
    }
    // Runs last so that its flags win over those read above.
    loadProgressFlags();
}

void MapData::loadProgressFlags() {
    pugi::xml_document document;
    if (!progression::loadUserDocument(progressFilePath(), document)) {
        return;
    }
    // Reads records under a MapData root element; save writes Map, so a file it wrote changes
    // nothing here.
    for (pugi::xml_node old : document.children("MapData")) {
        for (pugi::xml_attribute a : old.attributes()) {
            if (std::strcmp(a.name(), "completed") == 0) {
                completed = a.as_int() != 0;
            } else if (std::strcmp(a.name(), "visible") == 0) {
                visible = a.as_int() != 0;
            } else if (std::strcmp(a.name(), "unlocked") == 0) {
                unlocked = a.as_int() != 0;
            }
        }
    }
}

void MapData::save() {
    // Saving now would write values that did not come from the map to the player's file, which
    // load would then prefer to the damaged map.
    if (damagedMapOnly) {
        return;
    }
    pugi::xml_document document;
    pugi::xml_node map = document.append_child("Map");
    // The text is compared as a whole below, so the attribute order matters: another order would
    // cause existing files to be rewritten.
    map.append_attribute("completed") = completed ? "1" : "0";
    map.append_attribute("perfect") = perfect ? "1" : "0";
    map.append_attribute("leader_saved") = leader_saved ? "1" : "0";
    map.append_attribute("dogs_saved") = dogs_saved ? "1" : "0";
    map.append_attribute("bone_saved") = bone_saved ? "1" : "0";
    map.append_attribute("visible") = visible ? "1" : "0";
    map.append_attribute("unlocked") = unlocked ? "1" : "0";
    map.append_attribute("name") = name.c_str();
    map.append_attribute("version") = std::to_string(version).c_str();
    map.append_attribute("difficulty") = std::to_string(difficulty).c_str();
    map.append_attribute("author") = author.c_str();
    map.append_attribute("date") = date.c_str();
    map.append_attribute("description") = description.c_str();
    map.append_attribute("seed") = seed.c_str();
    map.append_attribute("points_needed") = std::to_string(points_needed).c_str();

    const std::string file = progressFilePath();
    std::ostringstream text;
    document.save(text, "\t");
    // The pack list saves every record its selection margin opens each time it
    // is shown; a file that already holds the record needs no write, and the
    // flushed write of each such record made a long pack list take hours.
    if (progression::fileHolds(file, text.str())) {
        return;
    }
    // A failed write has been noted for the player, and the record is written
    // again once the folder takes writes.
    if (!progression::writeFileReplacing(file, text.str())) {
        return;
    }
    // Reads the file back after a write that reported success; an unreadable result throws, unlike
    // a failed write, which just returns.
    pugi::xml_document check;
    if (!progression::parseUserDocument(file, check)) {
        throw std::runtime_error("Couldn't load " + file);
    }
}
