#pragma once

#include <cstddef>
#include <vector>

namespace zrfx {

// One key of an attribute curve: the attribute's value at a time, with optional Bezier control
// points shaping the segments on either side.
struct AttributeNode {
    float frame = 0.0f; // time of the node (milliseconds, or 0..1 of a particle's life)
    float value = 0.0f;
    bool isCurve = false; // the control points below are set
    float leftCurvePointX = 0.0f;
    float leftCurvePointY = 0.0f;
    float rightCurvePointX = 0.0f;
    float rightCurvePointY = 0.0f;

    // Sets both control points and marks the node as curved.
    void setCurvePoints(float leftX, float leftY, float rightX, float rightY);
};

// An attribute that changes over time: keys joined by straight lines, or by cubic Bezier
// segments where a key has control points. Before the first key it holds the first value,
// after the last the last; without keys it holds its default.
class Curve {
public:
    explicit Curve(float defaultValue = 0.0f) : default_(defaultValue) {}

    // Adds a key, keeping the keys ordered by time (a key at an existing time goes after it).
    // The reference stays valid until the next key is added.
    AttributeNode& addNode(float frame, float value);
    const std::vector<AttributeNode>& nodes() const { return nodes_; }
    bool empty() const { return nodes_.empty(); }
    float defaultValue() const { return default_; }
    // Time of the last key (0 without keys).
    float lastFrame() const;

    // The exact value at the given time. Where several keys share a time, the value there and
    // from there on starts from the last of them.
    float valueAt(float frame) const;

    // Most entries a compiled table may have.
    static constexpr std::size_t kMaxTableEntries = 1u << 16;

    // Tabulates the curve every `step` time units from 0 to its last key, so that lookup()
    // costs one interpolation between two table entries. False, leaving the curve uncompiled,
    // when a key's time, value or control point is not finite, a value between keys is not
    // (keys near the ends of the float range) or the table would need more than
    // kMaxTableEntries entries: such a curve is malformed.
    bool compile(float step);
    bool compiled() const { return !table_.empty(); }
    // The tabulated value when compiled, else valueAt(); the same as valueAt() at keys that
    // share a time, where the value jumps.
    float lookup(float frame) const;

private:
    float segmentValue(const AttributeNode& a, const AttributeNode& b, float frame) const;

    std::vector<AttributeNode> nodes_;
    float default_;
    std::vector<float> table_;
    // Table cells a jump falls in (keys sharing a time); lookup() asks valueAt() there.
    std::vector<bool> jumps_;
    float step_ = 0.0f;
};

} // namespace zrfx
