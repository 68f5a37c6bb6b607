#pragma once

#include "zr/zr_object.h"

#include <filesystem>
#include <string>

namespace zr_test {

// The trait table for one test.
struct ScopedTraits {
    ScopedTraits() { zr_Object::createTraits(); }
    ~ScopedTraits() { zr_Object::destroyTraits(); }
    ScopedTraits(const ScopedTraits&) = delete;
    ScopedTraits& operator=(const ScopedTraits&) = delete;
};

// A fresh temporary folder that is the working directory while the object lives.
class TempWorkingDir {
public:
    TempWorkingDir();
    ~TempWorkingDir();
    TempWorkingDir(const TempWorkingDir&) = delete;
    TempWorkingDir& operator=(const TempWorkingDir&) = delete;

    const std::filesystem::path& path() const { return dir; }
    // Writes a file below the folder, creating its parent folders.
    void write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path previous;
    std::filesystem::path dir;
};

} // namespace zr_test
