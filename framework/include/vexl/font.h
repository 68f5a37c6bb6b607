#pragma once

#include <memory>
#include <string>

#include "vexl/font_impl.h"
#include "vexl/vec2.h"

namespace vexl {

// A face of the caller's own, apart from the window's font table. Copies share it.
class Font {
public:
    Font(const std::string& filename, unsigned int size);
    void print(const std::string& text, int x, int y);
    // Rounds half away from zero; Boost's rounding error for values that are
    // not finite or do not fit an int.
    void print(const std::string& text, Vec2 position);

private:
    std::shared_ptr<FontImpl> impl;
};

} // namespace vexl
