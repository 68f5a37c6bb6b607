#include "zrspine/bone.h"

#include "zrspine/skeleton.h"

#include "math_util.h"

#include <cmath>

namespace zrspine {

namespace {

using detail::cosDeg;
using detail::kRadDeg;
using detail::sinDeg;

// A linear map of the plane, [a b; c d]: its columns are the images of the x and y axes.
struct Axes {
    float a, b, c, d;

    Axes then(const Axes& inner) const
    {
        return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
                c * inner.b + d * inner.d};
    }
    float determinant() const { return a * d - b * c; }
};

// The axes of a local pose: x turned by rotation + shearX, y by rotation + 90 + shearY, each scaled.
Axes poseAxes(float rotation, float shearX, float shearY, float scaleX, float scaleY)
{
    const float xAngle = rotation + shearX;
    const float yAngle = rotation + 90.0f + shearY;
    return {cosDeg(xAngle) * scaleX, cosDeg(yAngle) * scaleY, sinDeg(xAngle) * scaleX, sinDeg(yAngle) * scaleY};
}

// Bones that leave out part of their parent's transform still take the skeleton's own scale (its flips
// included), row by row.
Axes withSkeletonScale(Axes axes, float scaleX, float scaleY)
{
    axes.a *= scaleX;
    axes.b *= scaleX;
    axes.c *= scaleY;
    axes.d *= scaleY;
    return axes;
}

// The parent's axes with their rotation and mirroring taken out but their scale and shear kept; `turn` is the
// rotation taken out, which the bone's own rotation is measured against.
Axes parentWithoutTurn(const Axes& parent, float skeletonScaleX, float skeletonScaleY, float& turn)
{
    const float xLengthSquared = parent.a * parent.a + parent.c * parent.c;
    if (xLengthSquared <= 0.0001f) {
        // No x axis to measure the turn by: the y axis gives it.
        turn = 90.0f - std::atan2(parent.d, parent.b) * kRadDeg;
        return {0.0f, -parent.b, 0.0f, parent.d};
    }
    const float yOverX = std::abs(parent.determinant()) / xLengthSquared;
    const float xa = parent.a / skeletonScaleX;
    const float xc = parent.c / skeletonScaleY;
    turn = std::atan2(xc, xa) * kRadDeg;
    // The y axis square to the x axis, as long as the parent's area asks.
    return {xa, -xc * yOverX, xc, xa * yOverX};
}

// Unit axes turned the way the parent turns the bone's own direction; mirrored like the parent when the
// bone keeps reflection.
Axes parentWithoutScale(const Axes& parent, float rotation, float skeletonScaleX, float skeletonScaleY,
                        bool keepReflection)
{
    const float cos = cosDeg(rotation);
    const float sin = sinDeg(rotation);
    float xa = (parent.a * cos + parent.b * sin) / skeletonScaleX;
    float xc = (parent.c * cos + parent.d * sin) / skeletonScaleY;
    const float length = std::sqrt(xa * xa + xc * xc);
    if (length > 0.00001f) {
        xa /= length;
        xc /= length;
    } else {
        xa = 0.0f;
        xc = 0.0f;
    }
    float yLength = std::sqrt(xa * xa + xc * xc);
    const bool parentMirrors = parent.determinant() < 0.0f;
    const bool skeletonMirrors = (skeletonScaleX < 0.0f) != (skeletonScaleY < 0.0f);
    if (keepReflection && parentMirrors != skeletonMirrors)
        yLength = -yLength;
    const float yAngle = std::atan2(xc, xa) * kRadDeg + 90.0f;
    return {xa, cosDeg(yAngle) * yLength, xc, sinDeg(yAngle) * yLength};
}

} // namespace

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent) : data_(data), skeleton_(skeleton), parent_(parent)
{
    if (parent)
        parent->children_.push_back(this);
    setToSetupPose();
}

void Bone::setToSetupPose()
{
    x = data_.x;
    y = data_.y;
    rotation = data_.rotation;
    scaleX = data_.scaleX;
    scaleY = data_.scaleY;
    shearX = data_.shearX;
    shearY = data_.shearY;
}

void Bone::updateWorldTransform() { updateWorldTransform(x, y, rotation, scaleX, scaleY, shearX, shearY); }

void Bone::parentTransform(float& pa, float& pb, float& pc, float& pd, float& px, float& py) const
{
    if (!parent_) {
        // The skeleton's own placement stands in for a parent.
        pa = skeleton_.scaleX;
        pb = 0.0f;
        pc = 0.0f;
        pd = skeleton_.scaleY;
        px = skeleton_.x;
        py = skeleton_.y;
        return;
    }
    pa = parent_->a;
    pb = parent_->b;
    pc = parent_->c;
    pd = parent_->d;
    px = parent_->worldX;
    py = parent_->worldY;
}

void Bone::updateWorldTransform(float lx, float ly, float lrotation, float lscaleX, float lscaleY, float lshearX,
                                float lshearY)
{
    Axes parent{};
    float originX = 0.0f, originY = 0.0f;
    parentTransform(parent.a, parent.b, parent.c, parent.d, originX, originY);

    // The bone's origin always follows the whole parent transform.
    worldX = parent.a * lx + parent.b * ly + originX;
    worldY = parent.c * lx + parent.d * ly + originY;

    const float sx = skeleton_.scaleX;
    const float sy = skeleton_.scaleY;
    Axes world{};
    switch (parent_ ? data_.transformMode : TransformMode::Normal) {
    case TransformMode::Normal:
        world = parent.then(poseAxes(lrotation, lshearX, lshearY, lscaleX, lscaleY));
        break;
    case TransformMode::OnlyTranslation:
        world = withSkeletonScale(poseAxes(lrotation, lshearX, lshearY, lscaleX, lscaleY), sx, sy);
        break;
    case TransformMode::NoRotationOrReflection: {
        float turn = 0.0f;
        const Axes frame = parentWithoutTurn(parent, sx, sy, turn);
        world = withSkeletonScale(frame.then(poseAxes(lrotation - turn, lshearX, lshearY, lscaleX, lscaleY)), sx, sy);
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // The frame already carries the bone's rotation; the pose adds only shear and scale.
        const Axes frame =
            parentWithoutScale(parent, lrotation, sx, sy, data_.transformMode == TransformMode::NoScale);
        world = withSkeletonScale(frame.then(poseAxes(0.0f, lshearX, lshearY, lscaleX, lscaleY)), sx, sy);
        break;
    }
    }
    a = world.a;
    b = world.b;
    c = world.c;
    d = world.d;

    ax = lx;
    ay = ly;
    arotation = lrotation;
    ascaleX = lscaleX;
    ascaleY = lscaleY;
    ashearX = lshearX;
    ashearY = lshearY;
    appliedValid = true;
}

void Bone::updateAppliedTransform()
{
    Axes parent{};
    float originX = 0.0f, originY = 0.0f;
    parentTransform(parent.a, parent.b, parent.c, parent.d, originX, originY);
    const float determinant = parent.determinant();
    const float inverseDeterminant = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    const Axes inverse{parent.d * inverseDeterminant, -parent.b * inverseDeterminant, -parent.c * inverseDeterminant,
                       parent.a * inverseDeterminant};

    // Local position and axes: the world ones seen through the inverse of the parent.
    const float dx = worldX - originX;
    const float dy = worldY - originY;
    ax = inverse.a * dx + inverse.b * dy;
    ay = inverse.c * dx + inverse.d * dy;
    const Axes local = inverse.then(Axes{a, b, c, d});

    // Read back as rotation, scale and a shear of the y axis only.
    ashearX = 0.0f;
    const float xLength = std::sqrt(local.a * local.a + local.c * local.c);
    if (xLength > 0.0001f) {
        const float localDeterminant = local.determinant();
        arotation = std::atan2(local.c, local.a) * kRadDeg;
        ascaleX = xLength;
        ascaleY = localDeterminant / xLength;
        ashearY = std::atan2(local.a * local.b + local.c * local.d, localDeterminant) * kRadDeg;
    } else {
        // The x axis collapsed: the y axis alone gives the rotation.
        arotation = 90.0f - std::atan2(local.d, local.b) * kRadDeg;
        ascaleX = 0.0f;
        ascaleY = std::sqrt(local.b * local.b + local.d * local.d);
        ashearY = 0.0f;
    }
    appliedValid = true;
}

float Bone::worldRotationX() const { return std::atan2(c, a) * kRadDeg; }

} // namespace zrspine
