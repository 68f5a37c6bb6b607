/*
 * Builds UI entries from a text template and appends them to a container element of a loaded
 * document. A fill request is stored by onMessage before fill looks for the container, so one that
 * finds no document yet is still replayed after a full reload. fill creates the entry and gives it
 * the text that fillTemplate makes from the fragment and the request's data. init has to run
 * first, since the names and the fragment text are read through the records it binds.
 */
#include "zr_rocket/components/zr_rocket_container_component.h"

#include "zr_rocket/zr_rocket.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_messages.h"

#include "vexl/assets.h"

#include <exception>

namespace {
constexpr const char* tag = "ZR_ROCKET";

// Folds missing and unset into null, so callers make one test before looking at the type. The
// pointer leads into the message and must not outlive it.
const zr_PropertyValue* findValue(const zr_Message& message, zr_StringHash key) {
    const zr_MessageArgument* argument = message.findArgument(key);
    return argument && argument->value.set ? &argument->value : nullptr;
}

std::string readString(const zr_Message& message, zr_StringHash key, const std::string& fallback) {
    const zr_PropertyValue* value = findValue(message, key);
    return value && value->type == ZR_TYPE_STRING ? value->getValue<std::string>() : fallback;
}

// Splits at every separator without a backslash before it; the escapes stay
// in the parts, so that a value can hold ';' and ':' (names of packs and maps).
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escaped pair is copied whole, so its second character is never seen as a separator:
        // "k:a\;b;m:2" split at ';' gives "k:a\;b" and "m:2". The backslash has to survive because
        // fillTemplate splits each item again at ':'. A lone backslash at the end is an ordinary
        // character.
        if (text[i] == '\\' && i + 1 < text.size()) {
            part += text[i];
            part += text[++i];
        } else if (text[i] == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += text[i];
        }
    }
    // "a;;b" has an empty item between the separators; "a;" has none after it.
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

// Drops the backslash of every escape.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after a backslash is taken as it is, so a doubled backslash gives one; a
        // backslash at the very end stays.
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}
} // namespace

std::string zr_RocketContainerComponent::getType() { return "rocket_container"; }

void zr_RocketContainerComponent::update() {}

void zr_RocketContainerComponent::registerComponent() {}

void zr_RocketContainerComponent::unregisterComponent() {}

std::string zr_RocketContainerComponent::readFragment() const {
    try {
        std::stringstream content = vexl::readAsset("ui/" + fragmentName());
        return content.fail() ? std::string() : content.str();
    } catch (const std::exception&) {
        return std::string(); // an absolute fragment name: no text, as for a missing file
    }
}

void zr_RocketContainerComponent::init() {
    // Bound before the fragment text, because readFragment gets the file name through this record.
    fragmentNameRecord = entity->bindRecord("zr_rocket.fragment", std::string("fragment.rml"));
    documentNameRecord = entity->bindRecord("zr_rocket.document", std::string());
    fragmentTextRecord = entity->bindRecord("fragment_content", readFragment());
}

void zr_RocketContainerComponent::registerListeners() {
    entity->listen(ZR_MESSAGE_UI_CONTAINER_FILL, this);
    entity->listen(ZR_MESSAGE_UI_CONTAINER_UNUSED, this);
    listenGlobal(ZR_MESSAGE_UI_DOCUMENTS_RELOADED, this);
}

void zr_RocketContainerComponent::unregisterListeners() {
    entity->unlisten(ZR_MESSAGE_UI_CONTAINER_FILL, this);
    entity->unlisten(ZR_MESSAGE_UI_CONTAINER_UNUSED, this);
    unlistenGlobal(ZR_MESSAGE_UI_DOCUMENTS_RELOADED, this);
}

void zr_RocketContainerComponent::onMessage(const zr_Message& message) {
    switch (message.id) {
    case ZR_MESSAGE_UI_CONTAINER_FILL:
        fillRequests.push_back(message);
        fill(message);
        break;
    case ZR_MESSAGE_UI_CONTAINER_UNUSED:
        ZR_LOG(2, tag, "Not implemented.");
        break;
    case ZR_MESSAGE_UI_DOCUMENTS_RELOADED: {
        const zr_PropertyValue* document = findValue(message, "document");
        // A message without a "document", or with the hash of "all" in either form, counts as a
        // full reload. One that names a single document leaves the entries alone.
        const bool all = !document || (document->type == ZR_TYPE_STRING_HASH &&
                                       document->getValue<zr_StringHash>() == zr_StringHash("all")) ||
                         (document->type == ZR_TYPE_UINT &&
                          document->getValue<std::uint32_t>() == zr_StringHash("all").GetHash());
        if (!all) {
            break;
        }
        // Read again before the replay, so the rebuilt entries use the current file.
        fragmentText() = readFragment();
        // The loop runs over a copy: a fill request arriving meanwhile would grow fillRequests and
        // invalidate its iterators.
        const std::vector<zr_Message> requests = fillRequests;
        for (const zr_Message& request : requests) {
            fill(request);
        }
        break;
    }
    default:
        break;
    }
}

std::string zr_RocketContainerComponent::fillTemplate(const std::string& fragment, const std::string& data) {
    std::string rml = fragment;
    for (const std::string& item : split(data, ';')) {
        const std::vector<std::string> parts = split(item, ':');
        // "k:" is skipped as well, since split yields no part after a final separator; "k::" does
        // pass an empty value. In "k:a:b" only "a" is used, so a colon inside a value needs a
        // backslash.
        if (item.size() < 2 || parts.size() < 2 || parts[0].empty()) {
            // Nothing to replace without a key and a value.
            ZR_LOG(2, tag, "Replacement Array is too small.");
            continue;
        }
        // Appended, not "%" + key: GCC 12 warns falsely (-Wrestrict) about the latter.
        const std::string placeholder = std::string("%").append(unescape(parts[0])).append("%");
        const std::string value = unescape(parts[1]);
        // The search resumes behind the inserted value, so a value containing its own placeholder
        // is inserted once and does not loop forever. Items work in order on the same text, so a
        // later item also replaces placeholders brought in by an earlier value.
        for (std::size_t at = rml.find(placeholder); at != std::string::npos;
             at = rml.find(placeholder, at + value.size())) {
            rml.replace(at, placeholder.size(), value);
        }
    }
    return rml;
}

void zr_RocketContainerComponent::fill(const zr_Message& request) {
    const std::uint32_t documentId = zr_StringHash(documentName()).GetHash();
    if (!zr_Rocket::instance || !zr_Rocket::instance->isDocumentLoaded(documentId)) {
        ZR_LOG(2, tag, "Could not find element.");
        return;
    }
    const std::string containerId = readString(request, "container", "container");
    zrui::Element* container = zr_Rocket::instance->getDocument(documentId)->GetElementById(containerId);
    if (!container) {
        ZR_LOG(2, tag, "Could not find element.");
        return;
    }
    // Stays 0 when the request has no "id" or one of another type. A signed id is converted to
    // unsigned, so -1 is written as "4294967295".
    std::uint32_t id = 0;
    if (const zr_PropertyValue* value = findValue(request, "id")) {
        if (value->type == ZR_TYPE_INT) {
            id = static_cast<std::uint32_t>(value->getValue<std::int32_t>());
        } else if (value->type == ZR_TYPE_UINT) {
            id = value->getValue<std::uint32_t>();
        }
    }
    zrui::XMLAttributes attributes;
    attributes.Set("id", std::to_string(id));
    attributes.Set("class", "fragment");
    zrui::Element* entry = zrui::Factory::InstanceElement(container, "div", "div", attributes);
    if (!entry) {
        return;
    }
    // Only noted: the entry is still appended, with no content.
    if (fragmentText().empty()) {
        ZR_LOG(3, tag, "Fragment '%s' is empty.", fragmentName().c_str());
    }
    // Placed before its content is read, so that custom elements in the fragment
    // (tween buttons) find their document and context.
    container->AppendChild(entry);
    // Gives back the reference obtained from InstanceElement. The container now keeps the entry
    // alive, which the next line relies on, so this must not move above AppendChild.
    entry->RemoveReference();
    entry->SetInnerRML(fillTemplate(fragmentText(), readString(request, "data", "")));
}
