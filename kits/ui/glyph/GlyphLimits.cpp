#include "zrui/GlyphLimits.h"

#include FT_MODULE_H
#include FT_OUTLINE_H

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace zrui::glyph {

namespace {

// Each block starts with its capacity, so that a block FreeType grows a little at a time (an
// outline 8 points at a time) moves only when it runs out of room, and its room then doubles:
// growth costs linear time whatever the C library's realloc does (the sanitizer's always
// moves). The room beyond the size asked for stays poisoned for the address sanitizer.
struct alignas(std::max_align_t) Header {
    std::size_t capacity;
};

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

// Marks the first size bytes of the block's room as usable, the rest as not.
void* Fit(Header* header, std::size_t size) {
    void* block = header + 1;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + size, header->capacity - size);
    return block;
}

void* NewBlock(std::size_t size, std::size_t capacity) {
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
    if (!header)
        return nullptr;
    header->capacity = capacity;
    return Fit(header, size);
}

void* Allocate(FT_Memory, long size) {
    const auto bytes = static_cast<std::size_t>(size);
    return size >= 0 && bytes <= kMaxAllocation ? NewBlock(bytes, bytes) : nullptr;
}

void Release(FT_Memory, void* block) {
    if (block)
        std::free(HeaderOf(block));
}

void* Reallocate(FT_Memory memory, long current, long size, void* block) {
    const auto bytes = static_cast<std::size_t>(size);
    if (!block)
        return Allocate(memory, size);
    if (size < 0 || bytes > kMaxAllocation)
        return nullptr; // the block stays, as with realloc
    Header* header = HeaderOf(block);
    if (bytes <= header->capacity)
        return Fit(header, bytes);
    void* moved = NewBlock(bytes, std::clamp(2 * header->capacity, bytes, kMaxAllocation));
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(static_cast<std::size_t>(std::max(current, 0L)), header->capacity));
    Release(memory, block);
    return moved;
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

int PixelsPerEm(FT_Face face) {
    return face->size ? std::max(face->size->metrics.x_ppem, face->size->metrics.y_ppem) : 0;
}

int MaxGlyphSide(FT_Face face) { return std::clamp(4 * PixelsPerEm(face), 64, 1024); }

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
