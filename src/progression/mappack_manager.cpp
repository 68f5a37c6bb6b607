#include "progression/mappack_manager.h"

#include "progression/mappack.h"
#include "progression/user_file.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>
#include <vexl/loop.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

MappackManager::MappackManager() {
    load("xml/maps/mappacks.xml");
}

MappackManager::MappackManager(const std::string& path) {
    load(path);
}

MappackManager::~MappackManager() {
    for (Mappack* pack : packs) {
        delete pack;
    }
}

void MappackManager::load(const std::string& path) {
    listPath = path;
    // The shipped list lies in the data folder; a list in the per-user folder
    // comes with its absolute path, which the asset reader refuses.
    std::string text;
    if (!path.empty() && path.front() == '/') {
        progression::readWholeFile(path, text);
    } else {
        text = vexl::readAsset(path).str();
    }
    pugi::xml_document document;
    if (!zr_xmlDepthAllowed(text, path) || !document.load_buffer(text.data(), text.size())) {
        throw std::runtime_error("Couldn't load " + path);
    }
    for (pugi::xml_node entry : document.child("Mappacks").children("Mappack")) {
        for (pugi::xml_attribute a : entry.attributes()) {
            // Each pack reads its files: a list of a million entries takes minutes,
            // and a quit asked for meanwhile may not wait for them.
            if (vexl::quitPending()) {
                return;
            }
            if (std::strcmp(a.name(), "path") == 0 && progression::isSafeRelativePath(a.value())) {
                packs.push_back(new Mappack(a.value()));
            }
        }
    }
}

std::int32_t MappackManager::averagePercent() const {
    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (const Mappack* pack : packs) {
        if (pack->visible) {
            sum += pack->percentComplete();
            ++count;
        }
    }
    return count == 0 ? 0 : sum / count;
}

Mappack* MappackManager::packAfter(const Mappack* pack) const {
    const auto position = std::find(packs.begin(), packs.end(), pack);
    return position != packs.end() && std::next(position) != packs.end() ? *std::next(position) : nullptr;
}

void MappackManager::unlockNextPack() {
    for (Mappack* pack : packs) {
        if (!pack->unlocked) {
            pack->visible = true;
            pack->unlocked = true;
            pack->save();
            return;
        }
    }
}
