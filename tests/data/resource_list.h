#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zrdata::test {

std::string dataPath(const std::string& relative);

// Last path component ('/' or '\' separated), as the resource list keys names.
std::string lastComponent(const std::string& path);

// The records of "resources.xml" (and the atlases it names) as the resource manager keys them.
struct ResourceList {
    std::set<std::string> images;             // image names ("dog_body.png")
    std::set<std::string> skeletons;          // skeleton names ("dog_01_normal")
    std::map<std::string, std::string> skeletonFiles; // name -> file name without ".json"
    std::map<std::string, bool> sounds;       // name -> loops
    std::map<std::string, std::string> soundFiles;
    std::set<std::string> textureFiles;       // texture files as named ("atlas/creatures.png")
    std::vector<std::string> problems;        // unreadable atlases and the like
};

ResourceList readResourceList();

// Names of the regular files directly in a data folder.
std::set<std::string> filesIn(const std::string& relativeFolder);

} // namespace zrdata::test
