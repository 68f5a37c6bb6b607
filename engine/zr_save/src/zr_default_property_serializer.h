#pragma once

#include "zr_save/src/zr_iproperty_serializer.h"

// Serves every property without a serializer of its own: attribute "id" holds the
// key in decimal, "data" the type id, a colon and the value's text form.
class zr_DefaultPropertySerializer : public zr_IPropertySerializer {
public:
    // Reads "data"; an unknown, missing or negative type id leaves the value
    // unset after an assertion. The key is not used.
    void load(pugi::xml_node element, std::uint32_t key, zr_PropertyValue& value) override;
    // Writes "id" and "data"; an unset value writes nothing.
    void save(pugi::xml_node element, std::uint32_t key, const zr_PropertyValue& value) override;
    std::string Type() override;
};
