/*
 * Loads each image once per source path and keeps the outcome, a failed load with handle 0
 * included, until ReleaseAll empties the cache.
 */
#include "TextureDatabase.h"

#include "zrui/Log.h"

namespace zrui::detail {

const TextureDatabase::Entry& TextureDatabase::Get(const String& source, RenderInterface* render) {
    auto found = entries_.find(source);
    if (found != entries_.end())
        return found->second;
    Entry entry;
    entry.render = render;
    if (render && !render->LoadTexture(entry.handle, entry.dimensions, source)) {
        Log::Message(Log::LT_WARNING, "could not load image '%s'", source.c_str());
        entry.handle = 0;
        entry.dimensions = {};
    }
    // The returned reference stays valid while other images are added, since map nodes do not
    // move; ReleaseAll ends it.
    return entries_.emplace(source, entry).first->second;
}

void TextureDatabase::ReleaseAll() {
    for (auto& [source, entry] : entries_)
        if (entry.handle && entry.render)
            entry.render->ReleaseTexture(entry.handle);
    entries_.clear();
}

} // namespace zrui::detail
