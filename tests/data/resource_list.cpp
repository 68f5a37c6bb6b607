/*
 * Turns "resources.xml" and the atlases it names into the sets and maps of a ResourceList, with
 * paths resolved below the test data folder. Each record is sorted by its element name, and an
 * atlas record leads to a second file whose sprites join the same image set. Files that fail to
 * parse are noted in the list's problems instead of being thrown, so a caller must look there
 * before relying on the rest.
 */
#include "resource_list.h"

#include <pugixml.hpp>

#include <filesystem>

namespace zrdata::test {

std::string dataPath(const std::string& relative) { return std::string(ZR_TEST_DATA_DIR) + "/" + relative; }

std::string lastComponent(const std::string& path)
{
    // Both separators count, so "atlas/creatures.png" and "atlas\creatures.png" each give
    // "creatures.png"; a path without one comes back whole.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

namespace {

std::string directoryOf(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    // The separator stays on the result, so a file name can be appended directly:
    // "atlas/creatures.xml" gives "atlas/", and a bare name gives an empty string.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void readAtlas(const std::string& fileName, ResourceList& list)
{
    pugi::xml_document doc;
    if (!doc.load_file(dataPath(fileName).c_str())) {
        list.problems.push_back("atlas " + fileName + " does not parse");
        return;
    }
    const pugi::xml_node root = doc.child("TextureAtlas");
    const std::string image = root.attribute("imagePath").as_string();
    // pugixml returns null handles for absent nodes and attributes, which read as "" and 0, so a
    // missing root or size ends up here without a crash.
    if (!root || image.empty() || root.attribute("width").as_int() <= 0 || root.attribute("height").as_int() <= 0) {
        list.problems.push_back("atlas " + fileName + " lacks its picture or size");
        return;
    }
    list.textureFiles.insert(directoryOf(fileName) + image);
    for (const pugi::xml_node sprite : root.children("sprite")) {
        const std::string name = sprite.attribute("n").as_string();
        if (name.empty() || sprite.attribute("w").as_int() <= 0 || sprite.attribute("h").as_int() <= 0)
            list.problems.push_back("atlas " + fileName + " has a sprite without name or size");
        list.images.insert(lastComponent(name));
    }
}

} // namespace

ResourceList readResourceList()
{
    ResourceList list;
    pugi::xml_document doc;
    if (!doc.load_file(dataPath("resources.xml").c_str())) {
        list.problems.push_back("resources.xml does not parse");
        return list;
    }
    for (const pugi::xml_node entry : doc.child("Resources").children()) {
        const std::string kind = entry.name();
        const std::string file = entry.attribute("fileName").as_string();
        // Without a name attribute, the key falls back to the last component of the file name.
        const std::string name = entry.attribute("name").as_string(lastComponent(file).c_str());
        if (kind == "GFX") {
            list.images.insert(lastComponent(file));
            list.textureFiles.insert(file);
        } else if (kind == "TEXTUREPACKER") {
            readAtlas(file, list);
        } else if (kind == "SPINE") {
            list.skeletons.insert(name);
            list.skeletonFiles[name] = file;
        } else if (kind == "SFX") {
            // A missing loop attribute reads as 0, so the sound does not loop. A repeated name
            // overwrites the earlier entry.
            list.sounds[name] = entry.attribute("loop").as_int() != 0;
            list.soundFiles[name] = file;
        }
    }
    return list;
}

std::set<std::string> filesIn(const std::string& relativeFolder)
{
    std::set<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields an empty set instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dataPath(relativeFolder), error)) {
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace zrdata::test
