#pragma once

#include <string>

namespace zrspine {

struct EventData;

// One key of an event timeline: fired when an animation's time passes it.
struct Event {
    const EventData* data = nullptr;
    float time = 0.0f; // seconds into the animation
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    float volume = 1.0f;
    float balance = 0.0f;
};

} // namespace zrspine
