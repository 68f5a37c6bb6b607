#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

// Exact sums and products of doubles, kept as floating-point expansions: a number is the exact
// sum of components that do not overlap in their bits. Each sum or product of two components
// is split into its rounded value and its rounding error, which is itself a component, so
// nothing is lost as long as no step overflows or underflows.
namespace zrtri::exact {

// The rounded sum and its exact error: hi + lo == a + b.
inline std::pair<double, double> twoSum(double a, double b)
{
    const double hi = a + b;
    const double bPart = hi - a;
    const double aPart = hi - bPart;
    return {hi, (a - aPart) + (b - bPart)};
}

// The rounded product and its exact error, exact while the error is not below the smallest
// subnormal and the product does not overflow.
inline std::pair<double, double> twoProduct(double a, double b)
{
    const double hi = a * b;
    return {hi, std::fma(a, b, -hi)};
}

inline bool isZero(double a) { return a == 0.0; }
inline double negated(double a) { return -a; }
inline int signOf(double a) { return (a > 0.0) - (a < 0.0); }

// A double with its own exponent: mantissa * 2^exponent, the mantissa 0 or of magnitude in
// [0.5, 1). Sums and products round exactly as doubles would with an unbounded exponent, so
// expansions of WideReal stay exact where the coordinates span more than the double range.
// WideReal{} is zero; left uninitialised otherwise, so that arrays of it cost nothing.
struct WideReal {
    double mantissa;
    int exponent;

    static WideReal of(double value, int extraExponent = 0)
    {
        int e = 0;
        const double m = std::frexp(value, &e);
        return m == 0.0 ? WideReal{} : WideReal{m, e + extraExponent};
    }
};

// Two wide numbers further apart than this in exponent cannot round into each other: the
// smaller is far below half an ulp of the larger.
inline constexpr int kSeparateExponents = 600;

inline std::pair<WideReal, WideReal> twoSum(WideReal a, WideReal b)
{
    if (a.mantissa == 0.0) {
        return {b, {}};
    }
    if (b.mantissa == 0.0) {
        return {a, {}};
    }
    if (a.exponent < b.exponent) {
        std::swap(a, b);
    }
    const int gap = a.exponent - b.exponent;
    if (gap > kSeparateExponents) {
        return {a, b};
    }
    // Relative to a's exponent, b stays a normal double with all its bits, and the sum of the
    // two cannot leave the normal range unless it is exact.
    const auto [hi, lo] = twoSum(a.mantissa, std::ldexp(b.mantissa, -gap));
    return {WideReal::of(hi, a.exponent), WideReal::of(lo, a.exponent)};
}

inline std::pair<WideReal, WideReal> twoProduct(WideReal a, WideReal b)
{
    if (a.mantissa == 0.0 || b.mantissa == 0.0) {
        return {};
    }
    // Mantissas in [0.5, 1) multiply to at least 2^-2 with an error of at least 2^-106.
    const auto [hi, lo] = twoProduct(a.mantissa, b.mantissa);
    const int exponent = a.exponent + b.exponent;
    return {WideReal::of(hi, exponent), WideReal::of(lo, exponent)};
}

inline bool isZero(WideReal a) { return a.mantissa == 0.0; }
inline WideReal negated(WideReal a) { return {-a.mantissa, a.exponent}; }
inline int signOf(WideReal a) { return signOf(a.mantissa); }

// An exact number as components in increasing magnitude that do not overlap, without zeros.
// The largest component then outweighs all the others together and carries the sign.
// Each added value makes at most one more component, so the capacity of sums and products
// follows from their operands' and the parts live on the stack.
template <typename Real, std::size_t Capacity>
class Expansion {
public:
    Expansion() = default;

    // Adds one number: it is carried up through the components, each step leaving behind
    // the rounding error of its sum. The result again has components that do not overlap.
    void add(Real value)
    {
        Real carry = value;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const auto [sum, error] = twoSum(carry, parts_[i]);
            carry = sum;
            if (!isZero(error)) {
                parts_[kept++] = error;
            }
        }
        size_ = kept;
        if (!isZero(carry)) {
            parts_[size_++] = carry;
        }
    }

    template <std::size_t OtherCapacity>
    void add(const Expansion<Real, OtherCapacity>& other)
    {
        for (const Real& part : other.parts()) {
            add(part);
        }
    }

    template <std::size_t OtherCapacity>
    void subtract(const Expansion<Real, OtherCapacity>& other)
    {
        for (const Real& part : other.parts()) {
            add(negated(part));
        }
    }

    template <std::size_t OtherCapacity>
    Expansion<Real, 2 * Capacity * OtherCapacity> times(const Expansion<Real, OtherCapacity>& other) const
    {
        Expansion<Real, 2 * Capacity * OtherCapacity> product;
        for (const Real& a : parts()) {
            for (const Real& b : other.parts()) {
                const auto [hi, lo] = twoProduct(a, b);
                product.add(lo);
                product.add(hi);
            }
        }
        return product;
    }

    int sign() const { return size_ == 0 ? 0 : signOf(parts_[size_ - 1]); }

    std::span<const Real> parts() const { return {parts_.data(), size_}; }

private:
    // Only the first size_ parts are ever read.
    std::array<Real, Capacity> parts_;
    std::size_t size_ = 0;
};

} // namespace zrtri::exact
