/*
 * Keeps groups of named text values in memory, each read from an XML file whose root element
 * "Persistence" holds one child element per key. loadGroup fills the table, the getters convert
 * the stored text at each call, persistGroup writes a group out and freeGroup drops it. A group
 * has to be loaded before its values are asked for; loadValue covers a missing value with the
 * caller's default.
 */
#include "zr/zr_persistence.h"

#include "zr/zr_number_text.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"

#include <vexl/assets.h>

#include <pugixml.hpp>

namespace {

const std::string folder = "zr_persistence/";

bool parseFile(const std::string& path, pugi::xml_document& document) {
    // A file that cannot be read gives empty text, which does not parse.
    const std::string text = vexl::readAsset(path).str();
    // load_string discards what the document held before, so loadGroup can try a second file with
    // the same document.
    return static_cast<bool>(document.load_string(text.c_str()));
}

} // namespace

zr_Persistence::zr_Persistence() {
    const std::string group = "zr_persistence";
    loadGroup(group);
    loadValue(group, "path", platform); // read and discarded
    freeGroup(group);
}

bool zr_Persistence::loadGroup(const std::string& group) {
    // A group in memory counts as loaded and its file is not opened again; to reread it, free the
    // group first.
    if (values.count(group) != 0) {
        return true;
    }
    const std::string sharedPath = folder + group + ".xml";
    pugi::xml_document document;
    // The platform's file comes first and the shared one is read only when that does not parse;
    // the two are not merged.
    if (!parseFile(folder + platform + "/" + group + ".xml", document) && !parseFile(sharedPath, document)) {
        ZR_ASSERT("ZR_PERSISTENCE", false, "Could not load");
        return false;
    }
    const pugi::xml_node root = document.child("Persistence");
    if (!root) {
        ZR_LOG(4, "ZR_SAVE", "No Root Element found in ''%s'", sharedPath.c_str());
        return false;
    }
    for (const pugi::xml_node entry : root.children()) {
        if (entry.type() != pugi::node_element) {
            continue;
        }
        // The group's entry is made with its first element, so a root without elements returns
        // true yet leaves no group.
        auto& groupValues = values[group];
        groupValues.emplace(entry.name(), entry.text().get()); // the first of duplicate keys counts
    }
    ZR_LOG(6, "ZR_PERSISTENCE", "Loaded '%s'", sharedPath.c_str());
    return true;
}

void zr_Persistence::freeGroup(const std::string& groupName) {
    values.erase(groupName);
    ZR_ASSERT("ZR_PERSISTENCE", values.count(groupName) == 0, "Failed to free group");
}

bool zr_Persistence::hasValue(const std::string& group, const std::string& key) const {
    const auto found = values.find(group);
    return found != values.end() && found->second.count(key) != 0;
}

// operator[] enters a missing group or key with empty text, and hasValue is true for it
// afterwards; loadValue asks hasValue first and so adds nothing.
std::string zr_Persistence::getString(const std::string& group, const std::string& key) {
    return values[group][key];
}

bool zr_Persistence::getBool(const std::string& group, const std::string& key) {
    return zr_NumberText::readInt(values[group][key]) != 0;
}

std::int32_t zr_Persistence::getInt(const std::string& group, const std::string& key) {
    return zr_NumberText::readInt(values[group][key]);
}

std::uint32_t zr_Persistence::getUint(const std::string& group, const std::string& key) {
    return zr_NumberText::readUint(values[group][key]);
}

double zr_Persistence::getDouble(const std::string& group, const std::string& key) {
    return zr_NumberText::readDouble(values[group][key]);
}

bool zr_Persistence::checkedLookup(const std::string& group, const std::string& key) const {
    const auto found = values.find(group);
    if (found == values.end()) {
        ZR_ASSERT("PERSISTENCE", false, "Could not load from group %s", group.c_str());
        return false;
    }
    if (found->second.count(key) == 0) {
        ZR_ASSERT("PERSISTENCE", false, "Could not load value %s from group %s", key.c_str(), group.c_str());
        return false;
    }
    return true;
}

// A missing group or key gives defaultValue without a report. The getter is picked at compile time
// from T, and a type not named in the chain ends at getString.
template <class T>
T zr_Persistence::loadValue(const std::string& group, const std::string& key, const T& defaultValue) {
    if (!hasValue(group, key)) {
        return defaultValue;
    }
    if (!checkedLookup(group, key)) {
        return T{};
    }
    if constexpr (std::is_same_v<T, bool>) {
        return getBool(group, key);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return getInt(group, key);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return getUint(group, key);
    } else if constexpr (std::is_same_v<T, double>) {
        return getDouble(group, key);
    } else {
        return getString(group, key);
    }
}

// The template's body is in this file, so other files can link just these five types; a further
// one needs a line here.
template bool zr_Persistence::loadValue(const std::string&, const std::string&, const bool&);
template std::int32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::int32_t&);
template std::uint32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::uint32_t&);
template double zr_Persistence::loadValue(const std::string&, const std::string&, const double&);
template std::string zr_Persistence::loadValue(const std::string&, const std::string&, const std::string&);

bool zr_Persistence::persistGroup(const std::string& group) {
    const auto found = values.find(group);
    if (found == values.end()) {
        ZR_ASSERT("ZR_PERSISTENCE", false, "Could not persist group %s", group.c_str());
        return false;
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Persistence");
    // Each key becomes an element name: key "lives" with text "3" gives an element lives
    // containing 3, the form loadGroup reads.
    for (const auto& [key, value] : found->second) {
        root.append_child(key.c_str()).text().set(value.c_str());
    }
    return document.save_file((folder + group + ".xml").c_str(), "\t");
}
