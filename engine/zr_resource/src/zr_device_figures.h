#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// What the device offers for the choice of texture size. A figure that cannot
// be measured is left empty.
struct zr_DeviceFigures {
    std::optional<std::int32_t> pixelCount;     // pixels of the screen
    std::optional<std::int32_t> maxTextureSize; // largest texture edge the GL accepts
    std::optional<std::int32_t> memory;         // system memory in KiB

    using Source = std::function<zr_DeviceFigures()>;

    // The figures from the current source: by default the desktop size and the
    // GL limit (both only while a window exists) and SDL's system memory.
    static zr_DeviceFigures measure();
    // Test seam: the source gives the figures; an empty source restores measuring.
    static void setSource(Source source);
};
