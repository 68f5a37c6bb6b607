#pragma once

#include <map>
#include <string_view>
#include <utility>

namespace zrspine {

class Animation;
class SkeletonData;

// Mix durations (seconds) used when one animation replaces another on a track.
class AnimationStateData {
public:
    // The skeleton data must outlive this object.
    explicit AnimationStateData(const SkeletonData& skeletonData) : skeletonData_(skeletonData) {}

    const SkeletonData& skeletonData() const { return skeletonData_; }

    // Used for pairs without a mix of their own.
    float defaultMix = 0.0f;

    // False (nothing stored) when either animation name is unknown.
    bool setMix(std::string_view fromName, std::string_view toName, float duration);
    void setMix(const Animation& from, const Animation& to, float duration);
    float getMix(const Animation& from, const Animation& to) const;

private:
    const SkeletonData& skeletonData_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

} // namespace zrspine
