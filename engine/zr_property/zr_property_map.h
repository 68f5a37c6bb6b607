#pragma once

#include "zr_property/zr_property_value.h"

#include <map>
#include <string>

// Initial properties by name, in name order; handed to zr_EntityFactory::create.
class zr_PropertyMap : public std::map<std::string, zr_PropertyValue> {
public:
    zr_PropertyMap() = default;
    zr_PropertyMap(const std::string& name, const zr_PropertyValue& value) { (*this)[name] = value; }
};
