#include "zrspine/curve_timeline.h"

namespace zrspine {

namespace {
constexpr float kLinear = 0.0f;
constexpr float kStepped = 1.0f;
constexpr float kBezier = 2.0f;
} // namespace

CurveTimeline::CurveTimeline(std::size_t frameCount, std::size_t stride)
    : Timeline(frameCount), stride_(stride), values_(frameCount * stride, 0.0f),
      curves_(frameCount > 0 ? (frameCount - 1) * kCurveEntry : 0, kLinear)
{
}

void CurveTimeline::setLinear(std::size_t frame) { curves_[frame * kCurveEntry] = kLinear; }

void CurveTimeline::setStepped(std::size_t frame) { curves_[frame * kCurveEntry] = kStepped; }

void CurveTimeline::setCurve(std::size_t frame, float cx1, float cy1, float cx2, float cy2)
{
    // The curve is kept as evenly spaced samples of its parameter and read back piecewise linearly.
    std::size_t i = frame * kCurveEntry;
    curves_[i++] = kBezier;
    for (std::size_t k = 1; k <= kBezierPoints; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(kBezierPoints + 1);
        const float u = 1.0f - t;
        const float w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
        curves_[i++] = w1 * cx1 + w2 * cx2 + w3;
        curves_[i++] = w1 * cy1 + w2 * cy2 + w3;
    }
}

float CurveTimeline::curvePercent(std::size_t frame, float percent) const
{
    std::size_t i = frame * kCurveEntry;
    const float kind = curves_[i];
    if (kind == kLinear)
        return percent;
    if (kind == kStepped)
        return 0.0f;
    ++i;
    float prevX = 0.0f, prevY = 0.0f;
    for (std::size_t k = 0; k < kBezierPoints; ++k, i += 2) {
        const float x = curves_[i];
        const float y = curves_[i + 1];
        if (x >= percent) {
            if (x == prevX)
                return y;
            return prevY + (y - prevY) * (percent - prevX) / (x - prevX);
        }
        prevX = x;
        prevY = y;
    }
    if (prevX >= 1.0f)
        return 1.0f;
    return prevY + (1.0f - prevY) * (percent - prevX) / (1.0f - prevX);
}

float CurveTimeline::percentAt(std::size_t frame, float time) const
{
    const float t0 = times_[frame];
    const float t1 = times_[frame + 1];
    // Measured back from the later key, as the format's runtimes measure it: equal on paper to
    // (time - t0) / (t1 - t0) but not in floats, and a rotation mix near a tie turns on the last bits.
    return curvePercent(frame, t1 > t0 ? 1.0f - (time - t1) / (t0 - t1) : 0.0f);
}

void CurveTimeline::sample(float time, float* out) const
{
    const std::size_t last = times_.size() - 1;
    if (time >= times_[last]) {
        for (std::size_t j = 0; j < stride_; ++j)
            out[j] = values_[last * stride_ + j];
        return;
    }
    const std::size_t frame = frameAt(time);
    const float percent = percentAt(frame, time);
    const float* from = &values_[frame * stride_];
    const float* to = from + stride_;
    for (std::size_t j = 0; j < stride_; ++j)
        out[j] = from[j] + (to[j] - from[j]) * percent;
}

} // namespace zrspine
