/*
 * Builds the strings that fill one row of the pack list or the map list, as key:value pairs joined
 * by semicolons. packEntry and mapEntry send the name through rmlText and then fillValue; the
 * other values contain no separators and go in as they are.
 */
#include "menu/list_entry.h"

#include "progression/map_data.h"
#include "progression/mappack.h"

std::string rmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string fillValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\' || c == ';' || c == ':') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string ratingMarkup(const MapData& record) {
    if (record.perfect) {
        return "<div id = 'perfect'>< / div>";
    }
    std::string markup = record.bone_saved ? "<div id = 'bone'>< / div>" : "<div id = 'nobone'>< / div>";
    markup += record.leader_saved ? "<div id = 'crown'>< / div>" : "<div id = 'nocrown'>< / div>";
    markup += record.dogs_saved ? "<div id = 'dogs'>< / div>" : "<div id = 'nodogs'>< / div>";
    return markup;
}

std::string packEntry(const Mappack& pack, std::int32_t index) {
    // The order of the two escapes matters: the name R&D: 1 becomes R&amp;D: 1 and then R&amp\;D\:
    // 1. Swapped, the semicolon that ends an entity would stay bare and split the value.
    return "percentage_finished:" + std::to_string(pack.percentComplete()) + " %" + ";name:" +
           fillValue(rmlText(pack.name)) + ";class:" + (pack.unlocked ? "a" : "em1_5 disabled") +
           ";mappack:" + std::to_string(index) + ";tween-time:" + std::to_string(index + 10);
}

std::string mapEntry(const MapData& record, std::int32_t index) {
    // A locked record gets the id "nix", so it does not match the "map" id that showMapList's
    // button component answers to.
    return "name:" + fillValue(rmlText(record.name)) + ";completed:" + ratingMarkup(record) +
           ";id:" + (record.unlocked ? "map" : "nix") + ";class:" + (record.unlocked ? "a" : "disabled") +
           ";map:" + std::to_string(index) + ";tween-time:" + std::to_string(index + 10);
}
