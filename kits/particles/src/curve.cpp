/*
 * Evaluates values keyed over time in two ways: valueAt works from the sorted keys, while lookup
 * interpolates in a table that compile samples at a fixed step. Adding a key drops the table, and
 * lookup then falls back to valueAt until compile succeeds again. Near a jump, where two keys
 * share a frame, lookup also goes to valueAt, so the table never blurs it.
 */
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
    jumps_.clear();
    // A key goes after those already at its frame, so the order of calls shapes a jump: adding
    // (100, 1) and then (100, 5) runs up to 1 and reads 5 from 100 on. Use the returned reference
    // before adding another key, since an insertion can move the nodes.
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
        // Not a + (b - a) * t: the difference of two large values of either sign overflows.
        return std::lerp(a.value, b.value, (frame - a.frame) / span);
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
    // Bisection finds the parameter whose x is the wanted time, which relies on x never falling.
    // 24 halvings narrow it to about 6e-8.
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
    if (!(frame >= nodes_.front().frame)) { // before the first key, or not a number
        return nodes_.front().value;
    }
    // With the last key handled here, the search below always finds a later key to dereference.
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

bool Curve::compile(float step)
{
    table_.clear();
    jumps_.clear();
    if (nodes_.empty()) {
        return true;
    }
    // Written as a negation so that a NaN step is refused too.
    if (!(step > 0.0f) || !std::isfinite(step)) {
        return false;
    }
    for (const AttributeNode& node : nodes_) {
        if (!std::isfinite(node.frame) || !std::isfinite(node.value)) {
            return false;
        }
        if (node.isCurve && !(std::isfinite(node.leftCurvePointX) && std::isfinite(node.leftCurvePointY) &&
                              std::isfinite(node.rightCurvePointX) && std::isfinite(node.rightCurvePointY))) {
            return false;
        }
    }
    // The table spans 0 to the last key; keys before 0 only shape the first segment.
    const double cells = std::ceil(std::max(static_cast<double>(lastFrame()), 0.0) / static_cast<double>(step));
    // Compared as a double, before the cast, so that a huge key time cannot overflow the count. A
    // last key at 100 with step 30 gives 4 cells and 6 entries, sampled from 0 to 150.
    if (cells + 2.0 > static_cast<double>(kMaxTableEntries)) {
        return false;
    }
    step_ = step;
    const auto count = static_cast<std::size_t>(cells) + 2;
    table_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        table_[i] = valueAt(static_cast<float>(i) * step);
        // Finite keys can still overflow inside the Bezier. Dropping the table leaves lookup on
        // valueAt.
        if (!std::isfinite(table_[i])) {
            table_.clear();
            return false;
        }
    }
    // Interpolating across a jump would smear it over a cell: mark the cells around each.
    jumps_.assign(count, false);
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        if (nodes_[i].frame != nodes_[i - 1].frame || nodes_[i].frame < 0.0f) {
            continue;
        }
        // A jump at 100 with step 30 lies in cell 3, so cells 2 to 4 are marked.
        const auto cell = static_cast<std::size_t>(nodes_[i].frame / step);
        for (std::size_t c = cell == 0 ? 0 : cell - 1; c <= cell + 1 && c < count; ++c) {
            jumps_[c] = true;
        }
    }
    return true;
}

float Curve::lookup(float frame) const
{
    if (table_.empty()) {
        return valueAt(frame);
    }
    const float position = frame / step_;
    // Times up to 0 and NaN read the first entry, so a compiled curve ignores what its keys do
    // before 0.
    if (!(position > 0.0f)) {
        return table_.front();
    }
    if (position >= static_cast<float>(table_.size() - 1)) {
        return table_.back();
    }
    const auto index = static_cast<std::size_t>(position);
    if (jumps_[index]) {
        return valueAt(frame);
    }
    // Time 75 with step 30 is position 2.5: halfway between the samples for 60 and 90.
    const float fraction = position - static_cast<float>(index);
    return std::lerp(table_[index], table_[index + 1], fraction);
}

} // namespace zrfx
