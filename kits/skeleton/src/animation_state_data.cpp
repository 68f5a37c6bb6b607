/*
 * Keeps a mix duration for a pair of animations, keyed by their addresses with from first; a pair
 * with no entry gets defaultMix.
 */
#include "zrspine/animation_state_data.h"

#include "zrspine/skeleton_data.h"

namespace zrspine {

bool AnimationStateData::setMix(std::string_view fromName, std::string_view toName, float duration)
{
    const Animation* from = skeletonData_.findAnimation(fromName);
    const Animation* to = skeletonData_.findAnimation(toName);
    // If either name is not found, the stored durations stay untouched.
    if (!from || !to)
        return false;
    setMix(*from, *to, duration);
    return true;
}

void AnimationStateData::setMix(const Animation& from, const Animation& to, float duration)
{
    mixes_[{&from, &to}] = duration;
}

float AnimationStateData::getMix(const Animation& from, const Animation& to) const
{
    const auto it = mixes_.find({&from, &to});
    return it == mixes_.end() ? defaultMix : it->second;
}

} // namespace zrspine
