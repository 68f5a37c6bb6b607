#pragma once

#include "zr_entity/src/zr_component.h"

#include <string>

// Every update, assigns the parent's property to this entity's target property
// (the same name when the target name is empty).
class zr_CopyPropertyFromParentComponent : public zr_Component {
public:
    zr_CopyPropertyFromParentComponent(const std::string& property, const std::string& target);

    std::string getType() override;
    void update() override;
    void registerComponent() override;
    void unregisterComponent() override;
    void init() override;

private:
    std::string property;
    std::string target;
};
