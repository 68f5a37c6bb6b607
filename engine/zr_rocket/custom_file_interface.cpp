#include "zr_rocket/custom_file_interface.h"

#include "vexl/assets.h"
#include "zrui/Log.h"

#include <exception>
#include <limits>

zrui::FileHandle CustomFileInterface::Open(const zrui::String& path) {
    // Handles come from the generator, but 0 means "no file" to the library and a
    // handle must never stand for two open files at once.
    std::uint32_t handle = handleGenerator();
    while (handle == 0 || streams.count(handle) != 0) {
        handle = handleGenerator();
    }
    std::stringstream content;
    try {
        content = vexl::readAsset(path);
    } catch (const std::exception& error) {
        // The library expects a null handle, not an exception, for a file it cannot have.
        zrui::Log::Message(zrui::Log::LT_ERROR, "%s", error.what());
        return 0;
    }
    if (content.fail()) {
        return 0;
    }
    streams[handle] = std::move(content);
    return handle;
}

void CustomFileInterface::Close(zrui::FileHandle file) {
    if (file <= std::numeric_limits<std::uint32_t>::max()) {
        streams.erase(static_cast<std::uint32_t>(file));
    }
}

std::stringstream* CustomFileInterface::find(zrui::FileHandle file) {
    if (file > std::numeric_limits<std::uint32_t>::max()) {
        return nullptr;
    }
    auto it = streams.find(static_cast<std::uint32_t>(file));
    return it == streams.end() ? nullptr : &it->second;
}

std::size_t CustomFileInterface::Read(void* buffer, std::size_t size, zrui::FileHandle file) {
    std::stringstream* stream = find(file);
    if (!stream || size == 0) {
        return 0;
    }
    stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(stream->gcount());
}

bool CustomFileInterface::Seek(zrui::FileHandle file, long offset, int origin) {
    std::stringstream* stream = find(file);
    if (!stream) {
        return false;
    }
    // Like fseek, a seek starts afresh after a read that ran into the end.
    stream->clear();
    const std::ios::seekdir direction = origin == 2 ? std::ios::end : origin == 1 ? std::ios::cur : std::ios::beg;
    stream->seekg(offset, direction);
    return !stream->fail();
}

std::size_t CustomFileInterface::Tell(zrui::FileHandle file) {
    std::stringstream* stream = find(file);
    if (!stream) {
        return static_cast<std::size_t>(-1);
    }
    return static_cast<std::size_t>(static_cast<std::streamoff>(stream->tellg()));
}
