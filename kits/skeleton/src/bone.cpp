#include "zrspine/bone.h"

#include "zrspine/skeleton.h"

#include "math_util.h"

#include <cmath>
#include <numbers>

namespace zrspine {

using detail::cosDeg;
using detail::kRadDeg;
using detail::sinDeg;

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
    if (parent_) {
        pa = parent_->a;
        pb = parent_->b;
        pc = parent_->c;
        pd = parent_->d;
        px = parent_->worldX;
        py = parent_->worldY;
    } else {
        pa = skeleton_.scaleX;
        pb = 0.0f;
        pc = 0.0f;
        pd = skeleton_.scaleY;
        px = skeleton_.x;
        py = skeleton_.y;
    }
}

void Bone::updateWorldTransform(float lx, float ly, float lrotation, float lscaleX, float lscaleY, float lshearX,
                                float lshearY)
{
    ax = lx;
    ay = ly;
    arotation = lrotation;
    ascaleX = lscaleX;
    ascaleY = lscaleY;
    ashearX = lshearX;
    ashearY = lshearY;
    appliedValid = true;

    float pa, pb, pc, pd, px, py;
    parentTransform(pa, pb, pc, pd, px, py);
    worldX = pa * lx + pb * ly + px;
    worldY = pc * lx + pd * ly + py;

    const TransformMode mode = parent_ ? data_.transformMode : TransformMode::Normal;
    const float sx = skeleton_.scaleX;
    const float sy = skeleton_.scaleY;
    switch (mode) {
    case TransformMode::Normal: {
        const float rotationY = lrotation + 90.0f + lshearY;
        const float la = cosDeg(lrotation + lshearX) * lscaleX;
        const float lb = cosDeg(rotationY) * lscaleY;
        const float lc = sinDeg(lrotation + lshearX) * lscaleX;
        const float ld = sinDeg(rotationY) * lscaleY;
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        return;
    }
    case TransformMode::OnlyTranslation: {
        const float rotationY = lrotation + 90.0f + lshearY;
        a = cosDeg(lrotation + lshearX) * lscaleX;
        b = cosDeg(rotationY) * lscaleY;
        c = sinDeg(lrotation + lshearX) * lscaleX;
        d = sinDeg(rotationY) * lscaleY;
        break;
    }
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale and shear but drop its rotation and any mirroring.
        float s = pa * pa + pc * pc;
        float parentRotation;
        if (s > 0.0001f) {
            s = std::abs(pa * pd - pb * pc) / s;
            pa /= sx;
            pc /= sy;
            pb = pc * s;
            pd = pa * s;
            parentRotation = std::atan2(pc, pa) * kRadDeg;
        } else {
            pa = 0.0f;
            pc = 0.0f;
            parentRotation = 90.0f - std::atan2(pd, pb) * kRadDeg;
        }
        const float rx = lrotation + lshearX - parentRotation;
        const float ry = lrotation + lshearY - parentRotation + 90.0f;
        const float la = cosDeg(rx) * lscaleX;
        const float lb = cosDeg(ry) * lscaleY;
        const float lc = sinDeg(rx) * lscaleX;
        const float ld = sinDeg(ry) * lscaleY;
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Follow the parent's rotation (and, for NoScale, its mirroring) with unit scale.
        const float cos = cosDeg(lrotation);
        const float sin = sinDeg(lrotation);
        float za = (pa * cos + pb * sin) / sx;
        float zc = (pc * cos + pd * sin) / sy;
        float s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001f)
            s = 1.0f / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        if (mode == TransformMode::NoScale && ((pa * pd - pb * pc < 0.0f) != ((sx < 0.0f) != (sy < 0.0f))))
            s = -s;
        const float r = std::numbers::pi_v<float> / 2.0f + std::atan2(zc, za);
        const float zb = std::cos(r) * s;
        const float zd = std::sin(r) * s;
        const float la = cosDeg(lshearX) * lscaleX;
        const float lb = cosDeg(90.0f + lshearY) * lscaleY;
        const float lc = sinDeg(lshearX) * lscaleX;
        const float ld = sinDeg(90.0f + lshearY) * lscaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

void Bone::updateAppliedTransform()
{
    appliedValid = true;
    float pa, pb, pc, pd, px, py;
    parentTransform(pa, pb, pc, pd, px, py);
    const float det = pa * pd - pb * pc;
    const float pid = det != 0.0f ? 1.0f / det : 0.0f;
    const float dx = worldX - px;
    const float dy = worldY - py;
    ax = (dx * pd - dy * pb) * pid;
    ay = (dy * pa - dx * pc) * pid;
    const float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    const float ra = ia * a - ib * c;
    const float rb = ia * b - ib * d;
    const float rc = id * c - ic * a;
    const float rd = id * d - ic * b;
    ashearX = 0.0f;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    if (ascaleX > 0.0001f) {
        const float localDet = ra * rd - rb * rc;
        ascaleY = localDet / ascaleX;
        ashearY = std::atan2(ra * rb + rc * rd, localDet) * kRadDeg;
        arotation = std::atan2(rc, ra) * kRadDeg;
    } else {
        ascaleX = 0.0f;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0.0f;
        arotation = 90.0f - std::atan2(rd, rb) * kRadDeg;
    }
}

float Bone::worldRotationX() const { return std::atan2(c, a) * kRadDeg; }

} // namespace zrspine
