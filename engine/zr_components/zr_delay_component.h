#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"

#include <cstdint>
#include <deque>
#include <string>

// Replays one property into another N updates later; during the first N
// updates the target is left alone.
class zr_DelayComponent : public zr_Component {
public:
    zr_DelayComponent(const std::string& source, const std::string& target, std::uint32_t steps);

    std::string getType() override;
    void update() override;
    void registerComponent() override;
    void unregisterComponent() override;
    void init() override;

private:
    std::string source;
    std::string target;
    std::uint32_t steps;
    std::deque<zr_PropertyValue> queue;
};
