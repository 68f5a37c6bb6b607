#pragma once
// Process-wide state of the kit between Initialise and Shutdown.
#include "zrui/Core.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace zrui::detail {

class StyleSheet;
class FontFace;
class TextureDatabase;
class FontProvider;
struct ComputedStyle;

// Ids of the properties the kit itself reads.
struct PropertyIds {
    int display, position, top, right, bottom, left, width, height, min_width, min_height, max_width, max_height;
    int margin[4], padding[4];
    int font_size, font_family, line_height, text_align, overflow_x, overflow_y, visibility;
    int background_image, tab_index;
};

struct CoreState {
    SystemInterface* system = nullptr;
    RenderInterface* render = nullptr;
    FileInterface* file = nullptr;
    bool initialised = false;

    std::vector<std::unique_ptr<PropertyDefinition>> properties;
    std::unordered_map<String, int> property_index;
    PropertyIds ids{};

    std::map<String, ElementInstancer*> instancers; // each holds a reference
    ElementInstancer* generic = nullptr;
    std::map<String, Context*> contexts;
    std::map<String, std::shared_ptr<const StyleSheet>> sheet_cache;
    std::shared_ptr<const StyleSheet> base_sheet;
    std::unique_ptr<FontProvider> fonts;
    std::unique_ptr<TextureDatabase> textures;
    // The computed styles made last, most recent first: an element whose style equals one
    // of them shares it (see StyleEngine).
    std::vector<std::shared_ptr<const ComputedStyle>> recent_styles;
    std::size_t styles_computed = 0; // element styles computed, for tests of the cost of a change
    std::size_t glyphs_loaded = 0;   // glyphs FreeType was asked for, for the same
    std::size_t glyph_loads_cut = 0; // glyph loads cut short on their worker, for the same
};

CoreState& Core();
// Folder anchor for paths in style attributes of elements made outside a document.
String& StyleBasePath();
// Reads a whole file through the FileInterface; false when it cannot be opened.
bool ReadFile(const String& path, String& content);

} // namespace zrui::detail
