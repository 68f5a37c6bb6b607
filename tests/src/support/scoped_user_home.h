#pragma once

#include <unistd.h>

#include <vexl/assets.h>
#include <vexl/platform.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// A fresh per-user folder (XDG_DATA_HOME) for as long as it lives; the previous
// value comes back and the folder goes afterwards. The framework keeps the
// per-user folder of the first call for the rest of the process, so the game's
// folder inside this one (named after the application) is set outright, and
// afterwards becomes the one the previous value gives. The game's folder holds
// its empty "xml/persistence" folder, as after the game's first start, so that
// a game ended without statistics (which make it) still saves its configuration.
class ScopedUserHome {
public:
    explicit ScopedUserHome(const std::string& name, std::string application = "Zandrelo")
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))),
          application(std::move(application)) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            previous = old;
        }
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / this->application / "xml" / "persistence");
        setenv("XDG_DATA_HOME", path.c_str(), 1);
        vexl::setConfigPath(path.string() + "/" + this->application + "/");
    }
    ~ScopedUserHome() {
        if (previous) {
            setenv("XDG_DATA_HOME", previous->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        try {
            vexl::setConfigPath(vexl::getAppDataPath() + "/" + application + "/");
        } catch (const std::runtime_error&) {
            // No folder to go back to: the next folder set replaces this one.
        }
        std::filesystem::remove_all(path);
    }
    ScopedUserHome(const ScopedUserHome&) = delete;
    ScopedUserHome& operator=(const ScopedUserHome&) = delete;

    const std::filesystem::path path;

private:
    std::string application;
    std::optional<std::string> previous;
};
