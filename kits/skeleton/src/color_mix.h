#pragma once

#include "zrspine/color.h"
#include "zrspine/timeline.h"

namespace zrspine::detail {

// Before the first key: a step of alpha back toward the set-up colour.
inline void stepTowardSetup(Color& color, const Color& setup, float alpha, bool withAlpha = true)
{
    color.r += (setup.r - color.r) * alpha;
    color.g += (setup.g - color.g) * alpha;
    color.b += (setup.b - color.b) * alpha;
    if (withAlpha)
        color.a += (setup.a - color.a) * alpha;
}

// Moves a colour toward a key value by alpha; from set-up first when the blend says so.
inline void mixColor(Color& color, const Color& setup, const float* value, float alpha, MixBlend blend)
{
    if (alpha == 1.0f) {
        color = {value[0], value[1], value[2], value[3]};
        return;
    }
    if (blend == MixBlend::Setup)
        color = setup;
    color.r += (value[0] - color.r) * alpha;
    color.g += (value[1] - color.g) * alpha;
    color.b += (value[2] - color.b) * alpha;
    color.a += (value[3] - color.a) * alpha;
}

} // namespace zrspine::detail
