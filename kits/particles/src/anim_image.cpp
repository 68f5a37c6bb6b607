/*
 * Gives a shape its radius: a positive stored value, else half the picture's diagonal.
 */
#include <zrfx/anim_image.h>

#include <cmath>

namespace zrfx {

bool AnimImage::loadPicture(const char* /*fileName*/)
{
    return true;
}

float AnimImage::maxRadius() const
{
    if (maxRadius_ > 0.0f) {
        return maxRadius_;
    }
    return 0.5f * std::hypot(width_, height_);
}

} // namespace zrfx
