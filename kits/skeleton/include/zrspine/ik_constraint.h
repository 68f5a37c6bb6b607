#pragma once

#include "zrspine/ik_constraint_data.h"

#include <vector>

namespace zrspine {

class Bone;
class Skeleton;

// Turns one or two bones so that the end of the chain points at (or reaches) the target bone.
class IkConstraint {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);

    const IkConstraintData& data() const { return data_; }
    const std::vector<Bone*>& bones() const { return bones_; }
    Bone* target() const { return target_; }

    float mix = 1.0f;
    float softness = 0.0f;
    int bendDirection = 1;
    bool compress = false;
    bool stretch = false;
    bool active = true;

    void setToSetupPose();
    // Poses the bones; their world transforms are computed here.
    void apply();

    static void apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                      float alpha);
    static void apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                      float softness, float alpha);

private:
    const IkConstraintData& data_;
    std::vector<Bone*> bones_;
    Bone* target_;
};

} // namespace zrspine
