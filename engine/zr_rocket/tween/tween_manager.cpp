/*
 * Builds tweens from a flat list of tags and arguments and steps them. TweenManager::build walks
 * the list with an ArgumentReader, which hands out one argument at a time and throws when it
 * doesn't fit the tag before it. The tweens live by value in one vector, so adding or removing one
 * can move the others and make pointers to them stale. TweenManager::update leaves the progress to
 * Tween::update and erases a tween when that returns true.
 */
#include "zr_rocket/tween/tween_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Bounds for integerCell, each exact as a double. TWEEN_BOOL and TWEEN_FLOAT don't reach this: the
// first is handled before the call, the second is read by number.
std::pair<double, double> kindRange(std::int32_t kind) {
    switch (kind) {
    case TWEEN_INT8:
        return {-128.0, 127.0};
    case TWEEN_UINT8:
        return {0.0, 255.0};
    case TWEEN_INT16:
        return {-32768.0, 32767.0};
    case TWEEN_UINT16:
        return {0.0, 65535.0};
    case TWEEN_INT32:
        return {-2147483648.0, 2147483647.0};
    default: // TWEEN_UINT32
        return {0.0, 4294967295.0};
    }
}

// A double as a float, held to the float range rather than undefined beyond it.
float toFloat(double value) {
    const double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(value) ? value : std::clamp(value, -largest, largest));
}

// Reads the arguments in order, each as the type its tag expects.
class ArgumentReader {
public:
    // Keeps a reference, so the argument list has to outlive the reader.
    explicit ArgumentReader(const std::vector<TweenArgument>& arguments) : arguments(arguments) {}

    bool atEnd() const { return next == arguments.size(); }

    // The next tag; anything but a known tag is "Unknown type".
    std::int32_t tag() {
        const auto& value = arguments[next++].value;
        if (const auto* tag = std::get_if<TweenTag>(&value)) {
            return *tag;
        }
        const auto* number = std::get_if<std::int64_t>(&value);
        // A plain integer inside the tag range counts as a tag too, so tags may arrive as numbers.
        if (!number || *number < TWEEN_BOOL || *number > TWEEN_END) {
            throw std::runtime_error("Unknown type");
        }
        return static_cast<std::int32_t>(*number);
    }

    // An integer keeps its low bits for the kind; a double is truncated and
    // held to the kind's range (NaN gives 0).
    std::uint32_t integerCell(std::int32_t tag) {
        const auto& value = take(tag).value;
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            // The two number types treat excess differently: for TWEEN_UINT8 an integer 300 keeps
            // its low bits and reads as 44, while a double 300.7 is held to 255.
            return tag == TWEEN_BOOL ? (*i != 0 ? 1u : 0u) : static_cast<std::uint32_t>(*i);
        }
        if (const auto* d = std::get_if<double>(&value)) {
            if (std::isnan(*d)) {
                return 0u;
            }
            if (tag == TWEEN_BOOL) {
                return std::trunc(*d) != 0.0 ? 1u : 0u;
            }
            const auto [low, high] = kindRange(tag);
            // The detour through std::int64_t gives negative values a defined conversion: -1.0
            // becomes 0xFFFFFFFF, which reads as -1 in any signed kind.
            return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::clamp(std::trunc(*d), low, high)));
        }
        throw mismatch(tag);
    }

    double number(std::int32_t tag) {
        const auto& value = take(tag).value;
        if (const auto* d = std::get_if<double>(&value)) {
            return *d;
        }
        // Integers are accepted as well, so a delay may be written as 1 instead of 1.0.
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            return static_cast<double>(*i);
        }
        throw mismatch(tag);
    }

    template <class T>
    T get(std::int32_t tag) {
        const auto& value = take(tag).value;
        // No conversion here: the argument must hold exactly T, so an integer in place of an
        // address is refused.
        if (const auto* found = std::get_if<T>(&value)) {
            return *found;
        }
        throw mismatch(tag);
    }

private:
    const TweenArgument& take(std::int32_t tag) {
        if (atEnd()) {
            throw std::runtime_error("Missing argument after tween tag " + std::to_string(tag));
        }
        return arguments[next++];
    }

    // Returns the error instead of throwing it, so the throw stands in the callers and ends their
    // paths without a return value.
    static std::runtime_error mismatch(std::int32_t tag) {
        return std::runtime_error("Wrong argument after tween tag " + std::to_string(tag));
    }

    const std::vector<TweenArgument>& arguments;
    std::size_t next = 0;
};

} // namespace

Tween* TweenManager::build(double duration, const std::vector<TweenArgument>& arguments) {
    ++lastId;
    // The tween joins the list before its arguments are read, so an exception further down leaves
    // it there with the options set so far. The reference holds because build adds nothing else to
    // the vector.
    Tween& tween = tweens.emplace_back();
    tween.id = lastId;
    tween.options.duration = toFloat(duration);
    tween.manager = this;

    ArgumentReader reader(arguments);
    // A list without TWEEN_END ends where the arguments end.
    while (!reader.atEnd()) {
        const std::int32_t tag = reader.tag();
        switch (tag) {
        case TWEEN_BOOL:
        case TWEEN_INT8:
        case TWEEN_UINT8:
        case TWEEN_INT16:
        case TWEEN_UINT16:
        case TWEEN_INT32:
        case TWEEN_UINT32:
        case TWEEN_FLOAT: {
            // Braces evaluate in order, so the address is taken before the end value. The property
            // is added only after both were read, and a wrong value leaves no half-built one.
            TweenProperty property{tag, reader.get<void*>(tag), 0, 0};
            if (tag == TWEEN_FLOAT) {
                property.end = std::bit_cast<std::uint32_t>(toFloat(reader.number(tag)));
            } else {
                property.end = reader.integerCell(tag);
            }
            tween.properties.push_back(property);
            break;
        }
        case TWEEN_FROM:
            tween.forward = false;
            break;
        case TWEEN_ONCE:
        case TWEEN_LOOP:
        case TWEEN_PINGPONG:
            // The last repeat mode in the list wins, as with the other single options.
            tween.options.repeat = tag;
            break;
        case TWEEN_DELAY:
            tween.options.delay = toFloat(reader.number(tag));
            break;
        case TWEEN_RELATIVE:
            tween.options.relative = true;
            break;
        case TWEEN_EASING:
            tween.options.easing = reader.get<EasingFunction>(tag);
            break;
        case TWEEN_EASING_PARAM:
            tween.options.easingParam = toFloat(reader.number(tag));
            break;
        case TWEEN_ON_START:
            tween.options.onStart = reader.get<TweenCallback>(tag);
            break;
        case TWEEN_ON_FINISH:
            tween.options.onFinish = reader.get<TweenCallback>(tag);
            break;
        default: // TWEEN_END
            // Arguments after TWEEN_END are not looked at.
            return &tween;
        }
    }
    return &tween;
}

void TweenManager::update(float step) {
    std::size_t i = 0;
    while (i < tweens.size()) {
        Tween& tween = tweens[i];
        if (!tween.finished && !tween.paused && tween.update(step)) {
            tweens.erase(tweens.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing moves the next tween to index i, so i must stay: when tween 1 of 0, 1, 2
            // ends, the old 2 is now at 1 and still gets this step.
            continue;
        }
        ++i;
    }
}

void TweenManager::clear() {
    tweens.clear();
}

Tween* TweenManager::find(std::int32_t id) {
    for (Tween& tween : tweens) {
        // Ids come from a counter that clear doesn't reset, so the id of a removed tween doesn't
        // find a newer one by mistake.
        if (tween.id == id) {
            return &tween;
        }
    }
    return nullptr;
}
