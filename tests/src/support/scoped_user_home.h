#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh, empty per-user folder (XDG_DATA_HOME) for as long as it lives; the
// previous value comes back and the folder goes afterwards.
class ScopedUserHome {
public:
    explicit ScopedUserHome(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
        const char* old = std::getenv("XDG_DATA_HOME");
        previous = old ? old : "";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScopedUserHome() {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
        std::filesystem::remove_all(path);
    }
    ScopedUserHome(const ScopedUserHome&) = delete;
    ScopedUserHome& operator=(const ScopedUserHome&) = delete;

    const std::filesystem::path path;

private:
    std::string previous;
};
