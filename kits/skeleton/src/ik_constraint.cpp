/*
 * Turns one or two bones so that the end of the chain reaches for a target bone's world position.
 * The instance method picks the solver by the number of constrained bones; each solver moves the
 * target into the space the first bone is placed in, works out the rotations, and writes them
 * through updateWorldTransform, scaled by the mix. The solvers read applied values, so the target
 * and the first bone must have been updated earlier in the same pass.
 */
#include "zrspine/ik_constraint.h"

#include "zrspine/bone.h"
#include "zrspine/skeleton.h"

#include "math_util.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zrspine {

using detail::kRadDeg;

// Bones are looked up by index in the skeleton, which must have built its bones already. The
// pointers are borrowed from it.
IkConstraint::IkConstraint(const IkConstraintData& data, Skeleton& skeleton)
    : data_(data), target_(skeleton.bones()[static_cast<std::size_t>(data.target->index)].get())
{
    for (const BoneData* bone : data.bones)
        bones_.push_back(skeleton.bones()[static_cast<std::size_t>(bone->index)].get());
    setToSetupPose();
}

void IkConstraint::setToSetupPose()
{
    mix = data_.mix;
    softness = data_.softness;
    bendDirection = data_.bendDirection;
    compress = data_.compress;
    stretch = data_.stretch;
}

void IkConstraint::apply()
{
    if (bones_.size() == 1)
        apply(*bones_[0], target_->worldX, target_->worldY, compress, stretch, data_.uniform, mix);
    else if (bones_.size() == 2)
        apply(*bones_[0], *bones_[1], target_->worldX, target_->worldY, bendDirection, stretch, softness, mix);
}

void IkConstraint::apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                         float alpha)
{
    if (!bone.appliedValid)
        bone.updateAppliedTransform();
    const Skeleton& skeleton = bone.skeleton();
    float pa, pb, pc, pd, px, py;
    bone.parentTransform(pa, pb, pc, pd, px, py);
    // This becomes the turn still needed, not the final angle: the applied rotation and shear are
    // subtracted first and the direction to the target is added below.
    float rotationIK = -bone.ashearX - bone.arotation;
    float tx, ty;
    const TransformMode mode = bone.parent() ? bone.data().transformMode : TransformMode::Normal;
    if (mode == TransformMode::OnlyTranslation) {
        tx = targetX - bone.worldX;
        ty = targetY - bone.worldY;
    } else {
        if (mode == TransformMode::NoRotationOrReflection) {
            const float s = std::abs(pa * pd - pb * pc) / std::max(pa * pa + pc * pc, 0.00001f);
            const float sa = pa / skeleton.scaleX;
            const float sc = pc / skeleton.scaleY;
            pb = -sc * s * skeleton.scaleX;
            pd = sa * s * skeleton.scaleY;
            rotationIK += std::atan2(sc, sa) * kRadDeg;
        }
        const float x = targetX - px, y = targetY - py;
        const float det = pa * pd - pb * pc;
        // With a zero determinant the parent's matrix has no inverse and the target no local
        // position, so the bone keeps the world transform it has.
        if (det == 0.0f)
            return;
        tx = (x * pd - y * pb) / det - bone.ax;
        ty = (y * pa - x * pc) / det - bone.ay;
    }
    rotationIK += std::atan2(ty, tx) * kRadDeg;
    if (bone.ascaleX < 0.0f)
        rotationIK += 180.0f;
    // Takes the shorter way round before the mix scales it. From 170 degrees to a target at -170
    // the raw turn is -340, which becomes 20.
    if (rotationIK > 180.0f)
        rotationIK -= 360.0f;
    else if (rotationIK < -180.0f)
        rotationIK += 360.0f;
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        // For these modes the length is compared with a world distance, though the rotation above
        // used the parent's space.
        if (mode == TransformMode::NoScale || mode == TransformMode::NoScaleOrReflection) {
            tx = targetX - bone.worldX;
            ty = targetY - bone.worldY;
        }
        const float b = bone.data().length * sx;
        const float dd = std::sqrt(tx * tx + ty * ty);
        if ((compress && dd < b) || (stretch && dd > b && b > 0.0001f)) {
            // The scale change is mixed like the rotation: length 100, distance 150 and alpha 0.5
            // give a factor of 1.25.
            const float s = (dd / b - 1.0f) * alpha + 1.0f;
            sx *= s;
            if (uniform)
                sy *= s;
        }
    }
    bone.updateWorldTransform(bone.ax, bone.ay, bone.arotation + rotationIK * alpha, sx, sy, bone.ashearX,
                              bone.ashearY);
}

void IkConstraint::apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDir, bool stretch,
                         float softness, float alpha)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // The skeleton's update list leaves the child's update to this constraint, so its world
    // transform has to be computed here even when nothing is mixed in.
    if (alpha == 0.0f) {
        child.updateWorldTransform();
        return;
    }
    if (!parent.appliedValid)
        parent.updateAppliedTransform();
    if (!child.appliedValid)
        child.updateAppliedTransform();
    const float px = parent.ax, py = parent.ay;
    float psx = parent.ascaleX, psy = parent.ascaleY, csx = child.ascaleX;
    float sx = psx;
    float os1, os2;
    int s2;
    // The solve works with positive scales. Mirroring is kept aside as half turns in os1 and os2
    // and as a sign in s2, which is -1 when just one of the parent's axes is flipped, and is put
    // back when the rotations are written.
    if (psx < 0.0f) {
        psx = -psx;
        os1 = 180.0f;
        s2 = -1;
    } else {
        os1 = 0.0f;
        s2 = 1;
    }
    if (psy < 0.0f) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0.0f) {
        csx = -csx;
        os2 = 180.0f;
    } else {
        os2 = 0.0f;
    }
    const float cx = child.ax;
    float cy, cwx, cwy;
    float a = parent.a, b = parent.b, c = parent.c, d = parent.d;
    // With equal parent scales the child's tip moves on a circle and the law of cosines is enough.
    // Otherwise it moves on an ellipse, and the child's local y is taken as 0.
    const bool uniformScale = std::abs(psx - psy) <= 0.0001f;
    if (!uniformScale) {
        cy = 0.0f;
        cwx = a * cx + parent.worldX;
        cwy = c * cx + parent.worldY;
    } else {
        cy = child.ay;
        cwx = a * cx + b * cy + parent.worldX;
        cwy = c * cx + d * cy + parent.worldY;
    }
    float ppx, ppy;
    // From here a, b, c and d no longer hold the parent bone's own matrix but the one it is placed
    // in; later they are reused again as scratch values.
    parent.parentTransform(a, b, c, d, ppx, ppy);
    const float det = a * d - b * c;
    const float id = det != 0.0f ? 1.0f / det : 0.0f;
    float x = cwx - ppx, y = cwy - ppy;
    const float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child.data().length * csx;
    float a1, a2;
    // With both joints at one point there is no triangle to solve, so the parent alone aims at the
    // target and the child is written with rotation 0.
    if (l1 < 0.0001f) {
        apply(parent, targetX, targetY, false, stretch, false, alpha);
        child.updateWorldTransform(cx, cy, 0.0f, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
        return;
    }
    x = targetX - ppx;
    y = targetY - ppy;
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    if (softness != 0.0f) {
        softness *= psx * (csx + 1.0f) / 2.0f;
        const float td = std::sqrt(dd);
        // sd is how far the target has entered the soft zone before full reach; the target is then
        // pulled in so the chain straightens gradually. With unit scales, lengths 50 and 50,
        // softness 10 and distance 100, sd is 10, p becomes 0.025 and the distance used is 97.5.
        const float sd = td - l1 - l2 * psx + softness;
        if (sd > 0.0f) {
            float p = std::min(1.0f, sd / (softness * 2.0f)) - 1.0f;
            p = (sd - softness * (1.0f - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    bool solved = false;
    if (uniformScale) {
        l2 *= psx;
        // Law of cosines for the bend, where 0 is a straight chain. Lengths of 50 and 50 with dd
        // 5000 give cosine 0, a right angle. Beyond 1 the target is out of reach, below -1 it is
        // too close; clamping keeps acos defined.
        float cos = (dd - l1 * l1 - l2 * l2) / (2.0f * l1 * l2);
        if (cos < -1.0f) {
            cos = -1.0f;
        } else if (cos > 1.0f) {
            cos = 1.0f;
            if (stretch)
                sx *= (std::sqrt(dd) / (l1 + l2) - 1.0f) * alpha + 1.0f;
        }
        a2 = std::acos(cos) * static_cast<float>(bendDir);
        a = l1 + l2 * cos;
        b = l2 * std::sin(a2);
        // Direction to the target minus the direction of the bent chain's tip (a, b), done in one
        // atan2.
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
        solved = true;
    } else {
        a = psx * l2;
        b = psy * l2;
        // Finds where the tip's ellipse, centred l1 along the x axis, meets the circle through the
        // target. c2, c1 and c are the coefficients of a quadratic in x, and the root of smaller
        // magnitude is used.
        const float aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        c = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2.0f * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4.0f * c2 * c;
        if (d >= 0.0f) {
            float q = std::sqrt(d);
            if (c1 < 0.0f)
                q = -q;
            q = -(c1 + q) / 2.0f;
            const float r0 = q / c2, r1 = c / q;
            const float r = std::abs(r0) < std::abs(r1) ? r0 : r1;
            // A root further out than the target's distance has no real y, so it falls through to
            // the search below.
            if (r * r <= dd) {
                y = std::sqrt(dd - r * r) * static_cast<float>(bendDir);
                a1 = ta - std::atan2(y, r);
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved) {
            // The curves do not meet, so the ellipse's nearest and farthest points stand in. The
            // search starts at its two ends on the x axis and also tries the turning point between
            // them; the target's squared distance then picks the closer extreme.
            float minAngle = pi, minX = l1 - a, minDist = minX * minX, minY = 0.0f;
            float maxAngle = 0.0f, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0.0f;
            c = -a * l1 / (aa - bb);
            if (c >= -1.0f && c <= 1.0f) {
                c = std::acos(c);
                x = a * std::cos(c) + l1;
                y = b * std::sin(c);
                d = x * x + y * y;
                if (d < minDist) {
                    minAngle = c;
                    minDist = d;
                    minX = x;
                    minY = y;
                }
                if (d > maxDist) {
                    maxAngle = c;
                    maxDist = d;
                    maxX = x;
                    maxY = y;
                }
            }
            const float bend = static_cast<float>(bendDir);
            if (dd <= (minDist + maxDist) / 2.0f) {
                a1 = ta - std::atan2(minY * bend, minX);
                a2 = minAngle * bend;
            } else {
                a1 = ta - std::atan2(maxY * bend, maxX);
                a2 = maxAngle * bend;
            }
        }
    }
    // The solve measured the first bone along the line to the child's origin. os is that line's
    // angle from the bone's x axis, so it comes off the parent's turn and goes onto the child's: a
    // child at (10, 10) gives 45 degrees.
    const float os = std::atan2(cy, cx) * static_cast<float>(s2);
    float rotation = parent.arotation;
    a1 = (a1 - os) * kRadDeg + os1 - rotation;
    if (a1 > 180.0f)
        a1 -= 360.0f;
    else if (a1 < -180.0f)
        a1 += 360.0f;
    // The parent goes first because the child's world transform builds on it. Its shear is written
    // as 0, while the child keeps its own.
    parent.updateWorldTransform(px, py, rotation + a1 * alpha, sx, parent.ascaleY, 0.0f, 0.0f);
    rotation = child.arotation;
    a2 = ((a2 + os) * kRadDeg - child.ashearX) * static_cast<float>(s2) + os2 - rotation;
    if (a2 > 180.0f)
        a2 -= 360.0f;
    else if (a2 < -180.0f)
        a2 += 360.0f;
    child.updateWorldTransform(cx, cy, rotation + a2 * alpha, child.ascaleX, child.ascaleY, child.ashearX,
                               child.ashearY);
}

} // namespace zrspine
