/*
 * Finds the program's own folder and the per-user data folder, and tests whether a file can be
 * read, on Linux.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "vexl/platform.h"

namespace vexl {

std::string getBinaryPath() {
    // A failed read leaves exe empty, and the result is then an empty string instead of an
    // exception.
    std::error_code error;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const auto slash = exe.find_last_of('/');
    if (error || slash == std::string::npos) {
        return {};
    }
    // The slash is kept, so a file name can be appended directly: /opt/game/run gives /opt/game/.
    return exe.substr(0, slash + 1);
}

std::string getAppDataPath() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else {
        // A relative folder would follow the working directory: taken as unset.
        const auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
        const char* home = std::getenv("HOME");
        if (!absolute(home)) {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        if (!absolute(home)) {
            throw std::runtime_error("Couldn't find the per-user data folder: neither $XDG_DATA_HOME nor $HOME "
                                     "names an absolute folder, and the account has no home folder.");
        }
        folder = std::string(home) + "/.local/share";
    }
    // "/data//" becomes "/data", while a lone "/" stays, as it names the root.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A path that exists but is no folder becomes an error here, even if create_directories
    // reported none.
    if (!error && !std::filesystem::is_directory(folder, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw std::runtime_error("Couldn't make the per-user data folder " + folder + ": " + error.message());
    }
    return folder;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // Tested before the open, since opening a FIFO would wait for a writer and a folder can be
    // opened for reading.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // stat needs no read permission on the file itself, so only opening it shows that it can be
    // read.
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

} // namespace vexl
