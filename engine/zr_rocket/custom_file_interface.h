#pragma once

#include "zrui/Interfaces.h"

#include <cstdint>
#include <map>
#include <random>
#include <sstream>

// Serves every file the UI library opens from memory: each file is read whole
// through vexl::readAsset (relative to the data folder) when it is opened.
class CustomFileInterface : public zrui::FileInterface {
public:
    // A new handle, non-zero and unlike every handle open now; 0 when the file is
    // missing, unreadable, empty or named by an absolute path.
    zrui::FileHandle Open(const zrui::String& path) override;
    // Forgets the handle; an unknown handle changes nothing.
    void Close(zrui::FileHandle file) override;
    // Up to size bytes; returns the count read (fewer at the end of the file).
    std::size_t Read(void* buffer, std::size_t size, zrui::FileHandle file) override;
    // origin 2 from the end, 1 from the current position, anything else absolute.
    bool Seek(zrui::FileHandle file, long offset, int origin) override;
    // The read position; all ones for an unknown handle or a failed stream.
    std::size_t Tell(zrui::FileHandle file) override;

private:
    std::stringstream* find(zrui::FileHandle file);

    std::map<std::uint32_t, std::stringstream> streams;
    std::mt19937 handleGenerator; // default seed; used for handles only
};
