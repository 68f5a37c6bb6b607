/*
 * Tests points against inclusive bounds and rectangles for a gap on either axis.
 */
#include "math/rect.h"

bool Rect::contains(double px, double py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool Rect::overlaps(const Rect& o) const {
    if (o.y > y + h || y > o.y + o.h) {
        return false;
    }
    return !(o.x > x + w || x > o.x + o.w);
}
