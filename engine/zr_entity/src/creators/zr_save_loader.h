#pragma once

#include <string>

class zr_Entity;

// The save module as the save creator sees it: queues loading an entity-tree
// save file whose top-level entities become children of the target.
class zr_SaveLoader {
public:
    virtual ~zr_SaveLoader() = default;
    virtual void loadInto(zr_Entity* target, const std::string& fileName) = 0;
};
