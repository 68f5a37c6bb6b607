#pragma once

#include "zr_resource/src/loader/zr_iresource_loader.h"

#include <filesystem>
#include <string>
#include <vector>

class zr_Entity;

// Loads an entity-tree save file into a target entity over two engine steps:
// the file is read in the first, its top-level entities become the target's
// children in the second. Has no resource record, so no listener hears of it
// and it is never a duplicate of another loader.
//
// A loader made while another one reads its file (by a "zr_save" entity of that
// file) loads inside it. A file that would load inside itself, directly or
// through other files, is left out with a line naming it: it would load for
// ever, and the loading scene's queue would never empty.
class zr_SaveResourceLoader : public zr_IResourceLoader {
public:
    zr_SaveResourceLoader(std::string fileName, zr_Entity* target);
    // Entities still held (the file read, the target not reached) are freed.
    ~zr_SaveResourceLoader() override;

    // Reads the file through the save module; an unreadable file, or one that
    // encloses this load, gives nothing.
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
    // The files this load happens inside, outermost first; its own joins them
    // while it reads. As the file system resolves them, so that two spellings
    // of one file are one.
    std::vector<std::filesystem::path> enclosingFiles;
};
