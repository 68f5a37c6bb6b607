#pragma once
// Textures loaded from image files, shared by source path until Shutdown.
#include "zrui/Interfaces.h"

#include <map>

namespace zrui::detail {

class TextureDatabase {
public:
    struct Entry {
        TextureHandle handle = 0;
        Vector2i dimensions;
        RenderInterface* render = nullptr;
    };
    // The texture of source (loaded on first use through render); handle 0 when it failed.
    const Entry& Get(const String& source, RenderInterface* render);
    void ReleaseAll();

private:
    std::map<String, Entry> entries_;
};

} // namespace zrui::detail
