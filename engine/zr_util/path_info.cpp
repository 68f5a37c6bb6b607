/*
 * Splits paths by text search alone, without touching the disk, and creates single folders through
 * std::filesystem.
 */
#include "zr_util/path_info.h"

#include <filesystem>

PathInfo splitPath(const std::string& path) {
    PathInfo info;
    const std::size_t separator = path.find_last_of("/\\");
    info.directory = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    info.fileName = separator == std::string::npos ? path : path.substr(separator + 1);
    // Only the last dot counts: "a.tar.gz" gives the baseName "a.tar", and ".cfg" gives an empty
    // one.
    const std::size_t fileDot = info.fileName.rfind('.');
    info.baseName = fileDot == std::string::npos ? info.fileName : info.fileName.substr(0, fileDot);
    const std::size_t dot = path.rfind('.');
    info.extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    return info;
}

void createDirectories(const std::string& path) {
    if (!path.empty() && path.back() == '/') {
        const std::filesystem::path trimmed(path.substr(0, path.size() - 1));
        // symlink_status looks at the link itself, so even a link whose target is gone counts as
        // existing.
        if (!std::filesystem::exists(std::filesystem::symlink_status(trimmed))) {
            std::filesystem::create_directory(trimmed);
        }
        return;
    }
    std::filesystem::create_directory(std::filesystem::path(path));
}
