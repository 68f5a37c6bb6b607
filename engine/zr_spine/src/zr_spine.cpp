/*
 * Steps all registered skeleton components and connects the skeleton runtime to the engine's files
 * and images. The constructor derives the advance interval and installs the hooks, so it has to
 * run before a skeleton is read. Each update then places every listed component and, when the
 * interval is reached, advances it as well.
 */
#include "zr_spine/src/zr_spine.h"

#include "zr_log/zr_log.h"
#include "zr_resource/src/loader/zr_spine_resource_loader.h"
#include "zr_spine/src/components/zr_spine_component.h"
#include "zr_spine/src/zr_read_file.h"
#include "zr_spine/src/zr_spine_attachment_loader.h"
#include "zr_persistence/zr_persistence.h"

#include <zrspine/hooks.h>

#include <algorithm>
#include <string>

namespace {

const std::string settingsGroup = "zr_spine";

} // namespace

zr_Spine::zr_Spine() {
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(settingsGroup);
    // Skeletons advance every 60 / fps steps: above 60 that is no step at all,
    // and every skeleton would stand still.
    fps = static_cast<std::uint32_t>(zr_loadFps(settings, settingsGroup, 1, 60));
    settings.freeGroup(settingsGroup);

    // Whole-number division: 30 gives 2 steps, and so does 25, which therefore also advances 30
    // times a second.
    stepsPerAdvance = 60 / fps;

    zrspine::setFileReader(zr_readFile);
    zr_SpineResourceLoader::setAttachmentLoaderFactory(zr_createAttachmentLoader);
}

zr_Spine::~zr_Spine() {
    zr_SpineResourceLoader::setAttachmentLoaderFactory({});
    zrspine::setFileReader(nullptr);
}

void zr_Spine::addComponent(zr_SpineComponent* component) {
    components.push_back(component);
}

void zr_Spine::removeComponent(zr_SpineComponent* component) {
    const auto found = std::find(components.begin(), components.end(), component);
    if (found != components.end()) {
        components.erase(found);
    }
}

void zr_Spine::update() {
    // The time covered by one advance, not by one step: 2 steps per advance give 1/30 second.
    const float seconds = static_cast<float>(stepsPerAdvance) / 60.0f;
    ++stepCount;
    const bool advance = stepCount >= stepsPerAdvance;
    if (advance) {
        stepCount = 0;
    }
    // A component may leave the list while an earlier one reports its events.
    const std::vector<zr_SpineComponent*> current = components;
    for (zr_SpineComponent* component : current) {
        // Looks in the live list, not the copy, because a component removed during this loop may
        // already be deleted.
        if (std::find(components.begin(), components.end(), component) != components.end()) {
            component->updateSkeleton(seconds, advance);
        }
    }
}
