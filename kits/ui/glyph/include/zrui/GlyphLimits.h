#pragma once
// Bounds on what a font may make FreeType allocate and render, for both the UI kit's faces
// and the framework's: a font's tables and glyphs claim their own sizes, and a few kilobytes
// of font can claim gigabytes of bitmap.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <type_traits>

namespace zrui::glyph {

// The most FreeType may allocate at once in a library from NewBoundedLibrary: four times the
// largest glyph drawn (MaxGlyphSide's cap, as BGRA); fonts' own tables need far less.
inline constexpr std::size_t kMaxAllocation = 16u << 20;

// What a library from NewBoundedLibrary holds, within a limit it shares with other memory of
// the same owner (such as a font file's glyph atlas pages, counted in `others`). It must
// outlive the library.
struct MemoryBound {
    std::size_t limit = static_cast<std::size_t>(-1);
    std::size_t freetype = 0; // bytes the library holds
    std::size_t others = 0;
    std::size_t refusals = 0; // allocations refused for the limit, or for kMaxAllocation
    std::size_t oversized = 0; // of them, those refused for kMaxAllocation
    void* blocks = nullptr;   // the library's blocks, linked
    bool Allows(std::size_t more) const { return more <= limit && freetype + others <= limit - more; }
    FT_MemoryRec_ memory{};
};

// A FreeType library as FT_Init_FreeType makes one, but whose memory refuses any single
// allocation beyond kMaxAllocation, and with a bound any allocation beyond its limit
// (FreeType then fails that face, size or glyph, as when memory runs out). A block that grows
// keeps room to grow in place, as realloc may. Release it with FT_Done_Library.
FT_Error NewBoundedLibrary(FT_Library* library, MemoryBound* bound = nullptr);

// Frees every block the library of the bound holds, for a library that was cut off in the
// middle of a call (a cancelled thread's): its state is not whole, so it must not be called
// again, not even to be done with.
void ReleaseAll(MemoryBound& bound);

// Work within a call of CancellableAnywhere that must not be cut off midway (an allocation):
// HoldCancellation() before it, ResumeCancellation(what it returned) after, which takes a
// cancellation asked for meanwhile. Elsewhere they change nothing.
int HoldCancellation();
void ResumeCancellation(int type);

// Out of line, and opaque to the optimiser's view across functions (gcc), for
// CancellableAnywhere: see there.
#if defined(__clang__)
#define ZRUI_OUT_OF_LINE [[gnu::noinline]]
#else
#define ZRUI_OUT_OF_LINE [[gnu::noipa]]
#endif

// Returns call(), a call into FreeType's or libpng's C code, made with the calling thread's
// cancellation asynchronous, as it was before after it: a glyph worker may cut such a call
// at any instruction. The C code's frames (FreeType's, libpng's, zlib's) are described in
// .eh_frame at every instruction, so a cut finds its frame wherever it lands, but carry no
// personality routine nor call-site tables, so unwinding through them runs no handler and
// cleans nothing up; this frame holds nothing to destroy either, so a cut unwinds through
// them to the C++ frame that called here, at a call its tables cover. Everywhere else the
// worker's cancellation is deferred: gcc's tables cover a C++ function's calls only, and a
// cut landing between them ends the process. Hence out of line: inlined, these instructions
// would lie among the caller's. A libpng call may leave by its error handler's longjmp
// instead, which must make cancellation deferred again itself.
template <typename Call>
ZRUI_OUT_OF_LINE auto CancellableAnywhere(Call call) {
    int type = PTHREAD_CANCEL_DEFERRED;
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &type);
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        pthread_setcanceltype(type, &type);
    } else {
        auto result = call();
        pthread_setcanceltype(type, &type);
        return result;
    }
}

// The face's current size in pixels to the em (the larger of its two), which MaxGlyphSide
// is computed from: for a bitmap font the strike's, which may differ from the size asked for.
int PixelsPerEm(FT_Face face);

// The widest and highest glyph bitmap drawn at the face's current size in pixels: 4 ems (real
// text's glyphs seldom pass 2, the shipped font's 1.72), at least 64 and at most 1024 pixels
// (16 times the game's largest text).
int MaxGlyphSide(FT_Face face);

enum class GlyphLoad {
    Loaded,   // rendered into the face's glyph slot
    TooLarge, // only the glyph's outline or metrics were loaded (its advance is in the slot)
    NoRoom,   // as TooLarge, but refused by the caller's room
    Failed,   // FreeType could not load it
};

// Loads glyph `index` into the face's glyph slot with flags (FT_LOAD_RENDER among them), once
// its outline, or a bitmap's metrics alone, shows that its bitmap lies within MaxGlyphSide
// and, when room is given, room(width, rows) of that bitmap (not yet rendered) says it can
// be kept.
GlyphLoad LoadGlyph(FT_Face face, FT_UInt index, FT_Int32 flags,
                    const std::function<bool(int width, int rows)>& room = nullptr);

} // namespace zrui::glyph
