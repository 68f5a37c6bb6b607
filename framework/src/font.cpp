/*
 * Passes printing on to a FontImpl held by shared pointer, so copies of a Font use the same face
 * and glyph cache.
 */
#include "vexl/font.h"

#include <boost/math/special_functions/round.hpp>

namespace vexl {

Font::Font(const std::string& filename, unsigned int size) : impl(std::make_shared<FontImpl>(filename, size)) {}

void Font::print(const std::string& text, int x, int y) { impl->print(x, y, text); }

void Font::print(const std::string& text, Vec2 position) {
    // The implementation takes whole units: 2.6 prints at 3.
    const int y = boost::math::iround(position.y);
    const int x = boost::math::iround(position.x);
    impl->print(x, y, text);
}

} // namespace vexl
