/*
 * Finds the font file for a name by asking fontconfig for its closest match, after mapping the
 * generic short names, and keeps each answer so that a name is looked up once per run.
 */
#include <fontconfig/fontconfig.h>

#include <memory>
#include <unordered_map>

#include "vexl/platform.h"

namespace vexl {

namespace {

// The short names the game uses for the generic families.
std::string fontconfigFamily(const std::string& name) {
    if (name == "sans") return "sans-serif";
    if (name == "mono") return "monospace";
    return name;
}

std::string matchFontFile(const std::string& name) {
    struct PatternDeleter {
        void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    };
    using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

    const std::string family = fontconfigFamily(name);
    Pattern pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A preference in the match, not a filter.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions have to come before FcFontMatch: this one applies the configuration's
    // rules, the next fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return {};
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return {};
    // Copied into the returned string before match is destroyed, which owns the text.
    return reinterpret_cast<const char*>(file);
}

} // namespace

std::string getFontFileByName(const std::string& name) {
    static std::unordered_map<std::string, std::string> cache;
    if (auto it = cache.find(name); it != cache.end()) {
        return it->second;
    }
    std::string path = matchFontFile(name);
    if (path.empty()) {
        // No font configuration at all: a guess that the font loader reports as missing.
        path = "/usr/share/fonts/truetype/" + name + ".ttf";
    }
    // The guess is kept too, so a font installed later is not found until the next start.
    cache.emplace(name, path);
    return path;
}

} // namespace vexl
