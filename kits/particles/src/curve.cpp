#include <zrfx/curve.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zrfx {

void AttributeNode::setCurvePoints(float leftX, float leftY, float rightX, float rightY)
{
    isCurve = true;
    leftCurvePointX = leftX;
    leftCurvePointY = leftY;
    rightCurvePointX = rightX;
    rightCurvePointY = rightY;
}

AttributeNode& Curve::addNode(float frame, float value)
{
    table_.clear();
    const auto at = std::upper_bound(nodes_.begin(), nodes_.end(), frame,
                                     [](float f, const AttributeNode& node) { return f < node.frame; });
    AttributeNode node;
    node.frame = frame;
    node.value = value;
    return *nodes_.insert(at, node);
}

float Curve::lastFrame() const
{
    return nodes_.empty() ? 0.0f : nodes_.back().frame;
}

float Curve::segmentValue(const AttributeNode& a, const AttributeNode& b, float frame) const
{
    const float span = b.frame - a.frame;
    if (span <= 0.0f) {
        return b.value;
    }
    if (!a.isCurve && !b.isCurve) {
        return a.value + (b.value - a.value) * (frame - a.frame) / span;
    }
    // Cubic Bezier from a to b; control x values are kept inside the segment so that x grows
    // with the parameter and each time has one value.
    const float x0 = a.frame;
    const float y0 = a.value;
    const float x1 = a.isCurve ? std::clamp(a.rightCurvePointX, a.frame, b.frame) : a.frame;
    const float y1 = a.isCurve ? a.rightCurvePointY : a.value;
    const float x2 = b.isCurve ? std::clamp(b.leftCurvePointX, a.frame, b.frame) : b.frame;
    const float y2 = b.isCurve ? b.leftCurvePointY : b.value;
    const float x3 = b.frame;
    const float y3 = b.value;
    const auto bezier = [](float p0, float p1, float p2, float p3, float t) {
        const float u = 1.0f - t;
        return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
    };
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (low + high);
        if (bezier(x0, x1, x2, x3, mid) < frame) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return bezier(y0, y1, y2, y3, 0.5f * (low + high));
}

float Curve::valueAt(float frame) const
{
    if (nodes_.empty()) {
        return default_;
    }
    if (frame <= nodes_.front().frame) {
        return nodes_.front().value;
    }
    if (frame >= nodes_.back().frame) {
        return nodes_.back().value;
    }
    const auto next = std::upper_bound(nodes_.begin(), nodes_.end(), frame,
                                       [](float f, const AttributeNode& node) { return f < node.frame; });
    const AttributeNode& a = *(next - 1);
    if (a.frame == frame) {
        return a.value;
    }
    return segmentValue(a, *next, frame);
}

void Curve::compile(float step)
{
    table_.clear();
    if (nodes_.empty() || !(step > 0.0f)) {
        return;
    }
    step_ = step;
    const auto count = static_cast<std::size_t>(std::ceil(lastFrame() / step)) + 1;
    table_.resize(count + 1);
    for (std::size_t i = 0; i < table_.size(); ++i) {
        table_[i] = valueAt(static_cast<float>(i) * step);
    }
}

float Curve::lookup(float frame) const
{
    if (table_.empty()) {
        return valueAt(frame);
    }
    const float position = frame / step_;
    if (!(position > 0.0f)) {
        return table_.front();
    }
    const auto index = static_cast<std::size_t>(position);
    if (index + 1 >= table_.size()) {
        return table_.back();
    }
    const float fraction = position - static_cast<float>(index);
    return table_[index] + (table_[index + 1] - table_[index]) * fraction;
}

} // namespace zrfx
