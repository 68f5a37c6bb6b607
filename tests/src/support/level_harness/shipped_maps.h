#pragma once

// The shipped maps and their recorded input scripts, for tests that play every map.
// Needs ZR_TEST_DATA_DIR and ZR_TEST_FIXTURE_DIR (test targets define both).

#include "progression/mappack.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Every map of the packs in the shipped pack list, as the game's built-in map list gives them
// ("maps/LP1/0001.xml"), in list order.
inline std::vector<std::string> shippedMaps() {
    pugi::xml_document packs;
    const std::string packList = std::string(ZR_TEST_DATA_DIR) + "/xml/maps/mappacks.xml";
    if (!packs.load_file(packList.c_str())) {
        return {};
    }
    std::vector<std::string> entries;
    std::istringstream list(Mappack::builtInMapList);
    for (std::string entry; std::getline(list, entry, ';');) {
        entries.push_back(entry);
    }
    std::vector<std::string> maps;
    for (const pugi::xml_node pack : packs.child("Mappacks").children("Mappack")) {
        const std::string folder = pack.attribute("path").as_string();
        for (const std::string& entry : entries) {
            if (entry.rfind(folder, 0) == 0 && std::filesystem::path(entry).filename() != "mappack.xml") {
                maps.push_back(entry);
            }
        }
    }
    return maps;
}

// "maps/LP1/0001.xml" -> "tests/fixtures/level_inputs/LP1/0001.txt"
inline std::filesystem::path inputScriptFor(const std::string& map) {
    const std::filesystem::path path(map);
    return std::filesystem::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / path.parent_path().filename() /
           (path.stem().string() + ".txt");
}

// "maps/LP1/0001.xml" -> "LP1_0001": a test name for a map parameter.
inline std::string shippedMapTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(std::string("maps/").size());
    name = name.substr(0, name.rfind('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}
