#include "zrui/GlyphLimits.h"

#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>

namespace zrui::glyph {

namespace {

void* Allocate(FT_Memory, long size) {
    return static_cast<unsigned long>(size) <= kMaxAllocation ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
}

void Release(FT_Memory, void* block) { std::free(block); }

void* Reallocate(FT_Memory, long, long size, void* block) {
    return static_cast<unsigned long>(size) <= kMaxAllocation ? std::realloc(block, static_cast<std::size_t>(size))
                                                              : nullptr;
}

// Holds no state, so every library shares it.
FT_MemoryRec_ bounded_memory{nullptr, Allocate, Release, Reallocate};

constexpr FT_Pos Floor(FT_Pos x) { return x & -64; }
constexpr FT_Pos Ceil(FT_Pos x) { return Floor(x + 63); }

// Whether the glyph in the slot, loaded without rendering, would render within side pixels
// each way. An outline's bitmap covers its control box on the pixel grid; a bitmap glyph
// loaded for its metrics has them in whole pixels.
bool Fits(const FT_GlyphSlot slot, int side) {
    FT_Pos width = 0, height = 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        width = (Ceil(box.xMax) - Floor(box.xMin)) / 64;
        height = (Ceil(box.yMax) - Floor(box.yMin)) / 64;
    } else {
        width = std::max<FT_Pos>(slot->bitmap.width, Ceil(slot->metrics.width) / 64);
        height = std::max<FT_Pos>(slot->bitmap.rows, Ceil(slot->metrics.height) / 64);
    }
    return width <= side && height <= side;
}

} // namespace

FT_Error NewBoundedLibrary(FT_Library* library) {
    const FT_Error error = FT_New_Library(&bounded_memory, library);
    if (error == 0) {
        FT_Add_Default_Modules(*library);
        FT_Set_Default_Properties(*library);
    }
    return error;
}

int MaxGlyphSide(FT_Face face) {
    const int ppem = face->size ? std::max(face->size->metrics.x_ppem, face->size->metrics.y_ppem) : 0;
    return std::clamp(8 * ppem, 64, 1024);
}

GlyphLoad LoadGlyph(FT_Face face, FT_UInt index, FT_Int32 flags) {
    // Without FT_LOAD_RENDER an outline is only scaled and hinted; a bitmap (an embedded
    // picture, which FreeType would decode whole at once) is left unread.
    if (FT_Load_Glyph(face, index, (flags & ~FT_LOAD_RENDER) | FT_LOAD_BITMAP_METRICS_ONLY) != 0)
        return GlyphLoad::Failed;
    if (!Fits(face->glyph, MaxGlyphSide(face)))
        return GlyphLoad::TooLarge;
    // An outline is rendered where it lies, as FT_Load_Glyph renders it; a bitmap is read now.
    const FT_Error error = face->glyph->format == FT_GLYPH_FORMAT_OUTLINE
                               ? FT_Render_Glyph(face->glyph, FT_LOAD_TARGET_MODE(flags))
                               : FT_Load_Glyph(face, index, flags);
    return error == 0 ? GlyphLoad::Loaded : GlyphLoad::Failed;
}

} // namespace zrui::glyph
