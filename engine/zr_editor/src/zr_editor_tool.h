#pragma once

#include "zr_property/zr_property_map.h"

#include <string>

// An entry of the editor's tool list: an entity type with preset properties.
struct zr_EditorTool {
    std::string id;            // the entity type the tool creates; needs a creator
    std::string name;
    zr_PropertyMap properties; // initial properties of the tool's entity
};
