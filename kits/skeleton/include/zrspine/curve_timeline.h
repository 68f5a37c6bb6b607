#pragma once

#include "zrspine/timeline.h"

#include <cstddef>
#include <vector>

namespace zrspine {

// A timeline whose keys hold `stride` numbers and are joined by linear, stepped or Bezier curves.
class CurveTimeline : public Timeline {
public:
    // The curve from key k to key k + 1.
    void setLinear(std::size_t frame);
    void setStepped(std::size_t frame);
    // Cubic Bezier from (0, 0) to (1, 1) with the control points (cx1, cy1) and (cx2, cy2).
    void setCurve(std::size_t frame, float cx1, float cy1, float cx2, float cy2);
    // Eased fraction of the way from key `frame` to the next, for a linear fraction `percent` (0..1).
    float curvePercent(std::size_t frame, float percent) const;
    // Eased fraction of the way from key `frame` to the next at `time`, which lies between the two.
    float percentAt(std::size_t frame, float time) const;

protected:
    CurveTimeline(std::size_t frameCount, std::size_t stride);

    // Writes the `stride` interpolated key values at `time` (not before the first key) into out.
    void sample(float time, float* out) const;

    std::size_t stride_;
    std::vector<float> values_; // stride numbers per key

private:
    static constexpr std::size_t kBezierPoints = 9; // samples between the curve's end points
    static constexpr std::size_t kCurveEntry = 1 + kBezierPoints * 2;
    std::vector<float> curves_; // per key: kind, then x, y of each sample
};

} // namespace zrspine
