#pragma once

#include "zr_rocket/tween/easing.h"

#include <cstdint>
#include <functional>
#include <vector>

class Tween;
class TweenManager;

// Property kinds and the tags of TweenManager::create, one numbering.
enum TweenTag : std::int32_t {
    TWEEN_BOOL = 256,
    TWEEN_INT8 = 257,
    TWEEN_UINT8 = 258,
    TWEEN_INT16 = 259,
    TWEEN_UINT16 = 260,
    TWEEN_INT32 = 261,
    TWEEN_UINT32 = 262,
    TWEEN_FLOAT = 263,
    TWEEN_FROM = 264,     // run from the given values to the current ones
    TWEEN_ONCE = 265,     // repeat modes
    TWEEN_LOOP = 266,
    TWEEN_PINGPONG = 267,
    TWEEN_DELAY = 268,    // then a double
    TWEEN_RELATIVE = 269, // given values are offsets from the values at the start
    TWEEN_EASING = 270,   // then an EasingFunction
    TWEEN_EASING_PARAM = 271, // then a double
    TWEEN_ON_START = 272, // then a callback
    TWEEN_ON_FINISH = 273,
    TWEEN_END = 274
};

using TweenCallback = std::function<void(Tween*)>;

// One animated variable of its owner.
struct TweenProperty {
    std::int32_t kind;   // TWEEN_BOOL .. TWEEN_FLOAT
    void* target;        // not owned
    std::uint32_t end;   // a value of the kind, narrower kinds in the low bytes
    std::uint32_t start; // captured when the tween starts
};

struct TweenOptions {
    float duration = 1.0f;
    float delay = 0.0f;
    bool relative = false;
    std::int32_t repeat = TWEEN_ONCE;
    EasingFunction easing = easing::linear;
    float easingParam = 0.0f;
    TweenCallback onStart;
    TweenCallback onFinish;
};

// Drives its properties from their values at the start towards their ends (or
// back with TWEEN_FROM), after the delay, over the duration, in the time unit
// of the steps its owner passes.
class Tween {
public:
    // Advances by the step; true exactly when a once tween reached its end now.
    bool update(float step);
    // true when already finished, otherwise update.
    bool step(float step);
    // Whether any property drives the variable at the address.
    bool animates(const void* address) const;

    std::int32_t id = 0;
    TweenOptions options;
    float elapsed = 0.0f;
    bool forward = true;
    bool finished = false;
    bool started = false;
    bool paused = false; // skipped by TweenManager::update; set only by owners
    std::int32_t iterations = 0;
    std::vector<TweenProperty> properties;
    TweenManager* manager = nullptr;

private:
    void capture(TweenProperty& property) const;
    void apply(const TweenProperty& property, float eased) const;
};
