/*
 * Unpacks a 0xRRGGBB number: 0xFF8000 gives 255, 128, 0; higher bits are ignored.
 */
#include "vexl/color.h"

namespace vexl {

Color colorFromHex(std::uint64_t hex) {
    return Color(static_cast<unsigned char>((hex >> 16) & 0xFF), static_cast<unsigned char>((hex >> 8) & 0xFF),
                 static_cast<unsigned char>(hex & 0xFF));
}

} // namespace vexl
