/*
 * Reads glyph pictures embedded in an sfnt font straight from its tables, either an index table
 * with its data table or a single sbix table. Read picks the tables and bounds the strike count;
 * StrikeFor chooses a strike by size, and Load fetches one glyph from it as 8-bit coverage,
 * through Find and LoadIndexed or through LoadSbix. Font data may be malformed, so each offset and
 * length is checked against its table before use. Long loops contain cancellation points for the
 * worker thread. StrikeAdvance works out a glyph's advance separately, from the face's metrics.
 */
#include "SfntBitmaps.h"

#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zrui::detail {

namespace {

constexpr std::size_t kStrikeRecord = 48; // an index table's record of a strike
// The glyph asked for may pass through at most four others, which also ends a ring of glyphs
// naming each other.
constexpr int kMaxDupes = 4;              // sbix pictures that stand for another's, in a row
// FreeType refuses a bitmap table that claims this many strikes or more.
constexpr std::uint32_t kStrikesRefused = 0x10000;

// Big-endian fields of a table, read only where it has them.
class Table {
public:
    explicit Table(std::string_view bytes) : bytes_(bytes) {}
    // The subtraction runs only once at is known to lie within the bytes, so it cannot wrap. In
    // 100 bytes, 10 at 90 fit and 11 do not. The readers below check nothing themselves: callers
    // ask here first.
    bool Has(std::uint64_t at, std::uint64_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    unsigned U8(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    int I8(std::size_t at) const { return static_cast<signed char>(bytes_[at]); }
    unsigned U16(std::size_t at) const { return U8(at) << 8 | U8(at + 1); }
    // Going through 16 bits restores the sign: 0xFFFE reads as -2.
    int I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const { return std::uint32_t{U16(at)} << 16 | U16(at + 2); }
    const unsigned char* At(std::size_t at) const { return reinterpret_cast<const unsigned char*>(bytes_.data()) + at; }

private:
    std::string_view bytes_;
};

// The bytes FreeType reads the face's tables from: the font file's own, or the sfnt it unpacked
// from a WOFF or WOFF2 file into the face's (bounded) memory.
std::string_view FaceBytes(FT_Face face) {
    const FT_Stream stream = face->stream;
    // A stream read through callbacks has no base in memory; the face then appears to have no
    // tables. Otherwise the result is a view that copies nothing and lasts as long as the stream's
    // memory.
    if (!stream || !stream->base)
        return {};
    return {reinterpret_cast<const char*>(stream->base), stream->size};
}

// Table `tag` of the face's font in `bytes`, where it lies, as FreeType finds it: the first
// record of the tag, not empty, that lies within the bytes. Empty when there is none.
std::string_view FindTable(std::string_view bytes, FT_Long face_index, FT_ULong tag) {
    const Table font(bytes);
    std::uint64_t directory = 0;
    // A collection starts with a 12-byte header and then one 4-byte directory offset per face, so
    // face 2 has its entry at 20. The upper bits of face_index name a variation instance and are
    // masked off.
    if (font.Has(0, 12) && font.U32(0) == TTAG_ttcf) {
        const std::uint64_t entry = 12 + std::uint64_t(face_index & 0xFFFF) * 4;
        if (!font.Has(entry, 4))
            return {};
        directory = font.U32(entry);
    }
    if (!font.Has(directory, 12))
        return {};
    // The directory holds the table count at 4 and 16-byte records from 12 on. A count larger than
    // the bytes can hold ends the loop at the first record that does not fit.
    const unsigned count = font.U16(directory + 4);
    for (unsigned i = 0; i < count && font.Has(directory + 12 + std::uint64_t{i} * 16, 16); ++i) {
        const std::size_t record = directory + 12 + std::size_t{i} * 16;
        const std::uint32_t offset = font.U32(record + 8), length = font.U32(record + 12);
        if (font.U32(record) == tag && length > 0 && font.Has(offset, length))
            return bytes.substr(offset, length);
    }
    return {};
}

// The order of the tags is the order of preference; a tag whose table is absent or unusable gives
// way to the next.
std::string_view FirstTable(FT_Face face, std::initializer_list<FT_ULong> tags) {
    for (const FT_ULong tag : tags)
        if (const std::string_view table = FindTable(FaceBytes(face), face->face_index, tag); !table.empty())
            return table;
    return {};
}

// Coverage of a plain bitmap, `depth` bits a pixel, high bits first, its rows starting on a
// byte or running on from the one before.
void ReadPlain(const unsigned char* bits, int width, int height, int depth, bool byte_rows, unsigned char* out) {
    // A row of 10 pixels at depth 1 takes 16 bits when rows start on a byte and 10 when they run
    // on.
    const std::size_t row_bits = byte_rows ? (static_cast<std::size_t>(width) * depth + 7) / 8 * 8
                                           : static_cast<std::size_t>(width) * depth;
    // Values are spread over 0 to 255: at depth 2 the values 0, 1, 2 and 3 become 0, 85, 170 and
    // 255.
    const unsigned top = (1u << depth) - 1;
    for (int y = 0; y < height; ++y) {
        pthread_testcancel(); // a glyph worker's cut lands here, a row at a time
        for (int x = 0; x < width; ++x) {
            // depth must be 1, 2, 4 or 8, so that no pixel straddles two bytes. For rows of 3
            // pixels at depth 2 that run on, pixel 2 of row 1 is at bit 10: byte 1, shifted right
            // by 4.
            const std::size_t bit = static_cast<std::size_t>(y) * row_bits + static_cast<std::size_t>(x) * depth;
            const unsigned value = (bits[bit / 8] >> (8 - depth - static_cast<int>(bit % 8))) & top;
            *out++ = static_cast<unsigned char>(value * 255 / top);
        }
    }
}

// The first of `count` entries from 0 on for which before(entry) is false, searched by halves
// as std::partition_point searches (whose range of numbers, std::views::iota, clang does not
// take from this standard library): the entries must be sorted as `before` sees them.
template <typename Before>
std::uint32_t FirstNotBefore(std::uint32_t count, Before before) {
    // Among glyphs 2, 5 and 9, a search for 5 returns 1. When all entries come before, it returns
    // count, which callers must test before reading that entry.
    std::uint32_t first = 0;
    while (count > 0) {
        const std::uint32_t half = count / 2;
        if (before(first + half)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// A 10 by 3 picture at depth 1 takes 6 bytes with byte rows and 4 when the rows run on. Padding is
// added once per row in the first case and once at the end in the second.
std::size_t PlainBytes(int width, int height, int depth, bool byte_rows) {
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const auto d = static_cast<std::size_t>(depth);
    return byte_rows ? h * ((w * d + 7) / 8) : (w * h * d + 7) / 8;
}

} // namespace

// The result is in pixels. The strike's own advance comes first, then the font's units scaled to
// the strike, and last the scaled outline metrics when the first two gave 0.
float StrikeAdvance(FT_Face face, std::optional<int> own, FT_Fixed units) {
    const FT_Size_Metrics& size = face->size->metrics;
    FT_Pos advance = 0; // 26.6
    if (own) {
        advance = FT_Pos{*own} * 64;
    } else if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
               head && head->Units_Per_EM > 0 && units > 0) {
        // As FreeType works it out, in 16 bits.
        const std::uint64_t pixels = static_cast<std::uint64_t>(units) * size.x_ppem / head->Units_Per_EM;
        // Whole pixels, cut rather than rounded: 610 units at 20 pixels per em and 1000 units per
        // em give 12.2, kept as 12.
        advance = FT_Pos{static_cast<FT_UShort>(pixels)} * 64;
    }
    const char* format = FT_Get_Font_Format(face);
    // x_scale is a 16.16 factor, so FT_MulFix yields 26.6 and fractions of a pixel survive here.
    // An own advance of 0 also ends up in this test.
    if (advance == 0 && format && std::strcmp(format, "TrueType") == 0 && (FT_IS_SCALABLE(face) || FT_HAS_SBIX(face)))
        advance = FT_MulFix(units, size.x_scale);
    return static_cast<float>(advance) / 64.0f;
}

// strikes_ and kind_ are set only after a table has passed its checks; an early return leaves them
// as the reset made them, with nothing carried over from a face read before.
void SfntBitmaps::Read(FT_Face face) {
    *this = {};
    if (!FT_IS_SFNT(face))
        return;
    glyphs_ = static_cast<unsigned>(std::max<FT_Long>(face->num_glyphs, 0));
    // FreeType reads as many of the strikes a table claims as its records fit in it, and
    // refuses the table (and a face of no outlines) when it claims 65536 or more.
    index_ = FirstTable(face, {TTAG_CBLC, TTAG_EBLC, TTAG_bloc});
    // Once an index table is found the choice is made: if it or its data table is then refused,
    // sbix is not tried.
    if (!index_.empty()) {
        data_ = FirstTable(face, {TTAG_CBDT, TTAG_EBDT, TTAG_bdat});
        const Table index(index_);
        if (data_.empty() || !index.Has(0, 8) || (index.U16(0) != 2 && index.U16(0) != 3) ||
            index.U32(4) >= kStrikesRefused)
            return;
        kind_ = Kind::Indexed;
        // The claimed count is cut to the whole records present: 200 bytes claiming 10 strikes
        // hold (200 - 8) / 48 = 4. Has(0, 8) above keeps the subtraction from wrapping.
        strikes_ =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(index.U32(4), (index_.size() - 8) / kStrikeRecord));
        return;
    }
    data_ = FirstTable(face, {TTAG_sbix});
    const Table sbix(data_);
    if (!sbix.Has(0, 8) || sbix.U16(0) < 1 || (sbix.U16(2) != 1 && sbix.U16(2) != 3) || sbix.U32(4) >= kStrikesRefused)
        return;
    kind_ = Kind::Sbix;
    // Each strike has a 4-byte offset after the 8-byte header.
    strikes_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sbix.U32(4), (data_.size() - 8) / 4));
}

std::optional<SfntBitmaps::Strike> SfntBitmaps::StrikeAt(std::uint32_t i) const {
    if (i >= strikes_)
        return std::nullopt;
    if (kind_ == Kind::Indexed) {
        const Table index(index_);
        // Needs no check of its own, since i is below strikes_, which Read cut to the records that
        // fit. Strike 2 starts at 8 + 96 = 104.
        const std::size_t record = 8 + i * kStrikeRecord;
        Strike strike{index.U32(record), index.U32(record + 8), static_cast<int>(index.U8(record + 44)),
                      static_cast<int>(index.U8(record + 45)), static_cast<int>(index.U8(record + 46))};
        // A strike whose range list runs out of the table keeps its size but gets no ranges:
        // StrikeFor can still choose it, and Find then reports each glyph as missing.
        if (!index.Has(strike.offset, std::uint64_t{strike.ranges} * 8))
            strike.ranges = 0;
        return strike;
    }
    const Table sbix(data_);
    const std::uint32_t offset = sbix.U32(8 + std::size_t{i} * 4);
    // One offset more than there are glyphs, because a picture ends where the next offset begins.
    // This check covers the offset reads in LoadSbix.
    if (!sbix.Has(offset, 4 + (std::uint64_t{glyphs_} + 1) * 4))
        return std::nullopt;
    const int ppem = static_cast<int>(sbix.U16(offset));
    return Strike{offset, 0, ppem, ppem};
}

// size is in 26.6. A size of 858 (13.4 pixels) rounds to 832, so a strike of exactly 13 by 13
// matches. Returns -1 when nothing fits.
int SfntBitmaps::StrikeFor(long size, bool nearest) const {
    const long whole = (size + 32) / 64 * 64;
    int found = -1;
    long found_ppem = 0;
    for (std::uint32_t i = 0; i < strikes_; ++i) {
        const std::optional<Strike> strike = StrikeAt(i);
        if (!strike)
            continue;
        // An exact match in both directions wins at once, even over a near one found earlier.
        if (strike->ppem_x * 64L == whole && strike->ppem_y * 64L == whole)
            return static_cast<int>(i);
        // Nearness goes by height against the unrounded size; of two equally near strikes the
        // earlier one stays.
        if (nearest && (found < 0 || std::labs(strike->ppem_y * 64L - size) < std::labs(found_ppem * 64L - size))) {
            found = static_cast<int>(i);
            found_ppem = strike->ppem_y;
        }
    }
    return found;
}

// An empty result means the strike has no picture for the glyph, while Failed means there is one
// that could not be read. out is reset first, so nothing of a previous glyph remains.
std::optional<glyph::GlyphLoad> SfntBitmaps::Load(int strike, unsigned index, FT_Memory memory, int max_side,
                                                  const std::function<bool(int, int)>& room, BitmapGlyph& out) const {
    out = {};
    const std::optional<Strike> chosen = strike < 0 ? std::nullopt : StrikeAt(static_cast<std::uint32_t>(strike));
    if (!chosen)
        return std::nullopt;
    return kind_ == Kind::Sbix ? LoadSbix(*chosen, index, memory, max_side, room, out)
                               : LoadIndexed(*chosen, index, memory, max_side, room, out);
}

std::optional<SfntBitmaps::Record> SfntBitmaps::Find(const Strike& strike, unsigned index) const {
    const Table table(index_);
    std::size_t header = 0;
    unsigned first = 0;
    bool found = false;
    // The ranges are not said to be sorted: each is looked at, a glyph worker's cut landing
    // every few thousand.
    constexpr std::uint32_t kCancelEvery = 4096;
    for (std::uint32_t k = 0; k < strike.ranges && !found; ++k) {
        if (k % kCancelEvery == kCancelEvery - 1)
            pthread_testcancel();
        // An entry is the first glyph, the last glyph (included) and the offset of the range's
        // header, counted from the start of the strike's range list.
        const std::size_t entry = strike.offset + k * std::size_t{8};
        first = table.U16(entry);
        if (index >= first && index <= table.U16(entry + 2)) {
            header = strike.offset + std::size_t{table.U32(entry + 4)};
            found = true;
        }
    }
    if (!found || !table.Has(header, 8))
        return std::nullopt;
    const unsigned at = index - first;
    // Two formats sit side by side in the header: the first field says how the pictures are
    // located, this second one how each is stored.
    Record record{static_cast<int>(table.U16(header + 2)), 0, 0, std::nullopt};
    const std::size_t body = header + 8;
    std::uint64_t start = 0, end = 0;
    // The table stores height before width, hence the swapped first two bytes. Callers check the
    // range before using this.
    const auto big_metrics = [&](std::size_t p) {
        record.metrics = Metrics{static_cast<int>(table.U8(p + 1)), static_cast<int>(table.U8(p)), table.I8(p + 2),
                                 table.I8(p + 3), static_cast<int>(table.U8(p + 4))};
    };
    switch (table.U16(header)) {
    case 1: // an offset a glyph, 32 bits
    case 3: // the same, 16 bits
    {
        const std::size_t width = table.U16(header) == 1 ? 4 : 2;
        const std::uint64_t p = body + std::uint64_t{at} * width;
        // Two neighbouring offsets are needed, the glyph's own and the next one, which marks its
        // end.
        if (!table.Has(p, 2 * width))
            return std::nullopt;
        start = width == 4 ? table.U32(p) : table.U16(p);
        end = width == 4 ? table.U32(p + 4) : table.U16(p + 2);
        break;
    }
    case 2: // pictures of one size and one set of metrics
        if (!table.Has(body, 12))
            return std::nullopt;
        big_metrics(body + 4);
        // With pictures of 40 bytes, the fourth glyph of the range (at is 3) spans 120 to 160.
        start = std::uint64_t{table.U32(body)} * at;
        end = start + table.U32(body);
        break;
    case 4: // (glyph, offset) pairs, sorted by glyph, and one more for the last one's end
    {
        // An unreadable count becomes 0, and the check below then fails as well, since it needs
        // bytes further on.
        const std::uint32_t count = table.Has(body, 4) ? table.U32(body) : 0;
        if (!table.Has(body + 4, (std::uint64_t{count} + 1) * 4))
            return std::nullopt;
        const auto glyph = [&](std::uint32_t e) { return table.U16(body + 4 + e * std::size_t{4}); };
        const std::uint32_t k = FirstNotBefore(count, [&](std::uint32_t e) { return glyph(e) < index; });
        if (k == count || glyph(k) != index)
            return std::nullopt;
        start = table.U16(body + 4 + k * std::size_t{4} + 2);
        end = table.U16(body + 4 + (k + 1) * std::size_t{4} + 2);
        break;
    }
    case 5: // as 2, for the glyphs listed, sorted
    {
        if (!table.Has(body, 16))
            return std::nullopt;
        big_metrics(body + 4);
        const std::uint32_t count = table.U32(body + 12);
        if (!table.Has(body + 16, std::uint64_t{count} * 2))
            return std::nullopt;
        const auto glyph = [&](std::uint32_t e) { return table.U16(body + 16 + e * std::size_t{2}); };
        const std::uint32_t k = FirstNotBefore(count, [&](std::uint32_t e) { return glyph(e) < index; });
        if (k == count || glyph(k) != index)
            return std::nullopt;
        // The place in the list counts here, not the distance from the range's first glyph: glyphs
        // 10 and 50 listed alone have pictures 0 and 1.
        start = std::uint64_t{table.U32(body)} * k;
        end = start + table.U32(body);
        break;
    }
    default: return std::nullopt;
    }
    // Equal offsets are how a font marks a glyph without a picture; reversed ones are treated the
    // same way.
    if (start >= end)
        return std::nullopt;
    // The sum is made in 64 bits and capped at one past the data's end. A capped start lies
    // outside the table, so LoadIndexed's check turns it down instead of working with a wrapped
    // number.
    record.start = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{table.U32(header + 4)} + start,
                                                                   data_.size() + std::uint64_t{1}));
    record.length = static_cast<std::size_t>(std::min<std::uint64_t>(end - start, data_.size() + std::uint64_t{1}));
    return record;
}

std::optional<glyph::GlyphLoad> SfntBitmaps::LoadIndexed(const Strike& strike, unsigned index, FT_Memory memory,
                                                         int max_side, const std::function<bool(int, int)>& room,
                                                         BitmapGlyph& out) const {
    const std::optional<Record> record = Find(strike, index);
    if (!record)
        return std::nullopt;
    const Table data(data_);
    if (!data.Has(record->start, record->length))
        return glyph::GlyphLoad::Failed;
    std::size_t p = record->start;
    const std::size_t end = record->start + record->length;
    std::optional<Metrics> metrics = record->metrics;
    // Formats with metrics of their own: small ones (5 bytes) or big ones (8).
    std::size_t own = 0;
    switch (record->format) {
    case 1: case 2: case 8: case 17: own = 5; break;
    case 6: case 7: case 9: case 18: own = 8; break;
    default: break;
    }
    if (own) {
        // The metrics must fit both the table and this glyph's record, or they would be read from
        // the next picture.
        if (!data.Has(p, own) || own > end - p)
            return glyph::GlyphLoad::Failed;
        metrics = Metrics{static_cast<int>(data.U8(p + 1)), static_cast<int>(data.U8(p)), data.I8(p + 2),
                          data.I8(p + 3), static_cast<int>(data.U8(p + 4))};
        p += own;
    }
    // Formats without metrics of their own depend on those that index layouts 2 and 5 supply; with
    // the other layouts there are none.
    if (!metrics)
        return glyph::GlyphLoad::Failed;
    // Set before the size checks, so a caller told TooLarge or NoRoom still finds the glyph's
    // placement in out.
    out.left = metrics->left;
    out.top = metrics->top;
    out.advance = metrics->advance;
    const int width = metrics->width, height = metrics->height;
    const bool png = record->format >= 17 && record->format <= 19;
    const bool plain = record->format == 1 || record->format == 2 || (record->format >= 5 && record->format <= 7);
    // Formats 8 and 9 end here, although their metrics were read above.
    if (!png && !plain)
        return glyph::GlyphLoad::Failed;
    if (width > max_side || height > max_side)
        return glyph::GlyphLoad::TooLarge;
    // room is asked after the side limit, so it never hears of a picture that is too large anyway.
    if (room && !room(width, height))
        return glyph::GlyphLoad::NoRoom;
    if (png) {
        // A 4-byte length comes before the PNG data. The first test must stay first, as the second
        // subtracts 4 from an unsigned number.
        if (end - p < 4 || data.U32(p) > end - p - 4)
            return glyph::GlyphLoad::Failed;
        // The picture lies within the room its metrics took.
        return ReadPngPicture(
            data.At(p + 4), data.U32(p), memory,
            [&](int w, int h) { return w <= width && h <= height ? glyph::GlyphLoad::Loaded : glyph::GlyphLoad::Failed; },
            out.coverage);
    }
    const int depth = strike.depth;
    // ReadPlain depends on these depths, the ones that divide a byte evenly.
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        return glyph::GlyphLoad::Failed;
    bool byte_rows = record->format == 1 || record->format == 6;
    // Some fonts call byte-aligned rows bit-aligned; their length tells.
    if (!byte_rows && PlainBytes(width, height, depth, true) == end - p &&
        PlainBytes(width, height, depth, false) < end - p)
        byte_rows = true;
    // Surplus bytes are ignored; too few would make ReadPlain run past the record.
    if (PlainBytes(width, height, depth, byte_rows) > end - p)
        return glyph::GlyphLoad::Failed;
    // A blank glyph, such as a space, succeeds with its metrics and no coverage, without an
    // allocation of 0 bytes.
    if (width == 0 || height == 0)
        return glyph::GlyphLoad::Loaded;
    // Each side was read from a single byte, so the product is at most 65025. The buffer belongs
    // to the given memory and has to be freed through it.
    auto* bytes = static_cast<unsigned char*>(memory->alloc(memory, static_cast<long>(width) * height));
    if (!bytes)
        return glyph::GlyphLoad::Failed;
    ReadPlain(data.At(p), width, height, depth, byte_rows, bytes);
    out.coverage = {bytes, width, height};
    return glyph::GlyphLoad::Loaded;
}

std::optional<glyph::GlyphLoad> SfntBitmaps::LoadSbix(const Strike& strike, unsigned index, FT_Memory memory,
                                                      int max_side, const std::function<bool(int, int)>& room,
                                                      BitmapGlyph& out) const {
    const Table sbix(data_);
    for (int dupes = 0; dupes <= kMaxDupes; ++dupes) {
        // Checked on every turn, since a dupe may name any 16-bit number while the strike's
        // offsets end with the last glyph.
        if (index >= glyphs_)
            return glyph::GlyphLoad::Failed;
        const std::size_t offsets = strike.offset + 4 + std::size_t{index} * 4;
        const std::uint32_t start = sbix.U32(offsets), end = sbix.U32(offsets + 4);
        // An empty entry means no picture for the glyph asked for, but a failure when a dupe led
        // to it.
        if (start == end)
            return dupes == 0 ? std::nullopt : std::optional{glyph::GlyphLoad::Failed};
        // A picture starts with 8 bytes: two 16-bit origins and a 4-character kind. Testing start
        // > end first keeps the unsigned difference from wrapping.
        if (start > end || end - start < 8 || !sbix.Has(strike.offset + std::uint64_t{start}, end - start))
            return glyph::GlyphLoad::Failed;
        const std::size_t p = strike.offset + std::size_t{start};
        const std::size_t length = end - start - 8;
        if (std::memcmp(sbix.At(p + 4), "dupe", 4) == 0) {
            // The payload of a dupe is the 2-byte number of the glyph whose picture to use; the
            // loop then starts over with it.
            if (length < 2)
                return glyph::GlyphLoad::Failed;
            index = sbix.U16(p + 8);
            continue;
        }
        if (std::memcmp(sbix.At(p + 4), "png ", 4) != 0)
            return glyph::GlyphLoad::Failed;
        const int origin_x = sbix.I16(p), origin_y = sbix.I16(p + 2);
        // Unlike in LoadIndexed, the size is known only from the PNG itself, so the side limit and
        // the room are asked from within the reader.
        const glyph::GlyphLoad loaded = ReadPngPicture(
            sbix.At(p + 8), length, memory,
            [&](int w, int h) {
                if (w > max_side || h > max_side)
                    return glyph::GlyphLoad::TooLarge;
                return !room || room(w, h) ? glyph::GlyphLoad::Loaded : glyph::GlyphLoad::NoRoom;
            },
            out.coverage);
        out.left = origin_x;
        // The origin gives the picture's bottom edge while top is its upper one: an origin of -2
        // with a height of 20 gives 18. It can be worked out only after loading, and means
        // something only if that succeeded. out.advance stays as Load reset it.
        out.top = origin_y + out.coverage.height;
        return loaded;
    }
    // Reached when the fifth picture looked at is still a dupe.
    return glyph::GlyphLoad::Failed;
}

} // namespace zrui::detail
