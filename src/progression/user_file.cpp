#include "progression/user_file.h"

#include "zr_util/replacing_write.h"
#include "zr_log/zr_log.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>
#include <vexl/platform.h>

#include <pugixml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>
#include <sstream>

namespace progression {

std::string userFilePath(const std::string& relative) {
    // The configuration folder ends with '/': joined as they are the parts
    // would show a doubled one in every message naming a file.
    return std::filesystem::path(vexl::getConfigPath() + "/xml/persistence/" + relative).lexically_normal().string();
}

namespace {

// Files whose last write failed, with the text they were to hold. Each is
// written again at the next write that succeeds and at the end of the game,
// and read in place of the older file meanwhile, so nothing the game saved is
// lost once the folder takes writes again.
std::map<std::string, std::string> unsaved;
// Failures not told to the player yet, in order: the file (or folder) with the
// system's reason. All of them go into one message.
std::vector<std::pair<std::string, std::string>> untold;
// Set once the player has been told of a run of failures, cleared when every
// file has been written: one message for each run, not one for each write.
bool failureTold = false;

void noteFailure(const std::string& path, const std::string& reason) {
    ZR_LOG(3, "ZR_GAME", "Couldn't save to %s.\n%s", path.c_str(), reason.c_str());
    if (failureTold) {
        return;
    }
    const auto same = std::find_if(untold.begin(), untold.end(), [&path](const auto& f) { return f.first == path; });
    if (same == untold.end()) {
        untold.emplace_back(path, reason);
    } else {
        same->second = reason;
    }
}

std::string failureText() {
    std::string text;
    for (const auto& [path, reason] : untold) {
        text += "Couldn't save to " + path + ": " + reason + "\n";
    }
    return text;
}

// The replacing write into a folder made first when missing.
bool writeWithFolder(const std::string& path, const std::string& text, std::string& error) {
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    if (made) {
        error = made.message();
        return false;
    }
    return ::writeFileReplacing(path, text, error);
}

// The text a per-user file holds for the game: a write still owed, else the file.
bool currentText(const std::string& path, std::string& text) {
    if (const auto owed = unsaved.find(path); owed != unsaved.end()) {
        text = owed->second;
        return true;
    }
    return readWholeFile(path, text);
}

// A regular file that is there but cannot be read or parsed moves aside.
void keepDamaged(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    std::filesystem::rename(path, path + ".bad", error);
    if (error) {
        ZR_LOG(3, "ZR_GAME", "Couldn't keep the unreadable %s as %s.bad: %s", path.c_str(), path.c_str(),
               error.message().c_str());
    } else {
        ZR_LOG(3, "ZR_GAME", "%s could not be read; kept as %s.bad.", path.c_str(), path.c_str());
    }
}

} // namespace

bool fileHolds(const std::string& path, const std::string& text) {
    if (std::string held; readWholeFile(path, held) && held == text) {
        unsaved.erase(path);
        return true;
    }
    return false;
}

bool writeFileReplacing(const std::string& path, const std::string& text) {
    std::string error;
    if (!writeWithFolder(path, text, error)) {
        unsaved[path] = text;
        noteFailure(path, error);
        return false;
    }
    unsaved.erase(path);
    // There is room again: the writes owed go out now.
    for (auto owed = unsaved.begin(); owed != unsaved.end();) {
        owed = writeWithFolder(owed->first, owed->second, error) ? unsaved.erase(owed) : std::next(owed);
    }
    if (unsaved.empty()) {
        failureTold = false;
    }
    return true;
}

bool makeUserFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        noteFailure(folder, error.message());
        return false;
    }
    return true;
}

void tellSaveFailures() {
    if (untold.empty()) {
        return;
    }
    const std::string text = failureText();
    untold.clear();
    failureTold = true;
    vexl::errorNotice(text + "The game goes on and tries again at its next save and when it ends; "
                             "what was saved before is kept.");
}

void finishSaving() {
    std::string lost;
    for (auto owed = unsaved.begin(); owed != unsaved.end();) {
        std::string error;
        if (writeWithFolder(owed->first, owed->second, error)) {
            owed = unsaved.erase(owed);
        } else {
            lost += "Couldn't save to " + owed->first + ": " + error + "\n";
            ++owed;
        }
    }
    untold.clear();
    if (!lost.empty()) {
        // Standard error only: a message box now would hold the end of the game.
        std::cerr << "Error: " << lost << "What these files held before is kept." << std::endl;
    }
}

void forgetSaveFailure() {
    failureTold = false;
    unsaved.clear();
    untold.clear();
}

bool readWholeFile(const std::string& path, std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool parseUserDocument(const std::string& path, pugi::xml_document& document) {
    std::string text;
    return readWholeFile(path, text) && zr_xmlDepthAllowed(text, path) && document.load_buffer(text.data(), text.size());
}

bool loadUserDocument(const std::string& path, pugi::xml_document& document) {
    std::string text;
    if (currentText(path, text) && zr_xmlDepthAllowed(text, path) && document.load_buffer(text.data(), text.size())) {
        return true;
    }
    keepDamaged(path);
    return false;
}

bool loadUserDocument(const std::string& path, TiXmlDocument& document) {
    std::string text;
    if (currentText(path, text) && zr_xmlDepthAllowed(text, path)) {
        zr_parseTinyXml(document, text);
        if (!document.Error()) {
            return true;
        }
    }
    keepDamaged(path);
    return false;
}

void forEachNamedEntry(const TiXmlDocument& document, const char* root, const char* entry,
                       const std::function<void(const char* name, const TiXmlAttribute* first)>& read) {
    const TiXmlNode* top = document.FirstChild(root);
    if (!top) {
        return;
    }
    for (const TiXmlElement* e = top->FirstChildElement(entry); e; e = e->NextSiblingElement(entry)) {
        const TiXmlAttribute* first = e->FirstAttribute();
        if (first && std::strcmp(first->Name(), "name") == 0) {
            read(first->Value(), first);
        }
    }
}

std::string entriesText(const char* root, const char* entry, std::size_t count,
                        const std::function<void(std::size_t i, TiXmlElement& element)>& describe) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* top = new TiXmlElement(root);
    document.LinkEndChild(top);
    for (std::size_t i = 0; i < count; ++i) {
        auto* element = new TiXmlElement(entry);
        describe(i, *element);
        top->LinkEndChild(element);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

std::int32_t readDecimal(const char* text) {
    if (!text) {
        return 0;
    }
    // strtoll itself stops at the ends of its 64-bit range.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

bool isSafeRelativePath(const std::string& path) {
    bool safe = path.empty() || path.front() != '/';
    std::size_t start = 0;
    while (safe && start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        safe = path.compare(start, end - start, "..") != 0;
        start = end + 1;
    }
    if (!safe) {
        ZR_LOG(3, "ZR_GAME", "Refused the path %s: it leads outside its folder.", path.c_str());
    }
    return safe;
}

} // namespace progression
