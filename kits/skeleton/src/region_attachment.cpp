/*
 * Places a textured rectangle on a bone. Setting the region fixes the corner UVs, updateOffset
 * turns size, scale, rotation and position into four bone-local corners, and computeWorldVertices
 * carries those through the bone's matrix. Call updateOffset again after changing the region or
 * any of those values, or the old corners are used.
 */
#include "zrspine/region_attachment.h"

#include "zrspine/bone.h"

#include "math_util.h"

namespace zrspine {

// Corner order: bottom-left, top-left, top-right, bottom-right (y up in the skeleton; v down in the page).
void RegionAttachment::setRegion(const TextureRegion& region)
{
    region_ = region;
    const float u = region.u, v = region.v, u2 = region.u2, v2 = region.v2;
    if (region.rotate) // turned clockwise in the page: the picture's bottom-left lies at the page's top-left
        uvs_ = {u, v, u2, v, u2, v2, u, v2};
    else
        uvs_ = {u, v2, u, v, u2, v, u2, v2};
}

void RegionAttachment::updateOffset()
{
    // Missing region sizes fall back to the attachment's own size, and missing original sizes to
    // the region's.
    const float regionWidth = region_.width > 0.0f ? region_.width : width;
    const float regionHeight = region_.height > 0.0f ? region_.height : height;
    const float originalWidth = region_.originalWidth > 0.0f ? region_.originalWidth : regionWidth;
    const float originalHeight = region_.originalHeight > 0.0f ? region_.originalHeight : regionHeight;
    // The region may be trimmed, so its offset and size are scaled from the untrimmed picture.
    // Width 100, original width 50, region width 40, offset 5 and scale 1 give a factor of 2, with
    // left at -40 and right at 40.
    const float regionScaleX = originalWidth > 0.0f ? width / originalWidth * scaleX : 0.0f;
    const float regionScaleY = originalHeight > 0.0f ? height / originalHeight * scaleY : 0.0f;
    const float left = -width / 2.0f * scaleX + region_.offsetX * regionScaleX;
    const float bottom = -height / 2.0f * scaleY + region_.offsetY * regionScaleY;
    const float right = left + regionWidth * regionScaleX;
    const float top = bottom + regionHeight * regionScaleY;
    const float cos = detail::cosDeg(rotation);
    const float sin = detail::sinDeg(rotation);
    auto place = [&](std::size_t corner, float lx, float ly) {
        offset_[corner * 2] = lx * cos - ly * sin + x;
        offset_[corner * 2 + 1] = lx * sin + ly * cos + y;
    };
    place(0, left, bottom);
    place(1, left, top);
    place(2, right, top);
    place(3, right, bottom);
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out, std::size_t offset,
                                            std::size_t stride) const
{
    // Writes two floats per corner and leaves the rest of each stride alone; out must reach at
    // least offset + 3 * stride + 2 floats.
    for (std::size_t corner = 0; corner < 4; ++corner, offset += stride) {
        const float ox = offset_[corner * 2];
        const float oy = offset_[corner * 2 + 1];
        out[offset] = ox * bone.a + oy * bone.b + bone.worldX;
        out[offset + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

} // namespace zrspine
