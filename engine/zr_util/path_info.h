#pragma once

#include <string>

// The parts of a path; '/' and '\' both separate.
struct PathInfo {
    std::string fileName;  // after the last separator
    std::string baseName;  // fileName without its last extension
    std::string extension; // after the last '.' of the whole path; empty without one
    std::string directory; // up to and including the last separator
};

PathInfo splitPath(const std::string& path);

// Creates the last folder of the path; its parent must exist. An existing folder
// is fine; with a trailing '/', anything existing there is left alone. Failures
// throw std::filesystem::filesystem_error.
void createDirectories(const std::string& path);
