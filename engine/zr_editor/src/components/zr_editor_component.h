#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"

#include <string>

// Picks the physics body of world 99 under touch 0 when it is pressed and sends
// ZR_MESSAGE_EDITOR_PICK ("entity": the parent of the body's entity) to the
// listeners of the body's entity.
class zr_EditorComponent : public zr_Component {
public:
    std::string getType() override;
    void update() override;
    void registerComponent() override;
    void unregisterComponent() override;
    // Binds "position", (0, 0, 0) when unset.
    void init() override;

    zr_PropertyValue* position = nullptr; // the entity's record
};
