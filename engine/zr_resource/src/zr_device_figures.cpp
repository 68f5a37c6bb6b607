/*
 * Reports screen pixels, texture limit and memory from an installed source, or else from SDL, the
 * window and GL. measure asks again at each call and keeps nothing.
 */
#include "zr_resource/src/zr_device_figures.h"

#include <vexl/window.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

zr_DeviceFigures::Source& source() {
    static zr_DeviceFigures::Source current;
    return current;
}

std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

zr_DeviceFigures measureDevice() {
    zr_DeviceFigures figures;
    const int megabytes = SDL_GetSystemRAM();
    if (megabytes > 0) {
        // SDL counts in MiB, so 4096 becomes 4194304 KiB. From 2097152 MiB on the product passes
        // the 32-bit range and is held at 2147483647.
        figures.memory = clampToInt32(std::int64_t{megabytes} * 1024);
    }
    if (!vexl::windowPointer) {
        return figures; // no display to ask and no GL context
    }
    try {
        figures.pixelCount =
            clampToInt32(std::int64_t{vexl::getDesktopWidth()} * std::int64_t{vexl::getDesktopHeight()});
    } catch (const std::exception&) {
        // no display mode: the settings' figure stands
    }
    // Starts at 0 because a failed query writes nothing; the figure then stays empty.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0) {
        figures.maxTextureSize = largest;
    }
    return figures;
}

} // namespace

zr_DeviceFigures zr_DeviceFigures::measure() {
    return source() ? source()() : measureDevice();
}

void zr_DeviceFigures::setSource(Source replacement) {
    source() = std::move(replacement);
}
