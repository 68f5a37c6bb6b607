/*
 * Computes the elements' styles and stores them on the elements, redoing as little of the tree as
 * it can. Get goes through Ensure, which does nothing for a styled element of a clean tree, else
 * restyles the queued subtrees and falls back to UpdateTree for the whole tree. Both run
 * UpdateSubtrees, whose walker goes from parent to child because Compute needs the parent's
 * finished style. Compute picks a value for each property, resolves font size and line height, and
 * shares equal styles through the list in Core(). Elements are told of their changes only after
 * the walk.
 */
#include "StyleEngine.h"

#include "CoreState.h"
#include "StyleSheet.h"
#include "zrui/ElementDocument.h"

#include <algorithm>

namespace zrui::detail {

namespace {

// A notice to send once the walk is over. The element is referenced when this is queued and
// released after it is told, so that it outlives the notices sent before its own.
struct Pending {
    Element* element;
    PropertyNameList names;
};

// Relative sizes count from the parent's resolved size: with a parent of 12, both 1.5em and 150%
// give 18. A unit not listed here keeps the parent's size.
float ResolveFontSize(const Property& p, float parent) {
    switch (p.unit) {
    case Property::EM: return p.number * parent;
    case Property::PERCENT: return p.number * parent / 100.0f;
    case Property::PX:
    case Property::NUMBER: return p.number;
    default: return parent;
    }
}

float ResolveLineHeight(const Property& p, float font_size) {
    switch (p.unit) {
    case Property::NUMBER: return p.number * font_size;
    case Property::EM: return p.number * font_size;
    case Property::PERCENT: return p.number * font_size / 100.0f;
    case Property::PX: return p.number;
    default: return font_size * 1.2f;
    }
}

// What a new computed style asks of the layout.
enum StyleChange : unsigned { CHANGE_NONE = 0, CHANGE_LAYOUT = 1, CHANGE_BACKGROUND = 2 };

// A hash of everything a computed style holds.
std::size_t HashOf(const ComputedStyle& style) {
    std::size_t hash = 0;
    // The shifts make the result depend on the order of the values, so that two properties trading
    // values normally change the hash.
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    for (const Property& p : style.values) {
        mix(static_cast<std::size_t>(p.unit));
        mix(std::hash<float>()(p.number));
        mix(std::hash<String>()(p.text));
        mix(static_cast<std::size_t>(p.keyword));
    }
    mix(std::hash<float>()(style.font_size));
    mix(std::hash<float>()(style.line_height));
    return hash;
}

// An equal style made lately, else style itself, remembered. The entries of a list mostly
// have the styles of the entries before them: they share those instead of holding (and one
// day freeing) copies.
std::shared_ptr<const ComputedStyle> Share(std::shared_ptr<ComputedStyle> style) {
    constexpr std::size_t kept = 32;
    std::vector<std::shared_ptr<const ComputedStyle>>& recent = Core().recent_styles;
    // The hash must be set before the search: ComputedStyle's comparison looks at it first, which
    // rejects most different styles without comparing their values.
    style->hash = HashOf(*style);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        if (*recent[i] == *style) {
            std::shared_ptr<const ComputedStyle> found = recent[i];
            // Brings the match to the front and moves those before it back by one, so that the
            // style dropped from a full list is the one unused for longest.
            std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                        recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return found;
        }
    }
    if (recent.size() == kept)
        recent.pop_back();
    recent.insert(recent.begin(), style);
    return style;
}

// A rule that applies to the element, with its sort keys: specificity, then the sheet's place in
// the list, then the rule's place in its sheet.
struct Match {
    int specificity;
    int sheet;
    int order;
    const Rule* rule;
};

// Builds e's style from the matching rules, inline_props, parent and the defaults, stores it in
// slot and returns the StyleChange bits. The parent's style must be up to date already; a null
// parent means a root. A first style asks for layout but queues no notice, as there is nothing to
// compare it with.
unsigned Compute(Element* e, const ComputedStyle* parent,
             const std::vector<std::shared_ptr<const StyleSheet>>* sheets, std::vector<Pending>& pending,
             const std::vector<std::pair<int, Property>>& inline_props,
             std::shared_ptr<const ComputedStyle>& slot) {
    CoreState& core = Core();
    ++core.styles_computed;
    const std::size_t n = core.properties.size();
    std::vector<const Property*> chosen(n, nullptr);

    // Text nodes match no rules, not even '*'; they live on inherited values and defaults, besides
    // any inline ones.
    if (sheets && e->GetTagName() != "#text") {
        std::vector<Match> matches;
        int sheet_index = 0;
        for (const auto& sheet : *sheets) {
            for (const Rule& rule : sheet->rules)
                if (Matches(rule.selector, e))
                    matches.push_back({rule.selector.specificity, sheet_index, rule.order, &rule});
            ++sheet_index;
        }
        std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
            if (a.specificity != b.specificity)
                return a.specificity < b.specificity;
            if (a.sheet != b.sheet)
                return a.sheet < b.sheet;
            return a.order < b.order;
        });
        // Weakest first, so that a later match overwrites an earlier one: a rule of specificity
        // 100 replaces the same property from one of specificity 1. The inline values then
        // overwrite both. chosen only points into the sheets and inline_props, which must stay
        // unchanged until the values are copied below.
        for (const Match& m : matches)
            for (const Declaration& d : m.rule->declarations)
                if (static_cast<std::size_t>(d.property_id) < n)
                    chosen[static_cast<std::size_t>(d.property_id)] = &d.value;
    }
    for (const auto& [id, value] : inline_props)
        if (static_cast<std::size_t>(id) < n)
            chosen[static_cast<std::size_t>(id)] = &value;

    auto made = std::make_shared<ComputedStyle>();
    ComputedStyle& fresh = *made;
    fresh.values.resize(n);
    // A parent styled while fewer properties were registered has a shorter list; a property beyond
    // its end takes the default.
    for (std::size_t i = 0; i < n; ++i) {
        const PropertyDefinition& def = *core.properties[i];
        if (chosen[i])
            fresh.values[i] = *chosen[i];
        else if (def.IsInherited() && parent && i < parent->values.size())
            fresh.values[i] = parent->values[i];
        else
            fresh.values[i] = *def.GetDefaultValue();
    }
    const float parent_font = parent ? parent->font_size : 12.0f;
    // An inherited size must not be resolved again: under a root size of 12, a parent of 2em has
    // 24, and a child without its own font-size takes that 24, where resolving the inherited 2em
    // would give 48.
    fresh.font_size = chosen[static_cast<std::size_t>(core.ids.font_size)] || !parent
                           ? ResolveFontSize(fresh.values[static_cast<std::size_t>(core.ids.font_size)], parent_font)
                           : parent_font;
    // Resolved against this element's own font size, even when the value came from the parent: an
    // inherited 1.5 gives 15 at font size 10.
    fresh.line_height =
        ResolveLineHeight(fresh.values[static_cast<std::size_t>(core.ids.line_height)], fresh.font_size);

    const std::shared_ptr<const ComputedStyle> style = Share(std::move(made));
    unsigned change = slot ? CHANGE_NONE : CHANGE_LAYOUT;
    // Different pointers can still hold equal styles, once the older one has left the recent list;
    // the loop then finds no change and nothing is asked of the layout.
    if (slot && slot != style) {
        PropertyNameList changed;
        for (std::size_t i = 0; i < n; ++i) {
            if (i < slot->values.size() && slot->values[i] == style->values[i])
                continue;
            changed.insert(core.properties[i]->GetName());
            if (core.properties[i]->IsLayoutForced())
                change |= CHANGE_LAYOUT;
            else if (static_cast<int>(i) == core.ids.background_image)
                change |= CHANGE_BACKGROUND;
        }
        // The resolved sizes can move while the values stay equal: 2em goes from 24 to 32 when the
        // parent's size goes from 12 to 16.
        if (slot->font_size != style->font_size || slot->line_height != style->line_height)
            change |= CHANGE_LAYOUT;
        if (!changed.empty()) {
            e->AddReference();
            pending.push_back({e, std::move(changed)});
        }
    }
    slot = style;
    return change;
}

} // namespace

} // namespace zrui::detail

namespace zrui::detail {

// Recursion over the tree; lives here because Element grants StyleEngine its internals.
bool StyleEngine::UpdateSubtrees(Element* root, const std::vector<Element::Restyle>& starts,
                                 const std::vector<std::shared_ptr<const StyleSheet>>* rootSheets) {
    using Sheets = std::vector<std::shared_ptr<const StyleSheet>>;
    std::vector<Pending> pending;
    // Only a change of a property that forces layout lays the tree out again; a changed
    // background alone rebuilds that element's quads when it is drawn next.
    struct Walker {
        std::vector<Pending>& pending;
        bool layout = false;
        // Computes e's style under parent's; a document brings its own sheets.
        const ComputedStyle* Restyle(Element* e, const ComputedStyle* parent, const Sheets*& sheets) {
            // sheets is a reference so that the caller passes a document's own sheets on to its
            // children; the callers hold it by value, so siblings of the document keep theirs.
            if (auto* doc = dynamic_cast<ElementDocument*>(e))
                sheets = &doc->GetStyleSheets();
            const unsigned change = Compute(e, parent, sheets, pending, e->inline_, e->computed_);
            layout = layout || (change & CHANGE_LAYOUT) != 0;
            if (change & CHANGE_BACKGROUND)
                e->box_geometry_dirty_ = true;
            return e->computed_.get();
        }
        void operator()(Element* e, const ComputedStyle* parent, const Sheets* sheets) {
            const ComputedStyle* mine = Restyle(e, parent, sheets);
            for (Element* child : e->children_)
                (*this)(child, mine, sheets);
        }
        // e's style, and its subtree's only when e's changed: the children inherit from it.
        void Own(Element* e, const ComputedStyle* parent, const Sheets* sheets) {
            // Held here because Restyle replaces computed_, which may have been the last owner of
            // the old style. The comparison below is by value, since an equal style may be another
            // object.
            const std::shared_ptr<const ComputedStyle> before = e->computed_;
            const ComputedStyle* mine = Restyle(e, parent, sheets);
            if (before && *before == *mine)
                return;
            for (Element* child : e->children_)
                (*this)(child, mine, sheets);
        }
    } walker{pending};
    // The pseudo-classes that some selector in these sheets asks of an ancestor. A change of one
    // of them can alter which rules match descendants, even when the element's own style stays the
    // same.
    const auto pseudoOfAncestors = [](const Sheets* sheets) {
        unsigned pseudo = 0;
        if (sheets)
            for (const auto& sheet : *sheets)
                pseudo |= sheet->pseudo_of_ancestors;
        return pseudo;
    };
    bool complete = true;
    for (const auto& [start, subtree, pseudo] : starts) {
        if (start == root) {
            walker(root, nullptr, rootSheets);
            continue;
        }
        if (start->GetTreeRoot() != root)
            continue; // taken out since: computed with the tree it joins
        // Nothing can be inherited yet, so the partial update gives up and the caller restyles the
        // whole tree. The styles made so far stay, and their notices are still sent.
        if (!start->parent_->computed_) {
            complete = false;
            break;
        }
        const Sheets* sheets = rootSheets;
        // The search begins at start itself, so a start that is a document uses its own sheets.
        for (Element* a = start; a; a = a->parent_) {
            if (auto* doc = dynamic_cast<ElementDocument*>(a)) {
                sheets = &doc->GetStyleSheets();
                break;
            }
        }
        // With only hover changed and no selector such as "a:hover b", Own is enough: the children
        // are visited only if start's style changed.
        if (subtree || (pseudo & pseudoOfAncestors(sheets)) != 0)
            walker(start, start->parent_->computed_.get(), sheets);
        else
            walker.Own(start, start->parent_->computed_.get(), sheets);
    }
    if (walker.layout)
        root->structure_dirty_ = true;
    // Sent last because OnPropertyChange may change styles or the tree, which must not happen
    // under the walker.
    for (Pending& p : pending) {
        p.element->OnPropertyChange(p.names);
        p.element->RemoveReference();
    }
    return complete;
}

void StyleEngine::UpdateTree(Element* root) {
    // The flags are cleared before the walk, so that changes made by the notices mark the tree
    // again.
    root->style_dirty_ = false;
    root->styles_changed_ = false;
    root->ReleaseRestyle();
    // A detached subtree made for a document takes that document's style sheets.
    UpdateSubtrees(root, {{root, true, 0}}, root->owner_hint_ ? &root->owner_hint_->GetStyleSheets() : nullptr);
}

void StyleEngine::Ensure(Element* element) {
    Element* root = element;
    while (root->parent_)
        root = root->parent_;
    if (!root->style_dirty_ && element->computed_)
        return;
    if (root->style_dirty_ && !root->styles_changed_) {
        // Only some subtrees were inserted or changed since the last update.
        std::vector<Element::Restyle> queued;
        // Taken out of the root first, so that restyles queued by the notices go into a fresh list
        // and not into the one being walked.
        queued.swap(root->restyle_);
        root->style_dirty_ = false;
        const bool complete =
            UpdateSubtrees(root, queued, root->owner_hint_ ? &root->owner_hint_->GetStyleSheets() : nullptr);
        for (const Element::Restyle& r : queued)
            r.element->RemoveReference();
        if (complete && element->computed_)
            return; // changes made by the notices are queued again
        root->style_dirty_ = true;
    }
    UpdateTree(root);
}

// The reference is to the style the element holds now; a later restyle may replace it, so it
// should not be kept across updates.
const ComputedStyle& StyleEngine::Get(Element* element) {
    Ensure(element);
    return *element->computed_;
}

} // namespace zrui::detail
