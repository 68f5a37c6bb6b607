/*
 * Reads whole files into memory streams and holds the process-wide asset prefix, configuration
 * path and program arguments. readAsset takes a name as given, without adding the prefix, and
 * reports an unreadable file through the stream's failbit, so callers must test the stream. load
 * picks the sound or the sprite loader by the name's ending.
 */
#include "vexl/assets.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "vexl/app.h"
#include "vexl/audio.h"
#include "vexl/finally.h"
#include "vexl/platform.h"
#include "vexl/sprite_cache.h"

namespace vexl {

namespace {
std::string assetPrefix;
// Empty until setConfigPath sets it or getConfigPath first works it out; from then on the stored
// value is returned.
std::optional<std::string> configPath;
std::vector<std::string> programArgs;
} // namespace

std::stringstream readAsset(const std::string& filename) {
    if (!filename.empty() && filename.front() == '/') {
        throw std::runtime_error("Do not pass absolute paths to vexl::readAsset.");
    }
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    // Opening a named pipe for reading waits for a writer: look at the kind first.
    struct stat kind {};
    if (::stat(filename.c_str(), &kind) != 0 || !S_ISREG(kind.st_mode)) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    std::FILE* file = std::fopen(filename.c_str(), "rb");
    if (file == nullptr) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    // Closes the file on every return below, the failing ones included.
    Finally closeFile([file] { std::fclose(file); });

    // The name may have been replaced since: a directory opens too, but its
    // "size" is no byte count to allocate.
    struct stat info {};
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        stream.setstate(std::ios::failbit);
        return stream;
    }

    if (std::fseek(file, 0, SEEK_END) != 0) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    const long size = std::ftell(file);
    // ftell gives -1 on error, and an empty file gives 0: both come back as a failed stream.
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    std::string buffer(static_cast<std::size_t>(size), '\0');
    // The file is read as one item of size bytes, so a short read returns 0 and fails as a whole.
    if (std::fread(buffer.data(), static_cast<std::size_t>(size), 1, file) != 1) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    stream.write(buffer.data(), size);
    stream.seekg(0);
    return stream;
}

void setPrefix(const std::string& prefix) { assetPrefix = prefix; }
std::string getPrefix() { return assetPrefix; }

void setConfigPath(const std::string& path) { configPath = path; }

std::string getConfigPath() {
    if (!configPath) {
        // Ask for the App first: without one nothing is stored.
        const std::string name = App::instance().getDisplayName();
        configPath = getAppDataPath() + "/" + name + "/";
    }
    return *configPath;
}

void setArgs(std::vector<std::string> args) { programArgs = std::move(args); }
std::vector<std::string> getArgs() { return programArgs; }

// The ending is compared case-sensitively. A sound stays in the audio cache, so its Finally is
// empty; a sprite's is handed on to the caller.
Finally load(const std::string& filename) {
    if (filename.size() >= 4 && filename.compare(filename.size() - 4, 4, ".ogg") == 0) {
        loadSound(filename);
        return Finally();
    }
    return loadSprite(filename);
}

} // namespace vexl
