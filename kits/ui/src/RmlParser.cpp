#include "RmlParser.h"

#include "CoreState.h"
#include "ElementText.h"
#include "StringUtil.h"
#include "StyleSheet.h"

#include <pugixml.hpp>

namespace zrui::detail {

namespace {

// Our markup writes closing tags with blanks ("< / div>"); XML does not allow that, so such
// tags are tightened before parsing.
String TightenClosingTags(const String& text) {
    String out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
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

void BuildChildren(Element* parent, const pugi::xml_node& node);

void BuildNode(Element* parent, const pugi::xml_node& node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        Element* text = new ElementText(node.value());
        parent->AppendChild(text);
        text->RemoveReference();
        return;
    }
    if (node.type() != pugi::node_element)
        return;
    const String tag = ToLower(node.name());
    XMLAttributes attributes;
    for (const pugi::xml_attribute& a : node.attributes())
        attributes.Set(a.name(), String(a.value()));
    Element* element = Factory::InstanceElement(parent, tag, tag, attributes);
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

bool Load(pugi::xml_document& xml, const String& text, unsigned options, const String& where) {
    const pugi::xml_parse_result result = xml.load_buffer(text.data(), text.size(), options);
    if (!result) {
        Log::Message(Log::LT_ERROR, "%s:%d: malformed RML: %s", where.c_str(), LineAt(text, result.offset),
                     result.description());
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<const StyleSheet> LoadStyleSheet(const String& path) {
    CoreState& core = Core();
    auto cached = core.sheet_cache.find(path);
    if (cached != core.sheet_cache.end())
        return cached->second;
    String text;
    if (!ReadFile(path, text)) {
        Log::Message(Log::LT_ERROR, "could not read style sheet '%s'", path.c_str());
        return nullptr;
    }
    std::shared_ptr<const StyleSheet> sheet = StyleSheet::Parse(text, path);
    core.sheet_cache[path] = sheet;
    return sheet;
}

bool ParseDocument(ElementDocument* document, const String& raw, const String& source_path) {
    const String text = TightenClosingTags(raw);
    pugi::xml_document xml;
    if (!Load(xml, text, pugi::parse_default | pugi::parse_ws_pcdata, source_path))
        return false;
    const pugi::xml_node rml = xml.document_element();
    if (ToLower(rml.name()) != "rml") {
        Log::Message(Log::LT_ERROR, "%s: the root element is <%s>, not <rml>", source_path.c_str(), rml.name());
        return false;
    }
    document->SetSourceURL(source_path);
    std::vector<std::shared_ptr<const StyleSheet>> sheets;
    if (Core().base_sheet)
        sheets.push_back(Core().base_sheet);
    pugi::xml_node body;
    for (const pugi::xml_node& section : rml.children()) {
        const String name = ToLower(section.name());
        if (name == "body") {
            body = section;
        } else if (name == "head") {
            for (const pugi::xml_node& item : section.children()) {
                const String kind = ToLower(item.name());
                if (kind == "title") {
                    document->SetTitle(Trim(item.text().get()));
                } else if (kind == "link") {
                    const String type = ToLower(item.attribute("type").value());
                    const String href = item.attribute("href").value();
                    if (href.empty() || (!type.empty() && type != "text/css" && type != "text/rcss"))
                        continue;
                    String path;
                    Core().system->JoinPath(path, source_path, href);
                    if (auto sheet = LoadStyleSheet(path))
                        sheets.push_back(sheet);
                } else if (kind == "style") {
                    sheets.push_back(StyleSheet::Parse(item.text().get(), source_path));
                }
            }
        }
    }
    document->SetStyleSheets(std::move(sheets));
    if (!body)
        return true;
    for (const pugi::xml_attribute& a : body.attributes())
        document->SetAttribute(a.name(), String(a.value()));
    BuildChildren(document, body);
    return true;
}

bool ParseInto(Element* parent, const String& raw, const String& base_path) {
    const String text = TightenClosingTags(raw);
    pugi::xml_document xml;
    if (!Load(xml, text, pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
              base_path.empty() ? String("inner RML") : "inner RML of " + base_path))
        return false;
    BuildChildren(parent, xml);
    return true;
}

} // namespace zrui::detail
