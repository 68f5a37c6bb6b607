/*
 * Computes the size and position of the elements of shown documents, builds the quads for their
 * boxes and text, and finds the element at a point. LayoutEngine::Layout runs LayoutBlock on each
 * shown document; LayoutFlow stacks its block children by calling LayoutBlock again and hands runs
 * of inline content to LayoutInline. Absolutely positioned boxes are only collected on the way,
 * and laid out once their containing box has its size. Positions end up relative to the parent's
 * border box, without its scroll offset. Layout then marks the extents dirty; ChildrenInBand and
 * ExtentMeets rely on UpdateExtent having run since.
 */
#include "Layout.h"

#include "CoreState.h"
#include "ElementText.h"
#include "FontProvider.h"
#include "Geometry.h"
#include "StringUtil.h"
#include "StyleEngine.h"
#include "TextureDatabase.h"
#include "zrui/ElementDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zrui::detail {

namespace {

// NaN compares unequal to itself, so an auto length must be tested with std::isnan, not with ==.
constexpr float kAuto = std::numeric_limits<float>::quiet_NaN();
// Infinity as a maximum lets std::min pass the other value through unchanged.
constexpr float kNone = std::numeric_limits<float>::infinity();

// These are compared with the keyword numbers in computed styles, so their order must agree with
// the order of the keywords there.
enum Display { DISPLAY_NONE = 0, DISPLAY_BLOCK, DISPLAY_INLINE, DISPLAY_INLINE_BLOCK };
enum Position { POSITION_STATIC = 0, POSITION_RELATIVE, POSITION_ABSOLUTE };

// A length in context units: keywords (auto, none) give fallback, % is of base (fallback when
// base is unknown, i.e. negative).
float Resolve(const Property& p, float base, float font_size, float fallback) {
    switch (p.unit) {
    case Property::PX:
    case Property::NUMBER: return p.number;
    case Property::EM: return p.number * font_size;
    // 25% of 200 gives 50; with a base of -1 (a height not yet known) the fallback is taken, which
    // turns a percentage height into auto.
    case Property::PERCENT: return base < 0.0f ? fallback : base * p.number / 100.0f;
    default: return fallback;
    }
}

} // namespace

// Everything below runs inside LayoutEngine so that it may use Element's internals.
struct LayoutPass {
    RenderInterface* render;
    const PropertyIds& ids;

    // The pieces into which Flatten cuts inline content, in document order; LayoutInline breaks
    // lines between them. BEGIN and END bracket what lies inside an inline element and take no
    // width themselves.
    struct Item {
        enum Kind { WORD, SPACE, BOX, BEGIN, END, BREAK } kind;
        Element* element; // text node (WORD, SPACE), box, inline element (BEGIN, END) or br (BREAK)
        String text;
        FontFaceHandle* font = nullptr;
        float width = 0.0f;
        float height = 0.0f;     // BOX: margin box height
        float line_height = 0.0f;
    };

    // A stretch of one text node on one line, drawn with one GenerateString call. x and baseline
    // are measured from the border box of the block that holds the line.
    struct Fragment {
        Element* text;
        FontFaceHandle* font;
        String string;
        float x, baseline, width, line_height;
    };

    const ComputedStyle& Style(Element* e) { return *e->computed_; }
    int Keyword(Element* e, int id) { return Style(e)[id].keyword; }

    // --- block boxes

    void LayoutBlock(Element* e, float cb_width, float cb_height, bool shrink, std::vector<Element*>* absolutes) {
        // Sets padding, margin, size and geometry of e and lays out what is inside it, but leaves
        // e's own position_ to the caller. A negative cb_height means unknown. With shrink, an
        // auto width fits the content instead of filling the container.
        const ComputedStyle& s = Style(e);
        const float fs = s.font_size;
        // The order is top, right, bottom, left. Percentages on all four sides are of the
        // container's width, also for top and bottom. Padding is held at 0 or more, while margins
        // may be negative; an auto margin counts as 0 until the space left over is shared out
        // below.
        for (int i = 0; i < 4; ++i) {
            e->padding_[i] = std::max(0.0f, Resolve(s[ids.padding[i]], cb_width, fs, 0.0f));
            e->margin_[i] = Resolve(s[ids.margin[i]], cb_width, fs, 0.0f);
        }
        const bool auto_left = s[ids.margin[3]].unit == Property::KEYWORD;
        const bool auto_right = s[ids.margin[1]].unit == Property::KEYWORD;
        const float pad_x = e->padding_[1] + e->padding_[3];
        const float pad_y = e->padding_[0] + e->padding_[2];
        const float min_w = Resolve(s[ids.min_width], cb_width, fs, 0.0f);
        const float max_w = Resolve(s[ids.max_width], cb_width, fs, kNone);
        const float min_h = Resolve(s[ids.min_height], cb_height, fs, 0.0f);
        const float max_h = Resolve(s[ids.max_height], cb_height, fs, kNone);
        const float width = Resolve(s[ids.width], cb_width, fs, kAuto);
        const float height = Resolve(s[ids.height], cb_height, fs, kAuto);
        const float available = std::max(0.0f, cb_width - e->margin_[1] - e->margin_[3] - pad_x);
        // A positioned box, or a document, is the containing box for absolute descendants: it
        // gathers them in its own list. Any other box passes them on to the list of its caller.
        const bool positioned = Keyword(e, ids.position) != POSITION_STATIC || dynamic_cast<ElementDocument*>(e);

        // The minimum is applied last and so wins over the maximum: with minimum 150 and maximum
        // 100, a width of 200 becomes 100 and then 150.
        auto clamp_w = [&](float w) { return std::max(0.0f, std::max(min_w, std::min(max_w, w))); };
        auto clamp_h = [&](float h) { return std::max(0.0f, std::max(min_h, std::min(max_h, h))); };

        // Widths and heights here are those of the content box; padding is added only when size_
        // is set.
        float content_w = clamp_w(std::isnan(width) ? available : width);
        float content_h = 0.0f;
        std::vector<Element*> own;
        std::vector<Element*>* list = positioned ? &own : absolutes;

        if (e->tag_ == "img") {
            LayoutImage(e, width, height, content_w, content_h);
            content_w = clamp_w(content_w);
        } else {
            // Remembers how long the list was before the first flow. A second flow meets the same
            // absolute children again, and without cutting the list back they would be laid out
            // twice.
            const std::size_t mark = list ? list->size() : 0;
            float used = 0.0f;
            // With an auto height the children get -1, so their percentage heights count as auto
            // rather than depending on a height that in turn depends on them.
            const float inner_h = std::isnan(height) ? -1.0f : clamp_h(height);
            content_h = LayoutFlow(e, content_w, inner_h, list, used);
            // The first flow, at the full width available, tells how wide the content is. If it
            // needs 80 of 300, the flow is run again at 80, so that alignment, percentages and
            // block children refer to the final width.
            if (shrink && std::isnan(width)) {
                const float fitted = clamp_w(std::min(used, available));
                if (fitted != content_w) {
                    content_w = fitted;
                    if (list)
                        list->resize(mark);
                    content_h = LayoutFlow(e, content_w, inner_h, list, used);
                }
            }
        }
        // Only a set width leaves room for auto margins to share. In a container 400 wide, content
        // of 200 with 20 of padding leaves 180: 90 for each side if both are auto, or all of it
        // for the one that is.
        if (!shrink && !std::isnan(width) && (auto_left || auto_right)) {
            const float left_over = std::max(0.0f, cb_width - content_w - pad_x -
                                                       (auto_left ? 0.0f : e->margin_[3]) -
                                                       (auto_right ? 0.0f : e->margin_[1]));
            if (auto_left && auto_right)
                e->margin_[3] = e->margin_[1] = left_over / 2.0f;
            else if (auto_left)
                e->margin_[3] = left_over;
            else
                e->margin_[1] = left_over;
        }
        // A set height wins over the content's height, which is still kept in content_height_,
        // since the content may be taller than its box.
        const float used_h = clamp_h(std::isnan(height) ? content_h : height);
        e->size_ = {content_w + pad_x, used_h + pad_y};
        e->content_height_ = content_h;
        e->laid_out_ = true;
        // The content may have become shorter or the box taller since it was scrolled, so the old
        // offset is brought back into range. This needs the new size_ and content_height_.
        e->scroll_top_ = std::clamp(e->scroll_top_, 0.0f, std::max(0.0f, e->GetScrollHeight() - e->size_.y));
        BuildBoxGeometry(e);
        // Offsets and percentages of absolute boxes are resolved against size_, and their parents'
        // positions are summed up, so this has to wait until the size is set and the flow is
        // placed.
        if (positioned)
            LayoutAbsolutes(e, own);
        // By now everything inside e is placed, but e's own position_ is set by the caller only
        // after this returns.
        e->OnLayout();
    }

    // Finds an img's content size. With one side given the other follows from the picture's
    // proportions: a 200 x 100 picture with width 50 gets height 25. With none given the picture's
    // own size is used; a picture side of 0 gives 0 instead of a division by zero.
    void LayoutImage(Element* e, float width, float height, float& w, float& h) {
        const String src = e->GetAttribute<String>("src", "");
        Vector2i dims;
        if (!src.empty() && Core().textures) {
            ElementDocument* doc = e->GetOwnerDocument();
            String path;
            Core().system->JoinPath(path, doc ? doc->GetSourceURL() : String(), src);
            dims = Core().textures->Get(path, render).dimensions;
        }
        const float iw = static_cast<float>(dims.x), ih = static_cast<float>(dims.y);
        if (!std::isnan(width) && !std::isnan(height)) {
            w = width;
            h = height;
        } else if (!std::isnan(width)) {
            w = width;
            h = iw > 0.0f ? width * ih / iw : 0.0f;
        } else if (!std::isnan(height)) {
            h = height;
            w = ih > 0.0f ? height * iw / ih : 0.0f;
        } else {
            w = iw;
            h = ih;
        }
    }

    // Quads of the background image (border box) and of an img's picture (content box).
    void BuildBoxGeometry(Element* e) {
        // A text node's geometry_ holds the glyph quads made by LayoutInline, which the reset
        // below would throw away.
        if (e->tag_ == "#text")
            return;
        e->box_geometry_dirty_ = false;
        e->geometry_.reset();
        const Property& background = Style(e)[ids.background_image];
        auto add = [&](const String& path, Vector2f pos, Vector2f size) {
            if (path.empty() || !Core().textures)
                return;
            const TextureHandle texture = Core().textures->Get(path, render).handle;
            if (!texture)
                return;
            // Made on the first quad, so an element with nothing to draw keeps a null geometry_.
            if (!e->geometry_)
                e->geometry_ = std::make_unique<ElementGeometry>();
            GeometryBatch batch;
            batch.texture = texture;
            AddQuad(batch, pos, size, {0.0f, 0.0f}, {1.0f, 1.0f});
            e->geometry_->batches.push_back(std::move(batch));
        };
        // The background goes in before the picture, so it comes first in the list of batches.
        if (!background.text.empty() && background.text != "none")
            add(background.text, {0.0f, 0.0f}, e->size_);
        if (e->tag_ == "img") {
            const String src = e->GetAttribute<String>("src", "");
            if (!src.empty()) {
                ElementDocument* doc = e->GetOwnerDocument();
                String path;
                Core().system->JoinPath(path, doc ? doc->GetSourceURL() : String(), src);
                // The picture fills the box within the padding: its corner is at the left and top
                // padding, and both paddings of each axis come off the size.
                add(path, {e->padding_[3], e->padding_[0]},
                    {e->size_.x - e->padding_[1] - e->padding_[3], e->size_.y - e->padding_[0] - e->padding_[2]});
            }
        }
    }

    // Shifts a relatively positioned box from its place in the flow; left wins over right, and top
    // over bottom. It adds to position_, so it must run once, after the flow has set that anew.
    void ApplyRelative(Element* e, float cb_width, float cb_height) {
        if (Keyword(e, ids.position) != POSITION_RELATIVE)
            return;
        const ComputedStyle& s = Style(e);
        const float left = Resolve(s[ids.left], cb_width, s.font_size, kAuto);
        const float right = Resolve(s[ids.right], cb_width, s.font_size, kAuto);
        const float top = Resolve(s[ids.top], cb_height, s.font_size, kAuto);
        const float bottom = Resolve(s[ids.bottom], cb_height, s.font_size, kAuto);
        e->position_.x += !std::isnan(left) ? left : (!std::isnan(right) ? -right : 0.0f);
        e->position_.y += !std::isnan(top) ? top : (!std::isnan(bottom) ? -bottom : 0.0f);
    }

    // Lays out the children of e in its content box; returns the content height and the
    // widest line or box in used.
    float LayoutFlow(Element* e, float content_w, float content_h, std::vector<Element*>* absolutes, float& used) {
        used = 0.0f;
        float y = 0.0f;
        std::vector<Element*> run;
        // Inline children are gathered in run until a block child or the end comes. The run is
        // laid out before that block, at the current y, which keeps the document's order from top
        // to bottom.
        auto flush = [&]() {
            if (!run.empty())
                y += LayoutInline(e, run, content_w, y, absolutes, used);
            run.clear();
        };
        for (Element* child : e->children_) {
            // Cleared first, so that a child skipped below because it is not displayed does not
            // pass for laid out through an earlier layout.
            child->laid_out_ = false;
            if (child->tag_ == "#text") {
                run.push_back(child);
                continue;
            }
            const int display = Keyword(child, ids.display);
            if (display == DISPLAY_NONE)
                continue;
            if (Keyword(child, ids.position) == POSITION_ABSOLUTE) {
                // An absolute child takes no room and does not end the run: text before and after
                // it can share a line.
                if (absolutes)
                    absolutes->push_back(child);
                continue;
            }
            if (display != DISPLAY_BLOCK) {
                run.push_back(child);
                continue;
            }
            flush();
            LayoutBlock(child, content_w, content_h, false, absolutes);
            // Positions count from e's border box, hence the padding.
            child->position_ = {e->padding_[3] + child->margin_[3], e->padding_[0] + y + child->margin_[0]};
            const float margin_w = child->size_.x + child->margin_[1] + child->margin_[3];
            used = std::max(used, margin_w);
            // Margins of neighbours add up and do not collapse: bottom margin 10 above top margin
            // 10 leaves a gap of 20.
            y += child->margin_[0] + child->size_.y + child->margin_[2];
            // Done after y has moved on, so a relative offset does not push the siblings that
            // follow.
            ApplyRelative(child, content_w, content_h);
        }
        flush();
        return y;
    }

    // --- inline formatting

    void Flatten(Element* e, float content_w, std::vector<Item>& items, std::vector<Element*>* absolutes) {
        // Appends e's inline content to items, going down through inline elements. Text is cut at
        // blanks into words, each measured on its own, since a line can break between them.
        if (e->tag_ == "#text") {
            const ComputedStyle& s = Style(e);
            FontFaceHandle* font = Core().fonts ? Core().fonts->GetHandle(s[ids.font_family].text, s.font_size) : nullptr;
            const String& text = e->GetText();
            String word;
            auto push_word = [&]() {
                if (word.empty())
                    return;
                Item item{Item::WORD, e, word, font};
                item.width = font ? font->GetStringWidth(word) : 0.0f;
                item.line_height = s.line_height;
                items.push_back(std::move(item));
                word.clear();
            };
            for (char c : text) {
                if (IsBlank(c)) {
                    push_word();
                    // A run of blanks gives a single space, also where it continues into the next
                    // text node with no other item between. Spaces at the start of a line are
                    // dropped later, by LayoutInline.
                    if (items.empty() || items.back().kind != Item::SPACE) {
                        Item space{Item::SPACE, e, " ", font};
                        space.width = font ? font->GetStringWidth(" ") : 0.0f;
                        space.line_height = s.line_height;
                        items.push_back(std::move(space));
                    }
                } else {
                    word += c;
                }
            }
            push_word();
            return;
        }
        e->laid_out_ = false;
        const int display = Keyword(e, ids.display);
        if (display == DISPLAY_NONE)
            return;
        if (Keyword(e, ids.position) == POSITION_ABSOLUTE) {
            if (absolutes)
                absolutes->push_back(e);
            return;
        }
        if (e->tag_ == "br") {
            // Ends the line; as tall as a line of its own font.
            const ComputedStyle& s = Style(e);
            Item item{Item::BREAK, e, {}};
            item.font = Core().fonts ? Core().fonts->GetHandle(s[ids.font_family].text, s.font_size) : nullptr;
            item.line_height = s.line_height;
            items.push_back(std::move(item));
            return;
        }
        // An inline element is not a box of its own: its children join the surrounding lines, and
        // its size is later derived from what was placed between BEGIN and END. Its padding and
        // margin are zeroed because no room is kept for them.
        if (display == DISPLAY_INLINE && e->tag_ != "img") {
            for (int i = 0; i < 4; ++i)
                e->padding_[i] = e->margin_[i] = 0.0f;
            items.push_back({Item::BEGIN, e, {}});
            for (Element* child : e->children_)
                Flatten(child, content_w, items, absolutes);
            items.push_back({Item::END, e, {}});
            return;
        }
        // Anything else, an img included, becomes one unbreakable box. It shrinks to its content,
        // and the unknown container height makes a percentage height auto.
        LayoutBlock(e, content_w, -1.0f, true, absolutes);
        Item box{Item::BOX, e, {}};
        box.width = e->size_.x + e->margin_[1] + e->margin_[3];
        box.height = e->size_.y + e->margin_[0] + e->margin_[2];
        items.push_back(std::move(box));
    }

    // Lays out one run of inline content in block, y0 below its content top, and returns the
    // height of the lines. It works in steps: flatten to items, break into lines, place in block
    // coordinates, build boxes and glyphs, and last make positions relative to parents.
    float LayoutInline(Element* block, const std::vector<Element*>& run, float content_w, float y0,
                       std::vector<Element*>* absolutes, float& used) {
        std::vector<Item> items;
        for (Element* e : run)
            Flatten(e, content_w, items, absolutes);

        // x counts from the start of the line, before alignment shifts it.
        struct Placed {
            std::size_t item;
            float x;
        };
        struct Line {
            std::vector<Placed> placed;
            float width = 0.0f;
        };
        std::vector<Line> lines(1);
        float x = 0.0f;
        // A space is held back until the next word or box shows whether it stays on the line. The
        // pointer holds, and its distance from items.data() is its index, because items no longer
        // grows here.
        const Item* pending_space = nullptr;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            // This reference is invalid once lines grows, so the code after emplace_back asks for
            // lines.back() again.
            Line& line = lines.back();
            switch (item.kind) {
            case Item::SPACE:
                if (!line.placed.empty() || x > 0.0f)
                    pending_space = &item;
                break;
            case Item::BEGIN:
            case Item::END: line.placed.push_back({i, x}); break;
            case Item::BREAK:
                line.placed.push_back({i, x});
                lines.emplace_back();
                x = 0.0f;
                pending_space = nullptr;
                break;
            case Item::WORD:
            case Item::BOX: {
                const float space = pending_space ? pending_space->width : 0.0f;
                bool has_content = false;
                for (const Placed& p : line.placed)
                    has_content = has_content || items[p.item].kind == Item::WORD || items[p.item].kind == Item::BOX;
                // With x at 60, a space of 4 and a word of 40, a width of 100 is exceeded by 4:
                // the word starts a new line and the space is dropped. The first word or box of a
                // line is placed without wrapping, however wide, and 0.01 absorbs rounding.
                if (has_content && x + space + item.width > content_w + 0.01f) {
                    lines.emplace_back();
                    x = 0.0f;
                    pending_space = nullptr;
                } else if (pending_space) {
                    if (has_content) {
                        lines.back().placed.push_back({static_cast<std::size_t>(pending_space - items.data()), x});
                        x += space;
                    }
                    pending_space = nullptr;
                }
                lines.back().placed.push_back({i, x});
                x += item.width;
                // Taken only at words and boxes, so a space at the end of the line does not count
                // for alignment.
                lines.back().width = x;
                break;
            }
            }
        }

        const int align = Keyword(block, ids.text_align); // left, right, center
        float y = 0.0f;
        std::vector<Fragment> fragments;
        std::map<Element*, std::pair<Vector2f, Vector2f>> inline_boxes; // in block coordinates
        std::vector<Element*> inline_order;
        // Enlarges the box of every inline element from owner up to the block so that it covers
        // the rectangle a to b. Ancestors not in the map are passed over.
        auto grow = [&](Element* owner, Vector2f a, Vector2f b) {
            for (Element* p = owner; p && p != block; p = p->parent_) {
                auto found = inline_boxes.find(p);
                if (found == inline_boxes.end())
                    continue;
                auto& box = found->second;
                // A left edge beyond the right one marks a box with nothing in it yet; the first
                // rectangle replaces it rather than being merged with it.
                if (box.first.x > box.second.x) {
                    box = {a, b};
                } else {
                    box.first = {std::min(box.first.x, a.x), std::min(box.first.y, a.y)};
                    box.second = {std::max(box.second.x, b.x), std::max(box.second.y, b.y)};
                }
            }
        };
        float total = 0.0f;
        for (Line& line : lines) {
            bool has_content = false;
            bool has_break = false;
            for (const Placed& p : line.placed) {
                has_content = has_content || items[p.item].kind == Item::WORD || items[p.item].kind == Item::BOX;
                has_break = has_break || items[p.item].kind == Item::BREAK;
            }
            // Baseline: text sits with half-leading; boxes stand on the baseline. A line that holds
            // only a break is as tall as a line of the break's font.
            float above = 0.0f, below = 0.0f;
            for (const Placed& p : line.placed) {
                const Item& item = items[p.item];
                if (item.kind == Item::WORD || (item.kind == Item::BREAK && !has_content)) {
                    const float font_lh = item.font ? item.font->GetLineHeight() : item.line_height;
                    // Line height beyond the font's is split evenly above and below. With line
                    // height 24, font line height 20 and ascent 15, the baseline lies 2 + 15 = 17
                    // below the line's top, with 7 left under it.
                    const float ascent = (item.line_height - font_lh) / 2.0f + (item.font ? item.font->GetAscent() : 0.0f);
                    above = std::max(above, ascent);
                    below = std::max(below, item.line_height - ascent);
                } else if (item.kind == Item::BOX) {
                    above = std::max(above, item.height);
                }
            }
            // A line holding nothing but spaces or the ends of inline elements takes no height.
            const float line_h = has_content || has_break ? above + below : 0.0f;
            float shift = 0.0f;
            if (align == 1)
                shift = content_w - line.width;
            else if (align == 2)
                shift = (content_w - line.width) / 2.0f;
            // A line wider than the block starts at the left edge instead of being pushed out
            // beyond it.
            shift = std::max(0.0f, shift);
            const float left = block->padding_[3] + shift;
            const float top = block->padding_[0] + y0 + y;
            const float baseline = top + above;
            for (const Placed& p : line.placed) {
                const Item& item = items[p.item];
                const float px = left + p.x;
                if (item.kind == Item::BEGIN) {
                    // BEGIN comes before the element's content in items, so the entry exists by
                    // the time grow looks for it.
                    if (!inline_boxes.count(item.element)) {
                        inline_boxes[item.element] = {{1.0f, 0.0f}, {0.0f, 0.0f}}; // empty marker
                        inline_order.push_back(item.element);
                    }
                    continue;
                }
                if (item.kind == Item::END || item.kind == Item::BREAK)
                    continue;
                if (item.kind == Item::BOX) {
                    Element* box = item.element;
                    // item.height includes the margins, so it is the bottom margin edge that
                    // stands on the baseline.
                    const Vector2f at{px + box->margin_[3], baseline - item.height + box->margin_[0]};
                    box->position_ = at; // block coordinates for now
                    grow(box->parent_, {px, baseline - item.height}, {px + item.width, baseline});
                    continue;
                }
                // Words and spaces of one text node on one line become one fragment.
                if (!fragments.empty() && fragments.back().text == item.element &&
                    std::abs(fragments.back().baseline - baseline) < 0.001f &&
                    std::abs(fragments.back().x + fragments.back().width - px) < 0.01f) {
                    // The text is joined only if it continues exactly where the last fragment
                    // ended, so that "a", " " and "b" are drawn as "a b". A space that cannot be
                    // joined makes no fragment; the gap it leaves is already in the positions of
                    // the words.
                    fragments.back().string += item.text;
                    fragments.back().width += item.width;
                } else if (item.kind == Item::WORD) {
                    fragments.push_back({item.element, item.font, item.text, px, baseline, item.width, item.line_height});
                } else {
                    continue;
                }
                const Fragment& f = fragments.back();
                // Inline elements are covered over the line's whole height, not only that of the
                // font.
                grow(item.element->parent_, {f.x, top}, {f.x + f.width, top + line_h});
            }
            y += line_h;
            if (has_content)
                used = std::max(used, line.width);
            total = y;
        }

        // Text nodes: box around their fragments, glyph geometry relative to it.
        std::map<Element*, std::vector<const Fragment*>> by_text;
        // Pointers into fragments are fine from here on, as nothing is added to it any more.
        for (const Fragment& f : fragments)
            by_text[f.text].push_back(&f);
        std::map<Element*, Vector2f> block_pos;
        for (auto& [text, list] : by_text) {
            // Starts inside out, so the first fragment sets all four edges.
            Vector2f a{kNone, kNone}, b{-kNone, -kNone};
            for (const Fragment* f : list) {
                const float ascent = f->font ? f->font->GetAscent() : 0.0f;
                const float font_lh = f->font ? f->font->GetLineHeight() : f->line_height;
                a = {std::min(a.x, f->x), std::min(a.y, f->baseline - ascent)};
                b = {std::max(b.x, f->x + f->width), std::max(b.y, f->baseline - ascent + font_lh)};
            }
            text->geometry_ = std::make_unique<ElementGeometry>();
            for (const Fragment* f : list)
                if (f->font)
                    f->font->GenerateString(f->string, {f->x - a.x, f->baseline - a.y}, text->geometry_->batches);
            text->size_ = {b.x - a.x, b.y - a.y};
            text->laid_out_ = true;
            block_pos[text] = a;
        }
        for (Element* e : inline_order) {
            auto& box = inline_boxes[e];
            // An inline element without content gets an empty box at the content's left edge, at
            // the top of this run.
            if (box.first.x > box.second.x)
                box = {{block->padding_[3], block->padding_[0] + y0}, {block->padding_[3], block->padding_[0] + y0}};
            e->size_ = box.second - box.first;
            e->laid_out_ = true;
            e->geometry_.reset();
            // Comes after size_, which the background quad covers.
            BuildBoxGeometry(e);
            block_pos[e] = box.first;
        }
        for (Element* e : run)
            CollectBoxes(e, block_pos);
        // Everything was placed in block coordinates; make positions relative to the parent.
        for (auto& [e, pos] : block_pos) {
            Vector2f parent{0.0f, 0.0f};
            // Parents are looked up in block_pos, which stays in block coordinates, and not by
            // their position_, which this loop is rewriting. Text at 45 inside an inline element
            // at 30 gets 15; children of the block itself keep their coordinates.
            if (e->parent_ != block) {
                auto found = block_pos.find(e->parent_);
                if (found != block_pos.end())
                    parent = found->second;
            }
            e->position_ = pos - parent;
            // Text nodes are left out: they move along with the element they are relative to.
            if (e->tag_ != "#text")
                ApplyRelative(e, content_w, -1.0f);
        }
        return total;
    }

    // Adds the atomic boxes of a run to block_pos. It goes down only into inline elements, since
    // the inside of any other box was placed by that box's own layout. Elements that are hidden or
    // absolute are not laid out at this point and are passed over.
    void CollectBoxes(Element* e, std::map<Element*, Vector2f>& block_pos) {
        if (e->tag_ == "#text" || !e->laid_out_)
            return;
        if (!block_pos.count(e))
            block_pos[e] = e->position_; // atomic boxes were placed in block coordinates
        if (Keyword(e, ids.display) == DISPLAY_INLINE && e->tag_ != "img")
            for (Element* child : e->children_)
                CollectBoxes(child, block_pos);
    }

    // Puts back every offset set by SetOffset whose box the layout left where and as large as
    // it was; any other box follows the layout from now on.
    void RestoreHeldOffsets(Element* e) {
        if (e->held_offset_) {
            const auto& held = *e->held_offset_;
            // Both must match exactly. A box that changed loses its held offset for good, so a
            // later return to the old place does not bring it back.
            if (e->laid_out_ && e->position_ == held.laid_position && e->size_ == held.laid_size)
                e->position_ = held.offset;
            else
                e->held_offset_.reset();
        }
        for (Element* child : e->children_)
            RestoreHeldOffsets(child);
    }

    // --- absolutely positioned boxes

    void LayoutAbsolutes(Element* cb, std::vector<Element*>& list) {
        // Percentages and offsets refer to the border box of cb, padding included, not to its
        // content box.
        const float cb_w = cb->size_.x, cb_h = cb->size_.y;
        for (Element* e : list) {
            const ComputedStyle& s = Style(e);
            const float fs = s.font_size;
            const float left = Resolve(s[ids.left], cb_w, fs, kAuto);
            const float right = Resolve(s[ids.right], cb_w, fs, kAuto);
            const float top = Resolve(s[ids.top], cb_h, fs, kAuto);
            const float bottom = Resolve(s[ids.bottom], cb_h, fs, kAuto);
            const bool auto_width = s[ids.width].unit == Property::KEYWORD;
            // Left and right together stretch an auto width: in a box 300 wide, left 10 and right
            // 20 leave 270 for margins, padding and content. Otherwise an auto width shrinks to
            // the content. No list is passed because an absolute box gathers its own absolute
            // descendants.
            if (auto_width && !std::isnan(left) && !std::isnan(right))
                LayoutBlock(e, std::max(0.0f, cb_w - left - right), cb_h, false, nullptr);
            else
                LayoutBlock(e, cb_w, cb_h, auto_width, nullptr);
            // Without offsets the box sits at the corner of cb, moved by its margins. Left wins
            // over right, and top over bottom; with right 20, a box 100 wide without margins in a
            // cb 300 wide gets x = 180.
            float x = e->margin_[3], y = e->margin_[0];
            if (!std::isnan(left))
                x = left + e->margin_[3];
            else if (!std::isnan(right))
                x = cb_w - right - e->margin_[1] - e->size_.x;
            if (!std::isnan(top))
                y = top + e->margin_[0];
            else if (!std::isnan(bottom))
                y = cb_h - bottom - e->margin_[2] - e->size_.y;
            // x and y are relative to cb, but position_ is relative to the parent, so the
            // positions of the ancestors in between come off: with a parent 40 into cb, x = 180
            // becomes 140.
            Vector2f parent_in_cb{0.0f, 0.0f};
            for (Element* p = e->parent_; p && p != cb; p = p->parent_)
                parent_in_cb = parent_in_cb + p->position_;
            e->position_ = Vector2f{x, y} - parent_in_cb;
        }
    }
};

// Makes the quads anew from the size_ and padding_ of the last layout, so it suits changes that
// leave the box's size alone.
void LayoutEngine::RebuildBoxGeometry(Element* element, RenderInterface* render) {
    LayoutPass pass{render, Core().ids};
    pass.BuildBoxGeometry(element);
}

// Lays out every shown document against the given dimensions, restores held offsets, and marks the
// extents for recomputing.
void LayoutEngine::Layout(Element* root, const Vector2i& dimensions, RenderInterface* render) {
    root->position_ = {0.0f, 0.0f};
    root->size_ = {static_cast<float>(dimensions.x), static_cast<float>(dimensions.y)};
    root->laid_out_ = true;
    LayoutPass pass{render, Core().ids};
    for (Element* child : root->children_) {
        auto* document = dynamic_cast<ElementDocument*>(child);
        // Documents passed over below stay marked as not laid out, which keeps UpdateExtent and
        // HitTest off them.
        child->laid_out_ = false;
        if (!document || !document->IsShown() || document->closing_)
            continue;
        if (pass.Keyword(document, pass.ids.display) == DISPLAY_NONE)
            continue;
        pass.LayoutBlock(document, root->size_.x, root->size_.y, false, nullptr);
        document->position_ = {document->margin_[3], document->margin_[0]};
        const ComputedStyle& s = *document->computed_;
        const float left = Resolve(s[pass.ids.left], root->size_.x, s.font_size, kAuto);
        const float top = Resolve(s[pass.ids.top], root->size_.y, s.font_size, kAuto);
        // The offset adds to the margin set above; only left and top are looked at for documents.
        if (!std::isnan(left))
            document->position_.x += left;
        if (!std::isnan(top))
            document->position_.y += top;
    }
    // Compares final positions with the held ones, so it must follow the layout of all documents.
    pass.RestoreHeldOffsets(root);
    // Any box may have moved.
    struct Dirty {
        // Marks the whole tree, hidden elements too, because UpdateExtent stops at the first
        // element that is not marked.
        void operator()(Element* e) {
            e->extent_dirty_ = true;
            for (Element* child : e->children_)
                (*this)(child);
        }
    } dirty;
    dirty(root);
}

namespace {
// Extents are met with this much room, so that rounding never keeps a box from a point.
constexpr float kExtentSlack = 1.0f;
} // namespace

// Recomputes the rectangle, relative to e's origin, that holds e's box, its quads and the extents
// of its children. A clean element ends the descent, so whoever changes something deeper has to
// mark its ancestors as well.
void LayoutEngine::UpdateExtent(Element* e) {
    if (!e->extent_dirty_)
        return;
    e->extent_dirty_ = false;
    e->extent_empty_ = true;
    e->children_descend_ = false;
    for (Element* child : e->children_)
        UpdateExtent(child);
    // The children were updated first, so their marks are cleared even when e itself has no
    // extent.
    if (!e->laid_out_ || !e->computed_ || (*e->computed_)[Core().ids.display].keyword == DISPLAY_NONE)
        return;
    Vector2f lo{std::min(0.0f, e->size_.x), std::min(0.0f, e->size_.y)};
    Vector2f hi{std::max(0.0f, e->size_.x), std::max(0.0f, e->size_.y)};
    auto include = [&](Vector2f a, Vector2f b) {
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
    };
    // Quads may reach outside the box, as glyphs that overhang their line do.
    if (e->geometry_)
        for (const GeometryBatch& batch : e->geometry_->batches)
            for (const Vertex& v : batch.vertices)
                include(v.position, v.position);
    // Stays true while neither the tops nor the bottoms of successive children go back up: tops of
    // 0, 20, 10 end it. A child with an empty extent ends it too, having no place in that order.
    bool descend = true;
    float top = -kNone, bottom = -kNone;
    // The scroll offset goes into the extent, so scrolling e makes its stored extent out of date.
    const Vector2f scroll{0.0f, e->scroll_top_};
    for (const Element* child : e->children_) {
        if (child->extent_empty_) {
            descend = false;
            continue;
        }
        const Vector2f a = child->position_ - scroll + child->extent_min_;
        const Vector2f b = child->position_ - scroll + child->extent_max_;
        descend = descend && a.y >= top && b.y >= bottom;
        top = a.y;
        bottom = b.y;
        include(a, b);
    }
    e->extent_min_ = lo;
    e->extent_max_ = hi;
    e->extent_empty_ = false;
    e->children_descend_ = descend;
}

// Gives the half-open index range of children whose extents may touch the band, whose edges count
// in the coordinates of position_, before scrolling. Four children 20 high, at 0, 20, 40 and 60,
// with a band at 50 give {2, 3}. Unordered children cannot be searched by halves, so the full
// range is returned.
std::pair<std::size_t, std::size_t> LayoutEngine::ChildrenInBand(const Element* e, float top, float bottom) {
    const std::vector<Element*>& children = e->children_;
    if (!e->children_descend_)
        return {0, children.size()};
    // Tops and bottoms ascend: the children that reach below the band's top come after those
    // that do not, and those that start below its bottom after those that do not.
    const auto first = std::partition_point(children.begin(), children.end(), [top](const Element* c) {
        return c->position_.y + c->extent_max_.y < top - kExtentSlack;
    });
    // Searching on from first keeps the end of the range from falling before its start.
    const auto last = std::partition_point(first, children.end(), [bottom](const Element* c) {
        return c->position_.y + c->extent_min_.y <= bottom + kExtentSlack;
    });
    return {static_cast<std::size_t>(first - children.begin()), static_cast<std::size_t>(last - children.begin())};
}

// origin is e's corner in the coordinates of a and b; equal a and b ask about a point. The slack
// can let in a near miss, so a true result still needs an exact test.
bool LayoutEngine::ExtentMeets(const Element* e, Vector2f origin, Vector2f a, Vector2f b) {
    if (e->extent_empty_)
        return false;
    const Vector2f lo = origin + e->extent_min_;
    const Vector2f hi = origin + e->extent_max_;
    return lo.x <= b.x + kExtentSlack && lo.y <= b.y + kExtentSlack && hi.x >= a.x - kExtentSlack &&
           hi.y >= a.y - kExtentSlack;
}

// Returns the deepest element at the point, asking later siblings before earlier ones, or null.
// Extents serve to leave out whole subtrees early.
Element* LayoutEngine::HitTest(Element* document, const Vector2f& point) {
    const PropertyIds& ids = Core().ids;
    struct Hit {
        const PropertyIds& ids;
        Element* operator()(Element* e, Vector2f parent_base, const Vector2f& p) {
            if (!e->laid_out_ || !e->computed_ || (*e->computed_)[ids.display].keyword == 0)
                return nullptr;
            const Vector2f origin = parent_base + e->position_;
            if (!ExtentMeets(e, origin, p, p))
                return nullptr; // nothing of the subtree is there
            // The left and top edges belong to the box and the right and bottom ones do not, so of
            // two boxes side by side only one takes a point on their common edge.
            const bool inside = p.x >= origin.x && p.y >= origin.y && p.x < origin.x + e->size_.x &&
                                p.y < origin.y + e->size_.y;
            const ComputedStyle& s = *e->computed_;
            // Where overflow is not visible, children outside the box cannot be hit; otherwise
            // they are still asked even though the point lies outside their parent.
            if (!inside && (s[ids.overflow_x].keyword != 0 || s[ids.overflow_y].keyword != 0))
                return nullptr;
            const Vector2f base{origin.x, origin.y - e->scroll_top_};
            const auto [first, last] = ChildrenInBand(e, p.y - base.y, p.y - base.y);
            // Testing before the decrement lets the unsigned index stop at first, and an empty
            // range runs no step.
            for (std::size_t i = last; i-- > first;)
                if (Element* hit = (*this)(e->children_[i], base, p))
                    return hit;
            // Text leaves the hit to the element around it. An element that is not visible takes
            // no hit itself, though its children have already been asked.
            if (e->tag_ == "#text" || !inside || s[ids.visibility].keyword != 0)
                return nullptr;
            return e;
        }
    } hit{ids};
    // Must come before the descent, which reads the stored extents.
    UpdateExtent(document);
    Element* parent = document->parent_;
    return hit(document, parent ? parent->GetAbsoluteOffset() : Vector2f{}, point);
}

} // namespace zrui::detail
