#pragma once

#include "zr_rocket/tween/tween.h"

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <variant>

// One argument of TweenManager::create, kept with its C++ type so that the
// builder can check it against what the preceding tag expects.
class TweenArgument {
public:
    TweenArgument(TweenTag tag) : value(tag) {}
    template <class T>
        requires(std::is_integral_v<T> || (std::is_enum_v<T> && !std::is_same_v<T, TweenTag>))
    TweenArgument(T value) : value(static_cast<std::int64_t>(value)) {}
    template <std::floating_point T>
    TweenArgument(T value) : value(static_cast<double>(value)) {}
    // The address of an animated variable.
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_const_v<T>)
    TweenArgument(T* target) : value(static_cast<void*>(target)) {}
    TweenArgument(EasingFunction function) : value(function) {}
    template <class F>
        requires(std::is_invocable_v<F&, Tween*> && !std::is_convertible_v<F, EasingFunction> &&
                 !std::is_pointer_v<std::decay_t<F>>)
    TweenArgument(F callback) : value(TweenCallback(std::move(callback))) {}

    std::variant<TweenTag, std::int64_t, double, void*, EasingFunction, TweenCallback> value;
};
