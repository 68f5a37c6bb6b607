#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

class zr_PropertyValue;

// Writes one property value into an XML element and reads it back.
class zr_IPropertySerializer {
public:
    virtual ~zr_IPropertySerializer() = default;
    // Replaces the value with what the element holds.
    virtual void load(pugi::xml_node element, std::uint32_t key, zr_PropertyValue& value) = 0;
    // Writes the value into the element.
    virtual void save(pugi::xml_node element, std::uint32_t key, const zr_PropertyValue& value) = 0;
    // The property name this serializer serves, or "default".
    virtual std::string Type() = 0;
};
