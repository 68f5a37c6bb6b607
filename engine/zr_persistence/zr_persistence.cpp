/*
 * Keeps groups of settings in memory as text, keyed by group and then by key. loadGroup fills a
 * group from XML, the getters convert the text anew at each read, persistGroup writes the group
 * back and freeGroup forgets it. loadValue is the tolerant way in: it gives a default for what is
 * absent and can hold a number within a range. The plain getters instead add an empty entry for a
 * missing key, which later counts as present and is written by persistGroup. Load a group before
 * reading it, or only defaults come back.
 */
#include "zr_persistence/zr_persistence.h"

#include "zr_util/replacing_write.h"
#include "zr_property/zr_number_text.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <pugixml.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

const std::string folder = "zr_persistence/";

// The names the XML reader takes back as element names: a letter, '_', ':'
// or any byte of a multi-byte character first, then also digits, '-' and '.'.
bool isElementName(const std::string& key) {
    // The bytes are taken as unsigned, since a plain char may be negative and would then fail the
    // test against 0x80. "max_particles" passes; "2nd" and the empty key do not.
    const auto startChar = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    };
    const auto nameChar = [&](unsigned char c) {
        return startChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    return !key.empty() && startChar(static_cast<unsigned char>(key.front())) &&
           std::all_of(key.begin(), key.end(), [&](char c) { return nameChar(static_cast<unsigned char>(c)); });
}

bool parseFile(const std::string& path, pugi::xml_document& document) {
    // A file that cannot be read gives empty text, which does not parse.
    const std::string text = vexl::readAsset(path).str();
    // The depth check comes first and stops the evaluation, so text nested too deeply does not
    // reach the parser.
    return zr_xmlDepthAllowed(text, path) && document.load_string(text.c_str());
}

template <class T>
std::string numberText(T value) {
    std::ostringstream text;
    // The classic locale keeps the number free of thousands separators and gives it a decimal
    // point, whatever the program's locale: 5000 stays "5000". Doubles show six significant
    // digits.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// At most 80 characters of a text from the file, so that a huge value cannot flood the
// terminal: a longer one keeps its first 77 bytes, never cutting a UTF-8 character, and "...".
std::string echoed(const std::string& text) {
    constexpr std::size_t limit = 80;
    if (text.size() <= limit) {
        return text;
    }
    std::size_t kept = limit - 3;
    // text[kept] is the first byte to be dropped. If it continues a character, the cut would split
    // that character, so the cut moves back to its first byte: with a two-byte character at 76 and
    // 77, kept goes from 77 to 76.
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    return text.substr(0, kept) + "...";
}

// The one line for a setting the program does not take as the file gives it.
void reportReplaced(const std::string& group, const std::string& key, const std::string& text,
                    const std::string& used) {
    std::cerr << "Settings group \"" << group << "\": \"" << echoed(key) << "\" is \"" << echoed(text)
              << "\", using " << used << '\n';
}

} // namespace

zr_Persistence::zr_Persistence() {
    const std::string group = "zr_persistence";
    loadGroup(group);
    loadValue(group, "path", platform); // read and discarded
    freeGroup(group);
}

bool zr_Persistence::loadGroup(const std::string& group) {
    // A group already in memory is not read again; freeGroup has to come first for a changed file
    // to be seen.
    if (values.count(group) != 0) {
        return true;
    }
    const std::string sharedPath = folder + group + ".xml";
    pugi::xml_document document;
    // The platform's file wins and the shared one is opened only when the first does not parse.
    // The two are not merged: a key found only in the shared file is absent when the platform's
    // file loads.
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
        // Comments and loose text between the elements are nodes too, and carry no setting.
        if (entry.type() != pugi::node_element) {
            continue;
        }
        // The group's entry is made at its first element. A file with an empty root thus returns
        // true but leaves no group behind, and the next loadGroup reads it again.
        auto& groupValues = values[group];
        groupValues.emplace(entry.name(), entry.text().get()); // the first of duplicate keys counts
    }
    ZR_LOG(6, "ZR_PERSISTENCE", "Loaded '%s'", sharedPath.c_str());
    return true;
}

void zr_Persistence::freeGroup(const std::string& groupName) {
    // Changes not yet written by persistGroup are lost here.
    values.erase(groupName);
    ZR_ASSERT("ZR_PERSISTENCE", values.count(groupName) == 0, "Failed to free group");
}

bool zr_Persistence::hasValue(const std::string& group, const std::string& key) const {
    const auto found = values.find(group);
    return found != values.end() && found->second.count(key) != 0;
}

std::string zr_Persistence::getString(const std::string& group, const std::string& key) {
    // Indexing creates the group and the key when they are missing, with empty text. Ask hasValue
    // first, or use loadValue, where an absent key has to stay absent.
    return values[group][key];
}

bool zr_Persistence::getBool(const std::string& group, const std::string& key) {
    // Flags are stored as numbers: "0" is false, and "1" or another nonzero number is true.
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
    // Uses find rather than indexing, so that the check does not itself create the entry it looks
    // for.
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

template <class T>
T zr_Persistence::loadValue(const std::string& group, const std::string& key, const T& defaultValue) {
    // An absent key is an ordinary case and gives the default without any message.
    if (!hasValue(group, key)) {
        return defaultValue;
    }
    if (!checkedLookup(group, key)) {
        return T{};
    }
    // The branch is chosen when the template is compiled. The last one returns text, so a further
    // type needs its own branch ahead of it.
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

template <class T>
T zr_Persistence::loadValue(const std::string& group, const std::string& key, const T& defaultValue,
                            const T& lowest, const T& highest) {
    // The default goes through the same limits as a value from the file. With a range of 0 to
    // 100000, a stored 250000 comes back as 100000 and is reported.
    const T value = loadValue(group, key, defaultValue);
    // Written so that a value that compares with nothing counts as too low.
    const T held = value > highest ? highest : (value >= lowest ? value : lowest);
    // NaN differs from everything, so it is reported as well, after being replaced by the lowest
    // value.
    if (held != value) {
        // The file's own text is quoted when there is one. A default outside the range has no
        // entry, and values.at would throw for it, so its number is printed instead.
        reportReplaced(group, key, hasValue(group, key) ? values.at(group).at(key) : numberText(value),
                       numberText(held));
    }
    return held;
}

// The template bodies are in this source file, so other files can link only to the types listed
// here; a new type needs its line. The versions with a range exist for the three number types
// only.
template bool zr_Persistence::loadValue(const std::string&, const std::string&, const bool&);
template std::int32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::int32_t&);
template std::uint32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::uint32_t&);
template double zr_Persistence::loadValue(const std::string&, const std::string&, const double&);
template std::string zr_Persistence::loadValue(const std::string&, const std::string&, const std::string&);
template std::int32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::int32_t&,
                                                const std::int32_t&, const std::int32_t&);
template std::uint32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::uint32_t&,
                                                 const std::uint32_t&, const std::uint32_t&);
template double zr_Persistence::loadValue(const std::string&, const std::string&, const double&, const double&,
                                          const double&);

// Writes the group to the shared path, wherever it was loaded from. False means either that no new
// file was put in place or that it was written without some of its keys; a skipped key does not
// hold back the others.
bool zr_Persistence::persistGroup(const std::string& group) {
    const auto found = values.find(group);
    if (found == values.end()) {
        ZR_ASSERT("ZR_PERSISTENCE", false, "Could not persist group %s", group.c_str());
        return false;
    }
    bool complete = true;
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Persistence");
    for (const auto& [key, value] : found->second) {
        // A key made by a read of any text may be no element name; written
        // anyway it would break the whole file.
        if (!isElementName(key)) {
            ZR_LOG(2, "ZR_PERSISTENCE", "Key '%s' of group %s is no element name; not written", key.c_str(),
                   group.c_str());
            complete = false;
            continue;
        }
        root.append_child(key.c_str()).text().set(value.c_str());
    }
    // Written beside the old file and moved over it, so that a failed write
    // leaves the old settings whole.
    const std::string path = folder + group + ".xml";
    std::ostringstream text;
    // The document is first built whole in memory, because writeFileReplacing takes the finished
    // text.
    document.save(text, "\t");
    std::string error;
    if (!writeFileReplacing(path, text.str(), error)) {
        ZR_LOG(2, "ZR_PERSISTENCE", "Could not write '%s': %s", path.c_str(), error.c_str());
        return false;
    }
    return complete;
}

std::int32_t zr_loadFps(zr_Persistence& settings, const std::string& group, std::int32_t lowest,
                        std::int32_t highest) {
    constexpr std::int32_t fallback = 60;
    const char* const key = "fps";
    // Zero and negative rates become 60 instead of the lowest rate, while positive ones are held
    // to the range. With limits of 30 and 120, 0 gives 60, 10 gives 30 and 500 gives 120. The 60
    // used here is not itself checked against the limits.
    if (settings.loadValue<std::int32_t>(group, key, fallback) <= 0) {
        // This point is reached only when the key exists, since an absent one would have given 60,
        // so getString adds no entry.
        reportReplaced(group, key, settings.getString(group, key), numberText(fallback));
        return fallback;
    }
    return settings.loadValue<std::int32_t>(group, key, fallback, lowest, highest);
}
