#include "FontProvider.h"

#include "CoreState.h"
#include "StringUtil.h"
#include "zrui/GlyphCoverage.h"
#include "zrui/GlyphLimits.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zrui::detail {

namespace {
constexpr int kPageWidth = 512;
// Pages are at most this high (and at most as wide as the widest glyph, which MaxGlyphSide
// bounds): glyphs beyond one page's height go on to further pages.
constexpr int kMaxPageHeight = 2048;
constexpr int kGlyphPadding = 1;
// The most a face at one size may take in atlas pages, in RGBA bytes: far above what real
// text needs (a page of 1026 x 2048 holds some 800 glyphs of the game's largest text), far
// below what a font of thousands of glyphs near the largest drawn would ask.
constexpr std::size_t kAtlasBudget = 16u << 20;

std::size_t PageBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}
} // namespace

FontFaceHandle::FontFaceHandle(FT_Face face, const String& path, float size,
                               const std::shared_ptr<bool>& told_not_drawn)
    : path_(path), size_(size), told_not_drawn_(told_not_drawn) {
    if (FT_New_Size(face, &ft_size_) != 0) {
        ft_size_ = nullptr;
        return;
    }
    face_ = face;
    FT_Activate_Size(ft_size_);
    if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0 &&
        face_->num_fixed_sizes > 0) {
        // A bitmap font has only the sizes it was drawn at: the nearest one stands in.
        const long wanted = std::lround(size * 64.0f);
        const auto distance = [&](int i) { return std::labs(face_->available_sizes[i].y_ppem - wanted); };
        int nearest = 0;
        for (int i = 1; i < face_->num_fixed_sizes; ++i)
            if (distance(i) < distance(nearest))
                nearest = i;
        FT_Select_Size(face_, nearest);
    }
    ascent_ = static_cast<float>(face_->size->metrics.ascender) / 64.0f;
    line_height_ = static_cast<float>(face_->size->metrics.height) / 64.0f;
    kerning_ = FT_HAS_KERNING(face_);
}

FontFaceHandle::~FontFaceHandle() {
    for (Page& page : pages_)
        if (page.texture && page.render)
            page.render->ReleaseTexture(page.texture);
    if (ft_size_)
        FT_Done_Size(ft_size_);
}

FT_Face FontFaceHandle::Sized() const {
    if (face_ && face_->size != ft_size_)
        FT_Activate_Size(ft_size_);
    return face_;
}

const FontFaceHandle::Glyph& FontFaceHandle::GetGlyph(char32_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end())
        return found->second;
    Sized();
    Glyph glyph;
    // As FT_Load_Char picks the glyph: by the character map, else by the code itself.
    const FT_UInt index = !face_ ? 0 : face_->charmap ? FT_Get_Char_Index(face_, c) : static_cast<FT_UInt>(c);
    const glyph::GlyphLoad loaded = face_ ? glyph::LoadGlyph(face_, index, FT_LOAD_RENDER) : glyph::GlyphLoad::Failed;
    if (loaded != glyph::GlyphLoad::Failed)
        glyph.advance = static_cast<float>(face_->glyph->advance.x) / 64.0f;
    if (loaded == glyph::GlyphLoad::TooLarge) {
        TellNotDrawn("larger than " + std::to_string(glyph::MaxGlyphSide(face_)) + " pixels");
    } else if (loaded == glyph::GlyphLoad::Loaded) {
        const FT_GlyphSlot slot = face_->glyph;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        std::optional<std::vector<unsigned char>> coverage = glyph::Coverage(slot->bitmap);
        // A waiting glyph takes at least four bytes a pixel of the pages to come: one beyond
        // the budget is not kept waiting.
        const std::size_t bytes = PageBytes(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
        if (coverage && bytes > 0 && atlas_bytes_ + pending_bytes_ + bytes > kAtlasBudget) {
            TellOverBudget();
        } else if (coverage) {
            glyph.width = static_cast<int>(slot->bitmap.width);
            glyph.height = static_cast<int>(slot->bitmap.rows);
            glyph.coverage = std::move(*coverage);
            if (bytes > 0) {
                pending_.push_back(c);
                pending_bytes_ += bytes;
            }
        } else if (!refused_mode_) {
            // The glyph keeps its advance and draws nothing; told once a face and size.
            refused_mode_ = true;
            Log::Message(Log::LT_WARNING, "font face '%s': glyphs in pixel mode %s cannot be drawn", path_.c_str(),
                         glyph::PixelModeName(slot->bitmap.pixel_mode));
        }
    }
    return glyphs_.emplace(c, std::move(glyph)).first->second;
}

void FontFaceHandle::TellNotDrawn(const String& which) const {
    // Such glyphs keep their advance and draw nothing; told once a font file.
    if (*told_not_drawn_)
        return;
    *told_not_drawn_ = true;
    Sized();
    Log::Message(Log::LT_WARNING, "font face '%s': glyphs %s at %d px are not drawn", path_.c_str(), which.c_str(),
                 glyph::PixelsPerEm(face_));
}

void FontFaceHandle::TellOverBudget() const {
    TellNotDrawn("beyond " + std::to_string(kAtlasBudget >> 20) + " MB of atlas pages");
}

float FontFaceHandle::GetKerning(char32_t left, char32_t right) const {
    if (!kerning_ || !left)
        return 0.0f;
    FT_Vector delta{};
    FT_Get_Kerning(Sized(), FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right), FT_KERNING_DEFAULT,
                   &delta);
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
    std::vector<std::pair<char32_t, float>> placed;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = DecodeUtf8(text, i);
        pen += GetKerning(prior, c);
        const Glyph& glyph = GetGlyph(c);
        if (glyph.width > 0 && glyph.height > 0)
            placed.emplace_back(c, pen);
        pen += glyph.advance;
        prior = c;
    }
    PackPending();
    for (const auto& [c, x] : placed) {
        const Glyph& glyph = glyphs_.at(c);
        if (glyph.page < 0)
            continue; // beyond the atlas budget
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

void FontFaceHandle::PackPending() const {
    if (pending_.empty())
        return;
    // Shelf packing of all waiting glyphs into new pages, tallest first.
    std::sort(pending_.begin(), pending_.end(),
              [&](char32_t a, char32_t b) { return glyphs_.at(a).height > glyphs_.at(b).height; });
    int x = kGlyphPadding, y = kGlyphPadding, shelf = 0, width = kPageWidth;
    for (char32_t c : pending_)
        width = std::max(width, glyphs_.at(c).width + 2 * kGlyphPadding);
    std::vector<std::pair<char32_t, Vector2i>> spots;
    for (char32_t c : pending_) {
        const Glyph& g = glyphs_.at(c);
        if (x + g.width + kGlyphPadding > width) {
            x = kGlyphPadding;
            y += shelf + kGlyphPadding;
            shelf = 0;
        }
        if (y + g.height + kGlyphPadding > kMaxPageHeight && !spots.empty()) {
            AddPage(width, y + shelf + kGlyphPadding, spots);
            spots.clear();
            x = y = kGlyphPadding;
            shelf = 0;
        }
        spots.push_back({c, {x, y}});
        x += g.width + kGlyphPadding;
        shelf = std::max(shelf, g.height);
    }
    AddPage(width, y + shelf + kGlyphPadding, spots);
    pending_.clear();
    pending_bytes_ = 0;
}

void FontFaceHandle::AddPage(int width, int used_height,
                             const std::vector<std::pair<char32_t, Vector2i>>& spots) const {
    int height = 1;
    while (height < used_height)
        height *= 2;
    // The budget cuts the page to the rows it leaves room for; glyphs below them are dropped.
    while (height > 1 && atlas_bytes_ + PageBytes(width, height) > kAtlasBudget)
        height /= 2;
    std::vector<std::pair<char32_t, Vector2i>> kept;
    for (const auto& [c, spot] : spots) {
        Glyph& g = glyphs_.at(c);
        if (spot.y + g.height <= height && atlas_bytes_ + PageBytes(width, height) <= kAtlasBudget) {
            kept.push_back({c, spot});
        } else {
            g.width = g.height = 0;
            g.coverage.clear();
            g.coverage.shrink_to_fit();
            TellOverBudget();
        }
    }
    if (kept.empty())
        return;
    atlas_bytes_ += PageBytes(width, height);
    Page page;
    page.width = width;
    page.height = height;
    const auto w = static_cast<std::size_t>(width);
    page.rgba.assign(w * static_cast<std::size_t>(height) * 4, 0);
    for (std::size_t i = 0; i < page.rgba.size(); i += 4)
        page.rgba[i] = page.rgba[i + 1] = page.rgba[i + 2] = 255;
    const int index = static_cast<int>(pages_.size());
    for (const auto& [c, spot] : kept) {
        Glyph& g = glyphs_.at(c);
        const auto gw = static_cast<std::size_t>(g.width);
        for (std::size_t row = 0; row < static_cast<std::size_t>(g.height); ++row) {
            // The alpha bytes of the glyph's row in the page.
            unsigned char* alpha =
                page.rgba.data() + ((static_cast<std::size_t>(spot.y) + row) * w + static_cast<std::size_t>(spot.x)) * 4 + 3;
            for (std::size_t col = 0; col < gw; ++col)
                alpha[col * 4] = g.coverage[row * gw + col];
        }
        g.page = index;
        g.uv0 = {static_cast<float>(spot.x) / static_cast<float>(width),
                 static_cast<float>(spot.y) / static_cast<float>(height)};
        g.uv1 = {static_cast<float>(spot.x + g.width) / static_cast<float>(width),
                 static_cast<float>(spot.y + g.height) / static_cast<float>(height)};
        g.coverage.clear();
        g.coverage.shrink_to_fit();
    }
    pages_.push_back(std::move(page));
}

TextureHandle FontFaceHandle::GetPageTexture(int index, RenderInterface* render) const {
    PackPending();
    if (index < 0 || index >= static_cast<int>(pages_.size()) || !render)
        return 0;
    Page& page = pages_[static_cast<std::size_t>(index)];
    if (!page.texture) {
        if (!render->GenerateTexture(page.texture, page.rgba.data(), {page.width, page.height}))
            page.texture = 0;
        page.render = render;
        if (page.texture) {
            page.rgba.clear();
            page.rgba.shrink_to_fit();
        }
    }
    return page.texture;
}

FontProvider::FontProvider() {
    if (glyph::NewBoundedLibrary(&library_) != 0) {
        library_ = nullptr;
        Log::Message(Log::LT_ERROR, "FreeType could not be started");
    }
}

FontProvider::~FontProvider() {
    handles_.clear();
    for (Face& face : faces_)
        FT_Done_Face(face.face);
    if (library_)
        FT_Done_Library(library_);
}

bool FontProvider::LoadFace(const String& path) {
    if (!library_)
        return false;
    String content;
    if (!ReadFile(path, content) || content.empty()) {
        Log::Message(Log::LT_ERROR, "could not read font face '%s'", path.c_str());
        return false;
    }
    auto data = std::make_shared<std::vector<unsigned char>>(content.begin(), content.end());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, data->data(), static_cast<FT_Long>(data->size()), 0, &face) != 0) {
        Log::Message(Log::LT_ERROR, "'%s' is not a font face FreeType can read", path.c_str());
        return false;
    }
    String family = face->family_name ? face->family_name : "";
    faces_.push_back({ToLower(family), path, data, face, std::make_shared<bool>(false)});
    family_cache_.clear();
    return true;
}

FontFaceHandle* FontProvider::GetHandle(const String& family, float size) {
    if (faces_.empty() || size <= 0.0f)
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
            for (std::size_t i = 0; i < faces_.size() && !found; ++i) {
                if (faces_[i].family == wanted) {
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
    if (!handle) {
        handle = std::make_unique<FontFaceHandle>(faces_[index].face, faces_[index].path,
                                                  static_cast<float>(key) / 64.0f, faces_[index].told_not_drawn);
        if (!handle->IsValid()) {
            handle.reset();
            return nullptr;
        }
    }
    return handle.get();
}

} // namespace zrui::detail
