#include "fuzz_targets.h"

#include "test_loader.h"

#include <zrspine/animation.h>
#include <zrspine/skeleton.h>
#include <zrspine/skeleton_data.h>
#include <zrspine/skeleton_json.h>

#include <vector>

namespace zr_fuzz {

// A skeleton that loads is also posed by each of its animations, as a level object's would be.
bool runSkeletonJson(std::string_view input)
{
    zrspine::test::TestAttachmentLoader loader;
    zrspine::SkeletonJson json(loader);
    const auto data = json.readSkeletonData(input);
    if (!data) {
        return false;
    }
    zrspine::Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    std::vector<const zrspine::Event*> events;
    for (const auto& animation : data->animations) {
        for (const float time : {0.0f, 0.1f, 0.5f, 2.0f}) {
            animation->apply(skeleton, 0.0f, time, true, &events, 1.0f, zrspine::MixBlend::Setup,
                             zrspine::MixDirection::In);
            skeleton.updateWorldTransform();
        }
    }
    return true;
}

} // namespace zr_fuzz
