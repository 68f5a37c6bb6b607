/*
 * Writes a Vec2 as text: (1, 2) becomes [x=1, y=2].
 */
#include "vexl/vec2.h"

namespace vexl {

std::ostream& operator<<(std::ostream& out, const Vec2& v) {
    return out << "[x=" << v.x << ", y=" << v.y << "]";
}

} // namespace vexl
