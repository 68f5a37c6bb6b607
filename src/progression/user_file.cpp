#include "progression/user_file.h"

#include "zr_util/replacing_write.h"
#include "zr_log/zr_log.h"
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
#include <limits>
#include <sstream>

namespace progression {

std::string userFilePath(const std::string& relative) {
    return vexl::getConfigPath() + "/xml/persistence/" + relative;
}

namespace {

// Set once the player has been told of a failed save, cleared by the next save
// that succeeds: one message for each run of failures, not one for each write.
bool failureTold = false;

void reportSaveFailure(const std::string& path, const std::string& reason) {
    ZR_LOG(3, "ZR_GAME", "Couldn't save to %s.\n%s", path.c_str(), reason.c_str());
    if (!failureTold) {
        failureTold = true;
        vexl::errorMessage("Couldn't save to " + path + ".\n" + reason +
                           "\nThe game goes on and tries again at its next save; what was saved before is kept.");
    }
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

bool writeFileReplacing(const std::string& path, const std::string& text) {
    std::string error;
    if (!::writeFileReplacing(path, text, error)) {
        reportSaveFailure(path, error);
        return false;
    }
    failureTold = false;
    return true;
}

bool makeUserFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        reportSaveFailure(folder, error.message());
        return false;
    }
    return true;
}

void forgetSaveFailure() { failureTold = false; }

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
    if (parseUserDocument(path, document)) {
        return true;
    }
    keepDamaged(path);
    return false;
}

bool loadUserDocument(const std::string& path, TiXmlDocument& document) {
    std::string text;
    if (readWholeFile(path, text) && zr_xmlDepthAllowed(text, path)) {
        document.Parse(text.c_str());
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
