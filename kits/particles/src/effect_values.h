#pragma once

#include <zrfx/effect.h>
#include <zrfx/emitter.h>

#include <array>
#include <cstddef>

namespace zrfx {

// What an emitter needs of its effect for one update: the effect's curve values at its
// current time (overrides applied) and its placement.
struct Emitter::EffectValues {
    const Effect* effect = nullptr;
    std::array<float, static_cast<std::size_t>(EffectCurve::Count)> values{};
    float time = 0.0f; // the effect's curve time, ms
    float dt = 0.0f;   // seconds per update
    bool dying = false; // the effect spawns no more; single particles end

    float operator[](EffectCurve which) const { return values[static_cast<std::size_t>(which)]; }
};

} // namespace zrfx
