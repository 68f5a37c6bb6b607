/*
 * Runs one tween: update adds the step to the elapsed time, turns it into progress, eases that and
 * writes every property through its address. Start values are read from the variables on the first
 * update past the delay, not when the tween is built, so changes made in the meantime count. Start
 * and end are kept as 32-bit cells whatever the kind, and capture and apply must decode them with
 * the same type. A once tween reports its end by returning true, while looping ones go on and
 * return false.
 */
#include "zr_rocket/tween/tween.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The 4-byte cell of a property value read and written as a kind's C++ type;
// narrower kinds sit in the low bits.
template <class T>
T read(std::uint32_t cell) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(cell);
    } else {
        // The cast drops the bits above the kind's width, so a cell of 300 reads as 44 for
        // std::uint8_t.
        return static_cast<T>(cell);
    }
}

template <class T>
std::uint32_t cellOf(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(value);
    } else {
        // Going through the unsigned type keeps the upper bits zero: an std::int8_t of -1 becomes
        // 255, not 0xFFFFFFFF.
        return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
    }
}

template <class T>
T load(const void* target) {
    T value;
    // Copying bytes reads the variable without claiming a type for the void pointer.
    std::memcpy(&value, target, sizeof value);
    return value;
}

template <class T>
void storeTo(void* target, T value) {
    std::memcpy(target, &value, sizeof value);
}

// Relative end: start + offset in the kind's width.
template <class T>
std::uint32_t wrappedSum(std::uint32_t end, std::uint32_t start) {
    using Unsigned = std::make_unsigned_t<T>;
    // Adding unsigned and then cutting to the width makes the sum wrap: for std::uint8_t, 200 +
    // 100 gives 44.
    return cellOf(static_cast<T>(static_cast<Unsigned>(end + start)));
}

// start + e * (end - start) for the narrow kinds, truncated toward zero.
std::int64_t truncated(double value) {
    // Out of range only for a non-finite easing result; clamp rather than overflow.
    if (std::isnan(value)) {
        // NaN has to be caught first, because clamp would let it through to the integer cast.
        return 0;
    }
    return static_cast<std::int64_t>(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

template <class T>
void applyNarrow(void* target, std::uint32_t start, std::uint32_t end, float eased) {
    const double from = read<T>(start);
    const double difference = static_cast<double>(read<T>(end)) - from;
    // The sum is truncated, not the offset: from 10 to 5 at 0.5 is 7.5 and stores 7. TWEEN_INT32
    // in apply does it the other way round.
    storeTo(target, static_cast<T>(truncated(from + static_cast<double>(eased) * difference)));
}

} // namespace

bool Tween::update(float step) {
    elapsed += step;
    // Time spent waiting stays in elapsed, and the delay is subtracted below, so a step that
    // overshoots the delay carries its surplus into the run.
    if (elapsed < options.delay) {
        return false;
    }
    const float duration = options.duration;
    // A zero duration would divide 0 by 0: the tween is at its end at once.
    const float x = duration > 0.0f
                        ? (elapsed - static_cast<float>(iterations) * duration - options.delay) / duration
                        : 1.0f;
    float progress = x;
    bool wrapped = false;
    if (options.repeat == TWEEN_LOOP || options.repeat == TWEEN_PINGPONG) {
        if (x >= 1.0f) {
            // Completed rounds are subtracted from the elapsed time on the next update. With
            // duration 1 and no delay, elapsed 1.25 gives x = 1.25, iterations 1 and progress
            // 0.25, and the next x counts from 1.
            ++iterations;
            wrapped = true;
            progress = x - std::floor(x);
        }
    } else {
        // Held at 1 so that the last write uses the easing's own end value, however far the step
        // went past it.
        progress = std::min(x, 1.0f);
    }
    float eased = options.easing(progress, options.easingParam);
    if (options.repeat == TWEEN_PINGPONG && iterations % 2 != 0) {
        // Odd rounds run backwards by mirroring the eased value, not the progress: progress 0.25
        // under linear easing becomes 0.75.
        eased = 1.0f - eased;
    }
    if (!started) {
        started = true;
        // The callback comes before capture, so values it assigns to the animated variables become
        // the start values.
        if (options.onStart) {
            options.onStart(this);
        }
        for (TweenProperty& property : properties) {
            capture(property);
            // The swap has to follow capture, which fills start and adds a relative offset to end.
            // A variable at 10 with a relative 5 then runs from 15 to 10.
            if (!forward) {
                std::swap(property.start, property.end);
            }
        }
    }
    for (const TweenProperty& property : properties) {
        apply(property, eased);
    }
    if (options.repeat != TWEEN_LOOP && options.repeat != TWEEN_PINGPONG) {
        if (progress >= 1.0f) {
            // Set before the callback, which therefore sees a finished tween and variables already
            // at their last values.
            finished = true;
            if (options.onFinish) {
                options.onFinish(this);
            }
            return true;
        }
    } else if (wrapped && options.onFinish) {
        options.onFinish(this);
    }
    return false;
}

bool Tween::step(float step) {
    // A finished tween keeps answering true without moving its variables or calling onFinish
    // again.
    return finished ? true : update(step);
}

bool Tween::animates(const void* address) const {
    return std::any_of(properties.begin(), properties.end(),
                       [address](const TweenProperty& property) { return property.target == address; });
}

void Tween::capture(TweenProperty& property) const {
    switch (property.kind) {
    case TWEEN_BOOL:
        property.start = load<bool>(property.target) ? 1u : 0u;
        return; // relative does not apply
    case TWEEN_INT8:
        property.start = cellOf(load<std::int8_t>(property.target));
        if (options.relative) property.end = wrappedSum<std::int8_t>(property.end, property.start);
        return;
    case TWEEN_UINT8:
        property.start = cellOf(load<std::uint8_t>(property.target));
        if (options.relative) property.end = wrappedSum<std::uint8_t>(property.end, property.start);
        return;
    case TWEEN_INT16:
        property.start = cellOf(load<std::int16_t>(property.target));
        if (options.relative) property.end = wrappedSum<std::int16_t>(property.end, property.start);
        return;
    case TWEEN_UINT16:
        property.start = cellOf(load<std::uint16_t>(property.target));
        if (options.relative) property.end = wrappedSum<std::uint16_t>(property.end, property.start);
        return;
    case TWEEN_INT32:
        property.start = cellOf(load<std::int32_t>(property.target));
        if (options.relative) property.end = wrappedSum<std::int32_t>(property.end, property.start);
        return;
    case TWEEN_UINT32:
        property.start = cellOf(load<std::uint32_t>(property.target));
        if (options.relative) property.end = wrappedSum<std::uint32_t>(property.end, property.start);
        return;
    case TWEEN_FLOAT:
        property.start = cellOf(load<float>(property.target));
        if (options.relative) property.end = cellOf(read<float>(property.end) + read<float>(property.start));
        return;
    default:
        return;
    }
}

void Tween::apply(const TweenProperty& property, float eased) const {
    switch (property.kind) {
    case TWEEN_BOOL:
        // There is nothing between two truth values, so the start value holds until the eased
        // value is exactly 1.
        storeTo(property.target, (eased == 1.0f ? property.end : property.start) != 0);
        return;
    case TWEEN_INT8:
        applyNarrow<std::int8_t>(property.target, property.start, property.end, eased);
        return;
    case TWEEN_UINT8:
        applyNarrow<std::uint8_t>(property.target, property.start, property.end, eased);
        return;
    case TWEEN_INT16:
        applyNarrow<std::int16_t>(property.target, property.start, property.end, eased);
        return;
    case TWEEN_UINT16:
        applyNarrow<std::uint16_t>(property.target, property.start, property.end, eased);
        return;
    case TWEEN_UINT32: {
        // The difference is taken as a signed 32-bit number.
        const double from = read<std::uint32_t>(property.start);
        // The unsigned subtraction wraps, and the signed reading turns it into a direction: from
        // 10 to 4 gives -6, so 0.5 stores 7.
        const auto difference = static_cast<std::int32_t>(property.end - property.start);
        const std::int64_t value = truncated(from + static_cast<double>(eased) * difference);
        storeTo(property.target, static_cast<std::uint32_t>(value));
        return;
    }
    case TWEEN_INT32: {
        const auto difference = static_cast<std::int32_t>(property.end - property.start);
        // Here only the offset is truncated: from 10 to 5 at 0.5 it is -2.5, cut to -2, and 8 is
        // stored. Adding it as unsigned lets the sum wrap without signed overflow.
        const std::int64_t offset = truncated(static_cast<double>(eased) * difference);
        storeTo(property.target, static_cast<std::int32_t>(property.start + static_cast<std::uint32_t>(offset)));
        return;
    }
    case TWEEN_FLOAT: {
        const float from = read<float>(property.start);
        storeTo(property.target, from + eased * (read<float>(property.end) - from));
        return;
    }
    default:
        return;
    }
}
