#pragma once

#include <cstdint>
#include <vector>

class zr_SpineComponent;

// The engine module for skeletal animation: keeps the live skeleton components
// and, once per engine step, places them and advances their animations every
// 60 / fps steps by that many sixtieths of a second. Settings group
// "zr_spine": "fps" (default 60; 0 or less falls back to 60). While it lives,
// the skeleton runtime reads files through zr_readFile and the skeleton loader
// makes attachments through zr_createAttachmentLoader. Main thread only.
class zr_Spine {
public:
    // Reads the settings and installs the runtime's hooks.
    zr_Spine();
    // Puts the runtime's hooks back; the components are not touched.
    ~zr_Spine();
    zr_Spine(const zr_Spine&) = delete;
    zr_Spine& operator=(const zr_Spine&) = delete;

    // Appends the component (a second add means a second update per step); not owned.
    void addComponent(zr_SpineComponent* component);
    // Removes the first occurrence; nothing when absent.
    void removeComponent(zr_SpineComponent* component);
    // One engine step: every component in list order is placed, and advanced
    // when the step count reaches the steps per advance.
    void update();

    std::uint32_t getFps() const { return fps; }
    const std::vector<zr_SpineComponent*>& getComponents() const { return components; }

    // The one module, null outside the engine's start-up and shut-down.
    static inline zr_Spine* instance = nullptr;

private:
    std::uint32_t fps = 60;
    std::vector<zr_SpineComponent*> components; // not owned, in the order added
    std::uint32_t stepsPerAdvance = 1;
    std::uint32_t stepCount = 0; // steps since the last advance
};
