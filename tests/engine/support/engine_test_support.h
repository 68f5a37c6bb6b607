#pragma once

#include "zr_property/zr_object.h"

#include <chrono>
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

// Drives the engine clock by hand while it lives; the origin is the moment of
// construction.
class ManualEngineClock {
public:
    ManualEngineClock();
    ~ManualEngineClock();
    ManualEngineClock(const ManualEngineClock&) = delete;
    ManualEngineClock& operator=(const ManualEngineClock&) = delete;

    void advance(std::chrono::nanoseconds step) { now += step; }
    void advanceMs(std::int64_t milliseconds) { advance(std::chrono::milliseconds(milliseconds)); }

private:
    std::chrono::steady_clock::time_point now{};
};

} // namespace zr_test
