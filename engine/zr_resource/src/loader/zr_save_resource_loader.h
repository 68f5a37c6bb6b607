#pragma once

#include "zr_resource/src/loader/zr_iresource_loader.h"

#include <string>
#include <vector>

class zr_Entity;

// Loads an entity-tree save file into a target entity over two engine steps:
// the file is read in the first, its top-level entities become the target's
// children in the second. Has no resource record, so no listener hears of it
// and it is never a duplicate of another loader.
class zr_SaveResourceLoader : public zr_IResourceLoader {
public:
    zr_SaveResourceLoader(std::string fileName, zr_Entity* target);
    // Entities still held (the file read, the target not reached) are freed.
    ~zr_SaveResourceLoader() override;

    // Reads the file through the save module; an unreadable file gives nothing.
    void load() override;
    void postLoad() override;
    // Appends the entities to the target in file order.
    void finish() override;
    // Frees the entities read, last first.
    void abort() override;

private:
    zr_Entity* target; // not owned
    std::vector<zr_Entity*> entities; // owned until attached
    std::string fileName;
};
