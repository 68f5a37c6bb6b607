#pragma once

#include "zr_message/src/zr_message_listener.h"

#include <cstdint>
#include <string>

class zr_Entity;

// One piece of an entity's behaviour. Life cycle: init once when added to an
// entity (binds properties); registerListeners then registerComponent when the
// entity joins the tree under the root; update every manager step while
// registered and not paused; unregisterComponent then unregisterListeners when
// it leaves (possibly twice, or without having registered).
class zr_Component : public zr_MessageListener {
public:
    zr_Component() = default;
    ~zr_Component() override = default;

    virtual std::string getType() = 0;
    virtual void update() = 0;
    virtual void registerListeners() {}
    virtual void unregisterListeners() {}
    // Sends to the listeners of the entity's id; needs an entity.
    virtual void sendToEntity(const zr_Message& message);
    virtual void registerComponent() = 0;
    virtual void unregisterComponent() = 0;
    virtual void init() = 0;
    // True without an entity, otherwise the entity's "paused".
    virtual bool isPaused();

    zr_Entity* entity = nullptr;
    // Higher updates earlier.
    std::int32_t priority = 0;
};
