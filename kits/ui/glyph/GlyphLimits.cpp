#include "zrui/GlyphLimits.h"

#include FT_MODULE_H
#include FT_OUTLINE_H

#include <pthread.h>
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
// A bounded library's blocks are linked, so that a library abandoned midway through a call can
// have them all back without FreeType.
struct alignas(std::max_align_t) Header {
    std::size_t capacity;
    std::size_t size; // the bytes now usable
    Header* previous;
    Header* next;
};

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

// Marks the first size bytes of the block's room as usable, the rest as not, changing only
// the bytes between the old size and the new: a block grown 8 bytes at a time costs the
// sanitizer no more than it costs us.
void* Fit(Header* header, std::size_t size) {
    char* block = reinterpret_cast<char*>(header + 1);
    if (size > header->size)
        ASAN_UNPOISON_MEMORY_REGION(block + header->size, size - header->size);
    else
        ASAN_POISON_MEMORY_REGION(block + size, header->size - size);
    header->size = size;
    return block;
}

MemoryBound* BoundOf(FT_Memory memory) { return static_cast<MemoryBound*>(memory->user); }

// A request beyond what one allocation may take: refused, and counted as the bound's refusal.
void* Refuse(FT_Memory memory, bool oversized = false) {
    if (MemoryBound* bound = BoundOf(memory)) {
        ++bound->refusals;
        bound->oversized += oversized;
    }
    return nullptr;
}

void* NewBlock(FT_Memory memory, std::size_t size, std::size_t capacity) {
    MemoryBound* bound = BoundOf(memory);
    if (bound && !bound->Allows(capacity))
        return Refuse(memory);
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
    if (!header)
        return nullptr;
    header->capacity = capacity;
    header->size = capacity;
    header->previous = nullptr;
    header->next = nullptr;
    if (bound) {
        bound->freetype += capacity;
        header->next = static_cast<Header*>(bound->blocks);
        if (header->next)
            header->next->previous = header;
        bound->blocks = header;
    }
    return Fit(header, size);
}

void FreeBlock(FT_Memory memory, void* block) {
    Header* header = HeaderOf(block);
    if (MemoryBound* bound = BoundOf(memory)) {
        bound->freetype -= header->capacity;
        if (header->previous)
            header->previous->next = header->next;
        else
            bound->blocks = header->next;
        if (header->next)
            header->next->previous = header->previous;
    }
    std::free(header);
}

void* ResizeBlock(FT_Memory memory, long current, std::size_t bytes, void* block) {
    Header* header = HeaderOf(block);
    if (bytes <= header->capacity)
        return Fit(header, bytes);
    // Room to grow where the bound leaves it, else just the size asked.
    const std::size_t room = std::clamp(2 * header->capacity, bytes, kMaxAllocation);
    const MemoryBound* bound = BoundOf(memory);
    void* moved = NewBlock(memory, bytes, !bound || bound->Allows(room) ? room : bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(static_cast<std::size_t>(std::max(current, 0L)), header->size));
    FreeBlock(memory, block);
    return moved;
}

// A FreeType call within CancellableAnywhere may be cut at any instruction, but not within
// these hooks: the C library's allocator is never left midway, and every block is either
// linked to its library or not allocated at all.
void* Allocate(FT_Memory memory, long size) {
    const auto bytes = static_cast<std::size_t>(size);
    if (size < 0 || bytes > kMaxAllocation)
        return Refuse(memory, true);
    const int type = HoldCancellation();
    void* block = NewBlock(memory, bytes, bytes);
    ResumeCancellation(type);
    return block;
}

void Release(FT_Memory memory, void* block) {
    if (!block)
        return;
    const int type = HoldCancellation();
    FreeBlock(memory, block);
    ResumeCancellation(type);
}

void* Reallocate(FT_Memory memory, long current, long size, void* block) {
    if (!block)
        return Allocate(memory, size);
    const auto bytes = static_cast<std::size_t>(size);
    if (size < 0 || bytes > kMaxAllocation)
        return Refuse(memory, true); // the block stays, as with realloc
    const int type = HoldCancellation();
    void* resized = ResizeBlock(memory, current, bytes, block);
    ResumeCancellation(type);
    return resized;
}

// Holds no state, so every library without a bound shares it.
FT_MemoryRec_ bounded_memory{nullptr, Allocate, Release, Reallocate};

constexpr FT_Pos Floor(FT_Pos x) { return x & -64; }
constexpr FT_Pos Ceil(FT_Pos x) { return Floor(x + 63); }

struct BitmapSize {
    FT_Pos width, rows;
};

// The most the bitmap of the glyph in the slot, loaded without rendering, may take. An
// outline's bitmap covers its control box on the pixel grid (FreeType presets the bitmap,
// one pixel more where the box is thinner than one); a bitmap glyph loaded for its metrics
// has them in whole pixels.
BitmapSize SizeToRender(const FT_GlyphSlot slot) {
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        return {std::max<FT_Pos>(slot->bitmap.width, (Ceil(box.xMax) - Floor(box.xMin)) / 64),
                std::max<FT_Pos>(slot->bitmap.rows, (Ceil(box.yMax) - Floor(box.yMin)) / 64)};
    }
    return {std::max<FT_Pos>(slot->bitmap.width, Ceil(slot->metrics.width) / 64),
            std::max<FT_Pos>(slot->bitmap.rows, Ceil(slot->metrics.height) / 64)};
}

} // namespace

FT_Error NewBoundedLibrary(FT_Library* library, MemoryBound* bound) {
    FT_Memory memory = &bounded_memory;
    if (bound) {
        bound->memory = {bound, Allocate, Release, Reallocate};
        memory = &bound->memory;
    }
    const FT_Error error = FT_New_Library(memory, library);
    if (error == 0) {
        FT_Add_Default_Modules(*library);
        FT_Set_Default_Properties(*library);
    }
    return error;
}

int HoldCancellation() {
    int type = PTHREAD_CANCEL_DEFERRED;
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &type);
    return type;
}

void ResumeCancellation(int type) {
    int ignored = 0;
    pthread_setcanceltype(type, &ignored);
}

void ReleaseAll(MemoryBound& bound) {
    for (auto* header = static_cast<Header*>(bound.blocks); header;) {
        Header* next = header->next;
        std::free(header);
        header = next;
    }
    bound.blocks = nullptr;
    bound.freetype = 0;
}

int PixelsPerEm(FT_Face face) {
    return face->size ? std::max(face->size->metrics.x_ppem, face->size->metrics.y_ppem) : 0;
}

int MaxGlyphSide(FT_Face face) { return std::clamp(4 * PixelsPerEm(face), 64, 1024); }

GlyphLoad LoadGlyph(FT_Face face, FT_UInt index, FT_Int32 flags, const std::function<bool(int, int)>& room) {
    // Without FT_LOAD_RENDER an outline is only scaled and hinted; a bitmap (an embedded
    // picture, which FreeType would decode whole at once) is left unread.
    const FT_Int32 unrendered = (flags & ~FT_LOAD_RENDER) | FT_LOAD_BITMAP_METRICS_ONLY;
    if (CancellableAnywhere([&] { return FT_Load_Glyph(face, index, unrendered); }) != 0)
        return GlyphLoad::Failed;
    const BitmapSize size = SizeToRender(face->glyph);
    const FT_Pos side = MaxGlyphSide(face);
    if (size.width > side || size.rows > side)
        return GlyphLoad::TooLarge;
    if (room && !room(static_cast<int>(size.width), static_cast<int>(size.rows)))
        return GlyphLoad::NoRoom;
    // An outline is rendered where it lies, as FT_Load_Glyph renders it; a bitmap is read now.
    const FT_Error error = CancellableAnywhere([&] {
        return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE
                   ? FT_Render_Glyph(face->glyph, FT_LOAD_TARGET_MODE(flags))
                   : FT_Load_Glyph(face, index, flags);
    });
    return error == 0 ? GlyphLoad::Loaded : GlyphLoad::Failed;
}

} // namespace zrui::glyph
