/*
 * Turns a tween's progress into eased progress, one curve per function, all with the signature
 * that Tween::update calls through its options. The helpers hold the shared parts: the fallback
 * for a parameter of 0, the power function and the bounce curve that three easings are built from.
 * Apart from sineInOut, the In-Out forms use one formula below 0.5 and another from there on.
 * Nothing here keeps state, so a result depends on the arguments alone.
 */
#include "zr_rocket/tween/easing.h"

#include <cmath>

namespace {

constexpr float halfPi = 1.5707964f;
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

float orDefault(float p, float fallback) {
    return p == 0.0f ? fallback : p;
}

float power(float base, float exponent) {
    return std::pow(base, exponent);
}

// The bounce curve; its boundaries are compared in double precision.
float bounce(float t) {
    const double x = t;
    // Four parabolas of equal steepness, each meeting the next at height 1. At t = 4/11 the first
    // gives 7.5625 * 0.1322 = 1, and the second, whose lowest point is 0.75, starts from 1 too.
    if (x < 0.36363636363636365) {
        return 7.5625f * t * t;
    }
    if (x < 0.7272727272727273) {
        const float u = t - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (x < 0.9090909090909091) {
        const float u = t - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = t - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}

float sineExponent(float p) {
    return p == 0.0f ? 1.0f : p;
}

} // namespace

namespace easing {

float linear(float t, float) {
    return t;
}

float constOne(float, float) {
    return 1.0f;
}

float constZero(float, float) {
    return 0.0f;
}

float powIn(float t, float p) {
    return power(t, orDefault(p, 2.0f));
}

float powOut(float t, float p) {
    return power(t, 1.0f / orDefault(p, 2.0f));
}

float powInOut(float t, float p) {
    const float e = orDefault(p, 2.0f);
    // The base 2t - 2 is negative in the second half, so an odd power is negative and s has to
    // allow for it. At t = 0.75 exponent 2 gives -0.5 * (-2 + 0.25) = 0.875, exponent 3 gives 0.5
    // * (2 - 0.125) = 0.9375.
    const float s = std::fmod(std::trunc(p), 2.0f) != 0.0f ? 1.0f : -1.0f; // odd whole part
    if (t < 0.5f) {
        return 0.5f * power(2.0f * t, e);
    }
    return 0.5f * s * (2.0f * s + power(2.0f * t - 2.0f, e));
}

float expIn(float t, float p) {
    // With base 2 the formula would give 2^-10 - 0.001, about -0.00002, so the start is returned
    // exactly.
    if (t == 0.0f) {
        return 0.0f;
    }
    return power(orDefault(p, 2.0f), 10.0f * (t - 1.0f)) - 0.001f;
}

float expOut(float t, float p) {
    // With base 2 the formula would stop at 1 - 2^-10, about 0.999, but a TWEEN_BOOL property
    // switches only at exactly 1.
    if (t == 1.0f) {
        return 1.0f;
    }
    return 1.0f - power(orDefault(p, 2.0f), -10.0f * t);
}

float expInOut(float t, float p) {
    const float b = orDefault(p, 2.0f);
    if (t < 0.5f) {
        return 0.5f * power(b, 10.0f * (2.0f * t - 1.0f));
    }
    return 0.5f * (2.0f - power(b, -10.0f * (2.0f * t - 1.0f)));
}

float sineIn(float t, float p) {
    return power(1.0f - std::cos(halfPi * t), sineExponent(p));
}

float sineOut(float t, float p) {
    return power(std::sin(halfPi * t), sineExponent(p));
}

float sineInOut(float t, float p) {
    return power(0.5f * (1.0f - std::cos(pi * t)), sineExponent(p));
}

float elasticIn(float t, float p) {
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float q = orDefault(p, twoPi);
    return -power(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.0f - q / 4.0f) * 2.0f * pi / q);
}

float elasticOut(float t, float p) {
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float q = orDefault(p, twoPi);
    return power(2.0f, -10.0f * t) * std::sin((t - q / 4.0f) * 2.0f * pi / q) + 1.0f;
}

float elasticInOut(float t, float p) {
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float q = orDefault(p, twoPi);
    const float v = 2.0f * t - 1.0f;
    // At v = 0 the sine is -1, so both branches below give 0.5 there.
    const float wave = std::sin((v - q / 4.0f) * 2.0f * pi / q);
    if (v < 0.0f) {
        return -0.5f * power(2.0f, 10.0f * v) * wave;
    }
    return 0.5f * power(2.0f, -10.0f * v) * wave + 1.0f;
}

float bounceOut(float t, float) {
    return bounce(t);
}

float bounceIn(float t, float) {
    return 1.0f - bounce(1.0f - t);
}

float bounceInOut(float t, float) {
    if (t < 0.5f) {
        return 0.5f * (1.0f - bounce(1.0f - 2.0f * t));
    }
    return 0.5f * bounce(2.0f * t - 1.0f) + 0.5f;
}

float backIn(float t, float) {
    // Dips below 0 first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
    return t * t * (2.70158f * t - 1.70158f);
}

float backOut(float t, float) {
    const float u = t - 1.0f;
    return u * u * (2.70158f * u + 1.70158f) + 1.0f;
}

float backInOut(float t, float) {
    const float a = 2.0f * t;
    if (a < 1.0f) {
        return 0.5f * a * a * (3.5949094f * a - 2.5949094f);
    }
    const float c = a - 2.0f;
    return 0.5f * c * c * (3.5949094f * c + 2.5949094f) + 1.0f;
}

} // namespace easing
