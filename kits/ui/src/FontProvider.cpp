#include "FontProvider.h"

#include "CoreState.h"
#include "PngPicture.h"
#include "StringUtil.h"
#include "zrui/GlyphCoverage.h"

#include <ft2build.h>
#include FT_ADVANCES_H
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace zrui::detail {

namespace {
constexpr int kMinPageWidth = 512;
// Pages are at most this high (and at most as wide as the widest glyph, which MaxGlyphSide
// bounds): glyphs beyond one page's height go on to further pages.
constexpr int kMaxPageHeight = 2048;
constexpr int kGlyphPadding = 1;
// A page pixel's bytes: four in its texture, one kept to make the texture anew.
constexpr std::size_t kPageBytesPerPixel = 5;
// The most a font file may hold, in FreeType's memory for it and in atlas pages of all its
// sizes together: far above what real text needs (the shipped font's first 300
// characters take some 10 MB at 96 px, its text at the game's sizes a few hundred KB), far
// below what a font of thousands of glyphs near the largest drawn, or of many sizes of a
// costly table, would ask.
constexpr std::size_t kFileBound = 32u << 20;

// FreeType's work on a glyph grows with its outline's points, which tell it better than the
// file's bytes do (a CFF glyph may call one subroutine of many points over and over): each
// point is decoded, and rendered at a cost that grows with the square of the size (its edges
// cross more rows, of more cells each). Decoding a point costs about as much as rendering it
// at 32 px; a glyph load costs at least one point, a failed one as many as FreeType takes.
constexpr std::uint64_t kDecodeWork = 32 * 32;
// The most work a font file may cost across all its sizes, in points x pixels squared (under
// a second of an optimised build's work): far above what real text costs (0.05 G the game's
// menu in ten sizes up to 123 px in the shipped font, 0.31 G its first 300 characters in
// them, 0.9 G 500 CJK characters at 123 px in a serif face), far below what 100 glyphs of
// the most points FreeType takes cost in those sizes (221 G, 20 s).
constexpr std::uint64_t kFileWork = std::uint64_t{4} << 30;

// Glyphs are loaded without hinting: a font's hinting program may run as long as it likes on
// each glyph, whatever its outline holds (and light auto-hinting costs more than the outline's
// points tell).
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT;
// The most processor time a font file's glyph loads may take across all its sizes, for the work
// the points of an outline do not tell (a charstring that loops through subroutines without
// drawing, a composite of composites): a load that runs past it is cut short, and the file's
// glyphs not loaded by then draw as nothing.
constexpr std::chrono::nanoseconds kFileTime = std::chrono::seconds(1);

std::uint64_t DecodeWork(std::uint64_t points) { return (points + 1) * kDecodeWork; }

std::uint64_t RenderWork(std::uint64_t points, int pixels_per_em) {
    const auto pixels = static_cast<std::uint64_t>(pixels_per_em);
    return points * pixels * pixels;
}

std::uint64_t OutlinePoints(FT_GlyphSlot slot) {
    return slot->format == FT_GLYPH_FORMAT_OUTLINE ? static_cast<std::uint64_t>(slot->outline.n_points) : 0;
}

// A glyph's advance as the font's metrics table gives it, in the units `flags` ask for; 0 for a
// font without one. Read only from the table: otherwise (a CFF font without horizontal
// metrics) FreeType's advance read runs the charstring.
FT_Fixed TableAdvance(FT_Face face, FT_UInt index, FT_Int32 flags) {
    const auto* metrics = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    FT_Fixed advance = 0;
    if (!FT_IS_SFNT(face) || !metrics || metrics->number_Of_HMetrics == 0 ||
        FT_Get_Advance(face, index, flags | FT_ADVANCE_FLAG_FAST_ONLY, &advance) != 0)
        return 0;
    return advance;
}

std::size_t PageBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kPageBytesPerPixel;
}
} // namespace

FontFile::~FontFile() {
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_Library(library);
}

bool FontFile::Open() {
    ++opened;
    BindZlibCalls();
    // Its strikes lie in the bytes of the face opened last (a WOFF's, unpacked anew each time).
    bitmaps = {};
    if (glyph::NewBoundedLibrary(&library, &memory) != 0) {
        library = nullptr;
        return false;
    }
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), static_cast<FT_Long>(data.size()),
                           0, &face) != 0) {
        face = nullptr;
        return false;
    }
    bitmaps.Read(face);
    return true;
}

void FontFile::Reopen() {
    glyph::ReleaseAll(memory);
    library = nullptr;
    face = nullptr;
    if (!Open() && library) {
        FT_Done_Library(library);
        library = nullptr;
    }
}

FontFaceHandle::FontFaceHandle(FontFile& file, float size) : file_(file), size_(size) {
    valid_ = MakeSize();
    if (!valid_)
        return;
    FT_Face face = file_.face;
    ascent_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    line_height_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    kerning_ = FT_HAS_KERNING(face);
    page_width_ = std::max(kMinPageWidth, glyph::MaxGlyphSide(face) + 2 * kGlyphPadding);
}

FontFaceHandle::~FontFaceHandle() {
    for (Page& page : pages_) {
        if (page.texture && page.render)
            page.render->ReleaseTexture(page.texture);
        file_.memory.others -= PageBytes(page.width, page.height);
    }
    if (ft_size_ && opened_ == file_.opened)
        FT_Done_Size(ft_size_);
}

bool FontFaceHandle::MakeSize() {
    ft_size_ = nullptr;
    opened_ = file_.opened;
    if (!file_.face)
        return false;
    const std::size_t refusals = file_.memory.refusals, oversized = file_.memory.oversized;
    FT_Size made = nullptr;
    if (FT_New_Size(file_.face, &made) != 0) {
        if (file_.memory.refusals != refusals) {
            pixels_per_em_ = static_cast<int>(std::lround(size_));
            TellOverBound(file_.memory.oversized != oversized);
        }
        return false;
    }
    ft_size_ = made;
    FT_Activate_Size(ft_size_);
    FT_Face face = file_.face;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size_ * 64.0f)), 72, 72) != 0 &&
        face->num_fixed_sizes > 0) {
        // A bitmap font has only the sizes it was drawn at: the nearest one stands in.
        const long wanted = std::lround(size_ * 64.0f);
        const auto distance = [&](int i) { return std::labs(face->available_sizes[i].y_ppem - wanted); };
        int nearest = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (distance(i) < distance(nearest))
                nearest = i;
        FT_Select_Size(face, nearest);
    }
    pixels_per_em_ = glyph::PixelsPerEm(face);
    // A font of outlines draws its pictures at their own sizes only, as FreeType would pick
    // them; a font of pictures alone stands in the nearest for any size.
    strike_ = file_.bitmaps.StrikeFor(std::lround(size_ * 64.0f), !FT_IS_SCALABLE(face));
    return true;
}

FT_Face FontFaceHandle::Sized() {
    if (opened_ != file_.opened && !MakeSize())
        return nullptr;
    if (!ft_size_)
        return nullptr;
    if (file_.face->size != ft_size_)
        FT_Activate_Size(ft_size_);
    return file_.face;
}

FontFaceHandle::Glyph FontFaceHandle::Unloaded(FT_UInt index) {
    Glyph glyph;
    if (FT_Face face = Sized())
        glyph.advance = static_cast<float>(TableAdvance(face, index, kLoadFlags)) / 65536.0f;
    return glyph;
}

const FontFaceHandle::Glyph& FontFaceHandle::GetGlyph(char32_t c) {
    // Once the host is ending, a layout in progress goes on without loading glyphs, and ends
    // at once. Such a glyph is not kept: it was not loaded.
    static const Glyph kNotLoaded;
    FT_Face face = Sized();
    if (!face)
        return kNotLoaded;
    // As FT_Load_Char picks the glyph: by the character map, else by the code itself.
    const FT_UInt index = face->charmap ? FT_Get_Char_Index(face, c) : static_cast<FT_UInt>(c);
    auto found = glyphs_.find(index);
    if (found != glyphs_.end())
        return found->second;
    const auto quitting = [] { return Core().system && Core().system->Quitting(); };
    if (quitting())
        return kNotLoaded;
    if (file_.work >= kFileWork || file_.time >= kFileTime) {
        if (file_.work >= kFileWork)
            TellOverWork();
        else
            TellOverTime();
        return glyphs_.emplace(index, Unloaded(index)).first->second;
    }
    ++Core().glyphs_loaded;
    Glyph glyph;
    const std::size_t refusals = file_.memory.refusals, oversized = file_.memory.oversized;
    std::optional<Spot> spot;
    int room_width = 0, room_height = 0;
    bool decoded = false, over_work = false;
    // Filled by the load of an embedded picture; else the glyph is FreeType's, in its slot.
    std::optional<glyph::GlyphLoad> from_strike;
    BitmapGlyph picture;
    // Runs on the worker within its load, whole (no cancellation point in it): the counts and
    // pages stay as they were, or take the glyph in full.
    const std::function<bool(int, int)> room = [&](int width, int height) {
        // Counted before the glyph is rendered, which is the larger part of the work.
        decoded = true;
        const std::uint64_t points = from_strike ? 0 : OutlinePoints(face->glyph);
        file_.work += DecodeWork(points);
        const std::uint64_t render = RenderWork(points, pixels_per_em_);
        if (file_.work + render > kFileWork) {
            over_work = true;
            return false;
        }
        if (width > 0 && height > 0) {
            spot = TakeRoom(width, height);
            room_width = width;
            room_height = height;
            if (!spot)
                return false;
        }
        file_.work += render;
        return true;
    };
    // Every block the load takes is the file's bounded memory's, and neither FreeType nor
    // libpng (which reads embedded pictures, never through FreeType) touches another lock or
    // memory, so that the load may be cut short anywhere within their calls, or at a
    // cancellation point of the kit's own code.
    glyph::GlyphLoad loaded = glyph::GlyphLoad::Failed;
    FT_Memory memory = &file_.memory.memory;
    const int max_side = glyph::MaxGlyphSide(face);
    const GlyphWorker::Result ran = file_.worker.Run(
        [&] {
            if (strike_ >= 0) {
                // Marked first: the room asked for is a picture's, not the slot's outline.
                from_strike = glyph::GlyphLoad::Failed;
                from_strike = file_.bitmaps.Load(strike_, index, memory, max_side, room, picture);
            }
            if (from_strike)
                loaded = *from_strike;
            else
                loaded = glyph::LoadGlyph(face, index, kLoadFlags | FT_LOAD_NO_BITMAP, room);
        },
        kFileTime - file_.time, quitting);
    file_.time += ran.used;
    if (ran.outcome != GlyphWorker::Outcome::Done) {
        ++Core().glyph_loads_cut;
        file_.Reopen();
        if (ran.outcome == GlyphWorker::Outcome::Stopped)
            return kNotLoaded;
        file_.time = std::max(file_.time, kFileTime);
        TellOverTime();
        return glyphs_.emplace(index, Unloaded(index)).first->second;
    }
    // A failed load costs what it took, in time; in points it is counted as one.
    if (!decoded)
        file_.work += DecodeWork(loaded == glyph::GlyphLoad::Failed || from_strike ? 0 : OutlinePoints(face->glyph));
    // A glyph that fails to load keeps the advance the font's metrics give it, if any.
    if (loaded == glyph::GlyphLoad::Failed)
        glyph.advance = Unloaded(index).advance;
    else if (!from_strike)
        glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    else
        glyph.advance = StrikeAdvance(face, picture.advance, TableAdvance(face, index, FT_LOAD_NO_SCALE));
    if (over_work) {
        TellOverWork();
    } else if (loaded == glyph::GlyphLoad::TooLarge) {
        TellNotDrawn("larger than " + std::to_string(max_side) + " pixels");
    } else if (loaded == glyph::GlyphLoad::NoRoom ||
               (loaded == glyph::GlyphLoad::Failed && file_.memory.refusals != refusals)) {
        TellOverBound(file_.memory.oversized != oversized);
    } else if (loaded == glyph::GlyphLoad::Loaded && from_strike) {
        glyph.left = picture.left;
        glyph.top = picture.top;
        Place(glyph, picture.coverage.bytes, picture.coverage.width, picture.coverage.height, spot, room_width,
              room_height);
    } else if (loaded == glyph::GlyphLoad::Loaded) {
        const FT_GlyphSlot slot = face->glyph;
        const std::optional<std::vector<unsigned char>> coverage = glyph::Coverage(slot->bitmap);
        if (!coverage) {
            if (!refused_mode_) {
                // The glyph keeps its advance and draws nothing; told once a face and size.
                refused_mode_ = true;
                Log::Message(Log::LT_WARNING, "font face '%s': glyphs in pixel mode %s cannot be drawn",
                             file_.path.c_str(), glyph::PixelModeName(slot->bitmap.pixel_mode));
            }
        } else {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            Place(glyph, coverage->data(), static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows),
                  spot, room_width, room_height);
        }
    }
    if (picture.coverage.bytes)
        memory->free(memory, picture.coverage.bytes);
    return glyphs_.emplace(index, glyph).first->second;
}

void FontFaceHandle::Place(Glyph& glyph, const unsigned char* coverage, int width, int height, std::optional<Spot> spot,
                           int room_width, int room_height) {
    // In the room taken for the bitmap's size as its outline or metrics gave it.
    if (!spot || width <= 0 || height <= 0 || width > room_width || height > room_height)
        return;
    Page& page = pages_[static_cast<std::size_t>(spot->page)];
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row)
        std::copy_n(coverage + row * w, w,
                    page.coverage.data() + (static_cast<std::size_t>(spot->y) + row) * static_cast<std::size_t>(page.width) +
                        static_cast<std::size_t>(spot->x));
    page.changed = true;
    glyph.width = width;
    glyph.height = height;
    glyph.page = spot->page;
    const auto fw = static_cast<float>(page.width), fh = static_cast<float>(page.height);
    glyph.uv0 = {static_cast<float>(spot->x) / fw, static_cast<float>(spot->y) / fh};
    glyph.uv1 = {static_cast<float>(spot->x + width) / fw, static_cast<float>(spot->y + height) / fh};
}

std::optional<FontFaceHandle::Spot> FontFaceHandle::TakeRoom(int width, int height) {
    // The lowest shelf the glyph fits on, beside the glyphs already there.
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_)
        if (shelf.height >= height && shelf.x + width + kGlyphPadding <= pages_[shelf.page].width &&
            (!best || shelf.height < best->height))
            best = &shelf;
    if (best) {
        const Spot spot{best->page, best->x, best->y};
        best->x += width + kGlyphPadding;
        return spot;
    }
    return NewShelf(width, height);
}

std::optional<FontFaceHandle::Spot> FontFaceHandle::NewShelf(int width, int height) {
    const int rows = height + kGlyphPadding;
    auto page = std::find_if(pages_.begin(), pages_.end(),
                             [&](const Page& p) { return p.shelves_end + rows <= p.height; });
    if (page == pages_.end()) {
        // Each page twice as high as the one before, so that pages take at most about twice
        // the room their glyphs use, and few of them are made.
        int height_wanted = 1;
        while (height_wanted < std::max(rows + kGlyphPadding, pages_.empty() ? 0 : 2 * pages_.back().height))
            height_wanted *= 2;
        height_wanted = std::min(height_wanted, kMaxPageHeight);
        while (height_wanted / 2 >= rows + kGlyphPadding && !file_.memory.Allows(PageBytes(page_width_, height_wanted)))
            height_wanted /= 2;
        if (!file_.memory.Allows(PageBytes(page_width_, height_wanted)))
            return std::nullopt;
        file_.memory.others += PageBytes(page_width_, height_wanted);
        Page added;
        added.width = page_width_;
        added.height = height_wanted;
        added.shelves_end = kGlyphPadding;
        added.coverage.assign(static_cast<std::size_t>(added.width) * static_cast<std::size_t>(added.height), 0);
        pages_.push_back(std::move(added));
        page = pages_.end() - 1;
    }
    const int index = static_cast<int>(page - pages_.begin());
    shelves_.push_back({index, page->shelves_end, height, kGlyphPadding + width + kGlyphPadding});
    const Spot spot{index, kGlyphPadding, page->shelves_end};
    page->shelves_end += rows;
    return spot;
}

void FontFaceHandle::TellNotDrawn(const String& which) const {
    // Such glyphs keep their advance and draw nothing; told once a font file.
    if (file_.told_not_drawn)
        return;
    file_.told_not_drawn = true;
    Log::Message(Log::LT_WARNING, "font face '%s': glyphs %s at %d px are not drawn", file_.path.c_str(),
                 which.c_str(), pixels_per_em_);
}

void FontFaceHandle::TellOverBound(bool oversized) const {
    if (oversized)
        TellNotDrawn("needing a block of more than " + std::to_string(glyph::kMaxAllocation >> 20) +
                     " MB of font memory");
    else
        TellNotDrawn("beyond " + std::to_string(kFileBound >> 20) + " MB of font memory");
}

void FontFaceHandle::TellOverWork() const {
    TellNotDrawn("beyond " + std::to_string(kFileWork >> 30) + " G points x pixels squared of outline work");
}

void FontFaceHandle::TellOverTime() const {
    TellNotDrawn("beyond " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kFileTime).count()) +
                 " s of processor time spent loading glyphs");
}

float FontFaceHandle::GetKerning(char32_t left, char32_t right) {
    if (!kerning_ || !left)
        return 0.0f;
    FT_Vector delta{};
    FT_Face face = Sized();
    if (!face)
        return 0.0f;
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_UNFITTED, &delta);
    return static_cast<float>(delta.x) / 64.0f;
}

float FontFaceHandle::GetStringWidth(const String& text, char32_t prior) {
    float width = 0.0f;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = DecodeUtf8(text, i);
        width += GetKerning(prior, c) + GetGlyph(c).advance;
        prior = c;
    }
    return width;
}

void FontFaceHandle::GenerateString(const String& text, Vector2f origin, std::vector<GeometryBatch>& batches) {
    float pen = origin.x;
    char32_t prior = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = DecodeUtf8(text, i);
        pen += GetKerning(prior, c);
        const Glyph& glyph = GetGlyph(c);
        prior = c;
        // On whole pixels, as the glyph's bitmap was rendered: unhinted advances are fractional.
        const float x = std::round(pen);
        pen += glyph.advance;
        if (glyph.page < 0)
            continue; // blank, or not drawn
        auto batch = std::find_if(batches.begin(), batches.end(),
                                  [&](const GeometryBatch& b) { return b.font == this && b.page == glyph.page; });
        if (batch == batches.end()) {
            batches.emplace_back();
            batch = batches.end() - 1;
            batch->font = this;
            batch->page = glyph.page;
        }
        AddQuad(*batch, {x + static_cast<float>(glyph.left), origin.y - static_cast<float>(glyph.top)},
                {static_cast<float>(glyph.width), static_cast<float>(glyph.height)}, glyph.uv0, glyph.uv1);
    }
}

TextureHandle FontFaceHandle::GetPageTexture(int index, RenderInterface* render) const {
    if (index < 0 || index >= static_cast<int>(pages_.size()) || !render)
        return 0;
    const Page& page = pages_[static_cast<std::size_t>(index)];
    if (page.texture && !page.changed)
        return page.texture;
    if (page.texture && page.render)
        page.render->ReleaseTexture(page.texture);
    page.texture = 0;
    // White, with the coverage as alpha.
    std::vector<unsigned char> rgba(page.coverage.size() * 4, 255);
    for (std::size_t i = 0; i < page.coverage.size(); ++i)
        rgba[i * 4 + 3] = page.coverage[i];
    if (!render->GenerateTexture(page.texture, rgba.data(), {page.width, page.height}))
        page.texture = 0;
    page.render = render;
    page.changed = page.texture == 0;
    return page.texture;
}

FontProvider::FontProvider() = default;

FontProvider::~FontProvider() {
    // The sizes before the faces they belong to.
    handles_.clear();
    files_.clear();
}

bool FontProvider::LoadFace(const String& path) {
    String content;
    if (!ReadFile(path, content) || content.empty()) {
        Log::Message(Log::LT_ERROR, "could not read font face '%s'", path.c_str());
        return false;
    }
    auto file = std::make_unique<FontFile>();
    file->path = path;
    file->data = std::move(content);
    file->memory.limit = kFileBound;
    if (!file->Open()) {
        if (!file->library)
            Log::Message(Log::LT_ERROR, "FreeType could not be started");
        else
            Log::Message(Log::LT_ERROR, "'%s' is not a font face FreeType can read", path.c_str());
        return false;
    }
    file->family = ToLower(file->face->family_name ? file->face->family_name : "");
    files_.push_back(std::move(file));
    family_cache_.clear();
    return true;
}

FontFaceHandle* FontProvider::GetHandle(const String& family, float size) {
    if (files_.empty() || size <= 0.0f)
        return nullptr;
    auto cached = family_cache_.find(family);
    std::size_t index = 0;
    if (cached != family_cache_.end()) {
        index = cached->second;
    } else {
        bool found = false;
        for (const String& name : Split(family, ',')) {
            String wanted = ToLower(Trim(name));
            if (wanted.size() >= 2 && (wanted.front() == '"' || wanted.front() == '\''))
                wanted = wanted.substr(1, wanted.size() - 2);
            for (std::size_t i = 0; i < files_.size() && !found; ++i) {
                if (files_[i]->family == wanted) {
                    index = i;
                    found = true;
                }
            }
            if (found)
                break;
        }
        family_cache_[family] = index;
    }
    const int key = static_cast<int>(std::lround(size * 64.0f));
    auto& handle = handles_[{index, key}];
    if (!handle)
        handle = std::make_unique<FontFaceHandle>(*files_[index], static_cast<float>(key) / 64.0f);
    return handle->IsValid() ? handle.get() : nullptr;
}

std::size_t FontProvider::BytesHeld(const String& path) const {
    for (const auto& file : files_)
        if (file->path == path)
            return file->memory.freetype + file->memory.others;
    return 0;
}

std::uint64_t FontProvider::WorkDone(const String& path) const {
    for (const auto& file : files_)
        if (file->path == path)
            return file->work;
    return 0;
}

std::chrono::nanoseconds FontProvider::TimeSpent(const String& path) const {
    for (const auto& file : files_)
        if (file->path == path)
            return file->time;
    return std::chrono::nanoseconds{0};
}

} // namespace zrui::detail
