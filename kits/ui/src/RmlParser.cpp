/*
 * Turns RML text into elements: the markup is tightened, parsed by pugixml, checked for nesting
 * depth, then built into the tree by BuildNode and BuildChildren calling each other. ParseDocument
 * also takes the title and style sheets from the head, while ParseInto adds a fragment below an
 * existing element. The depth check must come before building, because building recurses once per
 * level. Style sheets loaded by path are shared through the cache in the core state, and failures
 * are logged where they are found.
 */
#include "RmlParser.h"

#include "CoreState.h"
#include "ElementText.h"
#include "StringUtil.h"
#include "StyleSheet.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace zrui::detail {

namespace {

// Elements nested deeper than this are refused: every tree walk of the kit (style, layout,
// rendering, hit tests) descends the tree, and a document this deep is a fault, not a page.
constexpr int kDeepestNesting = 256;

// Our markup writes closing tags with blanks ("< / div>"); XML does not allow that, so such
// tags are tightened before parsing. The one HTML entity our documents use, "&nbsp;", becomes
// its character reference.
String PrepareMarkup(const String& text) {
    String out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 6, "&nbsp;") == 0) {
            out += "&#160;";
            i += 6;
            continue;
        }
        // "< / div>" is traced so: k skips to the slash, then on to the "d"; "</" is written and
        // copying resumes at "div>". A '<' followed by anything but a slash is copied as it
        // stands.
        if (text[i] == '<') {
            std::size_t k = i + 1;
            while (k < text.size() && IsBlank(text[k]))
                ++k;
            if (k < text.size() && text[k] == '/' && k != i + 1) {
                ++k;
                while (k < text.size() && IsBlank(text[k]))
                    ++k;
                out += "</";
                i = k;
                continue;
            }
            // Here the slash follows '<' directly, so blanks can stand only after it, as in "</
            // div>". A tight "</div>" falls through to the plain copy.
            if (k < text.size() && text[k] == '/') {
                std::size_t m = k + 1;
                if (m < text.size() && IsBlank(text[m])) {
                    while (m < text.size() && IsBlank(text[m]))
                        ++m;
                    out += "</";
                    i = m;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

int LineAt(const String& text, std::ptrdiff_t offset) {
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i)
        line += text[static_cast<std::size_t>(i)] == '\n';
    return line;
}

// Declared ahead because the two builders call each other.
void BuildChildren(Element* parent, const pugi::xml_node& node);

void BuildNode(Element* parent, const pugi::xml_node& node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        Element* text = new ElementText(node.value());
        parent->AppendChild(text);
        // The creator's reference is given up only once the parent has the node; the order
        // matters, as the release may destroy an object nobody else holds.
        text->RemoveReference();
        return;
    }
    // Comments, processing instructions and the like build nothing.
    if (node.type() != pugi::node_element)
        return;
    const String tag = ToLower(node.name());
    XMLAttributes attributes;
    for (const pugi::xml_attribute& a : node.attributes())
        attributes.Set(a.name(), String(a.value()));
    Element* element = Factory::InstanceElement(parent, tag, tag, attributes);
    // The tag's whole subtree is left out, but its siblings are still built and the parse still
    // succeeds.
    if (!element) {
        Log::Message(Log::LT_ERROR, "no element could be made for tag '%s'", tag.c_str());
        return;
    }
    // Appended before its children are built: custom elements may move themselves here.
    parent->AppendChild(element);
    BuildChildren(element, node);
    element->RemoveReference();
}

void BuildChildren(Element* parent, const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children())
        BuildNode(parent, child);
}

bool IsNameChar(char c) {
    // The cast is needed because isalnum is undefined for a negative char, which bytes of UTF-8
    // text can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

// For a tag that XML cannot read: names the first attribute written without a quoted value
// (an HTML-style "<option selected>"), or returns an empty text.
String DescribeBadAttribute(const String& text, std::ptrdiff_t offset) {
    // The tag at fault is taken to start at the last '<' at or before the offset. A negative
    // offset is raised to 0 before the conversion to an unsigned type.
    const std::size_t open = text.rfind('<', static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    if (open == String::npos)
        return {};
    std::size_t i = open + 1;
    while (i < text.size() && IsNameChar(text[i]))
        ++i; // the tag name
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const std::size_t name_start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        // Something other than a name, such as '>' or '/', ends the search without a finding.
        if (i == name_start)
            return {};
        const String name = text.substr(name_start, i - name_start);
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        // For "<option selected>" the name read is "selected" and the next character is '>', so it
        // is reported as having no value.
        if (i >= text.size() || text[i] != '=')
            return "attribute '" + name + "' has no value";
        ++i;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return "the value of attribute '" + name + "' is not quoted";
        // The value ends at the same quote that opened it, so a '>' or the other kind of quote
        // inside is stepped over.
        const std::size_t close = text.find(text[i], i + 1);
        if (close == String::npos)
            return {};
        i = close + 1;
    }
    return {};
}

// How deep elements nest below node (its children are level 1). A loop, not a recursion:
// it must survive the very documents it is there to refuse.
int DeepestLevel(const pugi::xml_node& node) {
    int level = 0;
    int deepest = 0;
    pugi::xml_node at = node.first_child();
    if (at)
        level = 1;
    while (at) {
        // Text and comments take part in the walk but do not deepen the result: "<a><b>x</b></a>"
        // gives 2, though x is visited at level 3.
        if (at.type() == pugi::node_element)
            deepest = std::max(deepest, level);
        if (at.first_child()) {
            at = at.first_child();
            ++level;
            continue;
        }
        // Climbs until a sibling is left to visit. Stopping at node itself keeps the walk from
        // leaking into node's own siblings.
        while (at != node && !at.next_sibling()) {
            at = at.parent();
            --level;
        }
        if (at == node)
            break;
        at = at.next_sibling();
    }
    return deepest;
}

// levels_above counts the levels already over node's children: with 250 above, markup 6 deep
// passes and 7 deep is refused.
bool CheckNesting(const pugi::xml_node& node, int levels_above, const String& where) {
    if (levels_above + DeepestLevel(node) <= kDeepestNesting)
        return true;
    Log::Message(Log::LT_ERROR, "%s: elements are nested more than %d levels deep; refused", where.c_str(),
                 kDeepestNesting);
    return false;
}

bool Load(pugi::xml_document& xml, const String& text, unsigned options, const String& where) {
    const pugi::xml_parse_result result = xml.load_buffer(text.data(), text.size(), options);
    // DescribeBadAttribute is asked for this one status, since its scan makes sense only when an
    // attribute stopped the parser.
    if (!result) {
        String detail = result.status == pugi::status_bad_attribute ? DescribeBadAttribute(text, result.offset) : "";
        if (!detail.empty())
            detail = " (" + detail + ")";
        Log::Message(Log::LT_ERROR, "%s:%d: malformed RML: %s%s", where.c_str(), LineAt(text, result.offset),
                     result.description(), detail.c_str());
        return false;
    }
    return true;
}

// All text of a node: a comment between parts of a style sheet must not cut it short.
String AllText(const pugi::xml_node& node) {
    String text;
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

} // namespace

std::shared_ptr<const StyleSheet> LoadStyleSheet(const String& path) {
    CoreState& core = Core();
    auto cached = core.sheet_cache.find(path);
    if (cached != core.sheet_cache.end())
        return cached->second;
    String text;
    // A failed read is not put in the cache, so a later call for the same path tries the file
    // again.
    if (!ReadFile(path, text)) {
        Log::Message(Log::LT_ERROR, "could not read style sheet '%s'", path.c_str());
        return nullptr;
    }
    std::shared_ptr<const StyleSheet> sheet = StyleSheet::Parse(text, path);
    core.sheet_cache[path] = sheet;
    return sheet;
}

bool ParseDocument(ElementDocument* document, const String& raw, const String& source_path) {
    const String text = PrepareMarkup(raw);
    pugi::xml_document xml;
    // parse_ws_pcdata keeps text nodes made of blanks alone, which parse_default drops; the space
    // in "<b>a</b> <i>b</i>" depends on it.
    if (!Load(xml, text, pugi::parse_default | pugi::parse_ws_pcdata, source_path))
        return false;
    const pugi::xml_node rml = xml.document_element();
    if (ToLower(rml.name()) != "rml") {
        Log::Message(Log::LT_ERROR, "%s: the root element is <%s>, not <rml>", source_path.c_str(), rml.name());
        return false;
    }
    document->SetSourceURL(source_path);
    // The order is kept: the base sheet first, then linked and inline sheets as they stand in the
    // head.
    std::vector<std::shared_ptr<const StyleSheet>> sheets;
    if (Core().base_sheet)
        sheets.push_back(Core().base_sheet);
    pugi::xml_node body;
    for (const pugi::xml_node& section : rml.children()) {
        const String name = ToLower(section.name());
        if (name == "body") {
            // With several bodies the last one is used.
            body = section;
        } else if (name == "head") {
            for (const pugi::xml_node& item : section.children()) {
                const String kind = ToLower(item.name());
                if (kind == "title") {
                    document->SetTitle(Trim(item.text().get()));
                } else if (kind == "link") {
                    const String type = ToLower(item.attribute("type").value());
                    const String href = item.attribute("href").value();
                    // A link without a type is taken as a style sheet; one with another type is
                    // passed over.
                    if (href.empty() || (!type.empty() && type != "text/css" && type != "text/rcss"))
                        continue;
                    String path;
                    Core().system->JoinPath(path, source_path, href);
                    // A sheet that cannot be read is left out and the document still loads.
                    if (auto sheet = LoadStyleSheet(path))
                        sheets.push_back(sheet);
                } else if (kind == "style") {
                    sheets.push_back(StyleSheet::Parse(AllText(item), source_path));
                }
            }
        }
    }
    document->SetStyleSheets(std::move(sheets));
    if (!body)
        return true;
    // A refusal here builds no elements, but the source path, title and style sheets have already
    // been set on the document.
    if (!CheckNesting(body, 0, source_path))
        return false;
    // The document itself plays the part of the body: it takes the body's attributes, and the
    // body's children become its own.
    for (const pugi::xml_attribute& a : body.attributes())
        document->SetAttribute(a.name(), String(a.value()));
    BuildChildren(document, body);
    return true;
}

bool ParseInto(Element* parent, const String& raw, const String& base_path) {
    const String text = PrepareMarkup(raw);
    const String where = base_path.empty() ? String("inner RML") : "inner RML of " + base_path;
    pugi::xml_document xml;
    // parse_fragment accepts markup without a single root element, such as bare text or several
    // elements side by side.
    if (!Load(xml, text, pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
              where))
        return false;
    // Counts as ParseDocument does, where children of the document are level 1: a parent that is
    // the document gives 0, an element directly inside it gives 1. A detached tree is counted up
    // to its topmost element.
    int levels_above = 0;
    for (const Element* e = parent; e->GetParentNode() && !dynamic_cast<const ElementDocument*>(e);
         e = e->GetParentNode())
        ++levels_above;
    if (!CheckNesting(xml, levels_above, where))
        return false;
    BuildChildren(parent, xml);
    return true;
}

} // namespace zrui::detail
