#pragma once

#include <cstdint>

namespace vexl {

// An opaque colour; alpha is separate drawing state.
class Color {
public:
    Color(unsigned char red, unsigned char green, unsigned char blue) : red_(red), green_(green), blue_(blue) {}
    unsigned char getRed() const { return red_; }
    unsigned char getGreen() const { return green_; }
    unsigned char getBlue() const { return blue_; }
    void setRed(unsigned char value) { red_ = value; }
    void setGreen(unsigned char value) { green_ = value; }
    void setBlue(unsigned char value) { blue_ = value; }
    friend bool operator==(const Color&, const Color&) = default;

private:
    unsigned char red_;
    unsigned char green_;
    unsigned char blue_;
};

// 0xRRGGBB to a colour; bits above 23 are ignored.
Color colorFromHex(std::uint64_t hex);

} // namespace vexl
