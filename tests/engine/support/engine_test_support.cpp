/*
 * Implements test helpers that replace process-wide state, the working directory and the engine's
 * clock source, and put it back when they are destroyed.
 */
#include "engine_test_support.h"

#include "zr_engine/src/zr_game.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace zr_test {

TempWorkingDir::TempWorkingDir() : previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zr_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards the pattern holds the real folder
    // name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir = pattern;
    std::filesystem::current_path(dir);
}

TempWorkingDir::~TempWorkingDir() {
    // Leaves the folder before deleting it; removal errors are dropped because a destructor must
    // not throw.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void TempWorkingDir::write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = dir / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

ManualEngineClock::ManualEngineClock() {
    // The callback captures this object, so the destructor has to detach it.
    zr_Game::setClockSource([this] { return now; });
    zr_Game::getTime(); // takes the origin
}

ManualEngineClock::~ManualEngineClock() {
    zr_Game::setClockSource({});
}

} // namespace zr_test
