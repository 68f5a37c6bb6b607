#pragma once

#include "zrspine/bone_data.h"

#include <vector>

namespace zrspine {

class Skeleton;

// One bone of a skeleton: its local pose (degrees, skeleton units) and its computed world transform.
class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    const BoneData& data() const { return data_; }
    Skeleton& skeleton() const { return skeleton_; }
    Bone* parent() const { return parent_; }
    const std::vector<Bone*>& children() const { return children_; }

    // Local pose, set by animations and by the host.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    // Local pose last used to compute the world transform (differs from the above after IK).
    float ax = 0.0f, ay = 0.0f, arotation = 0.0f, ascaleX = 1.0f, ascaleY = 1.0f, ashearX = 0.0f, ashearY = 0.0f;
    bool appliedValid = false;
    // World transform: world = [a b; c d] * local + (worldX, worldY).
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, worldX = 0.0f, worldY = 0.0f;
    // False while the bone's skin is not set; inactive bones are neither posed nor animated.
    bool active = true;

    void setToSetupPose();
    // Computes the world transform from the local pose and the parent's world transform.
    void updateWorldTransform();
    void updateWorldTransform(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                              float shearY);
    // Recomputes the applied local pose from the world transform.
    void updateAppliedTransform();

    // World rotation of the local x axis, degrees.
    float worldRotationX() const;

    // Parent world transform as this bone sees it; for the root, the skeleton's placement.
    void parentTransform(float& pa, float& pb, float& pc, float& pd, float& px, float& py) const;

private:
    friend class Skeleton;
    const BoneData& data_;
    Skeleton& skeleton_;
    Bone* parent_;
    std::vector<Bone*> children_;
    bool sorted_ = false;
};

} // namespace zrspine
