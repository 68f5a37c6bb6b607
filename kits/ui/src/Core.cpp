/*
 * Keeps the kit's process-wide state in one CoreState object and gives access to it through free
 * functions and the Factory and FontDatabase classes. The system and file interfaces must be set
 * before Initialise, which builds the properties, base sheet, font provider and texture database
 * that contexts and elements rely on. Contexts are then created by name and stay owned by the
 * core. Factory turns a tag and its attributes into an element through the registered instancers.
 * Shutdown takes everything down in dependency order, after which the interfaces must be set again
 * before a new start.
 */
#include "zrui/Core.h"

#include "CoreState.h"
#include "FontProvider.h"
#include "RmlParser.h"
#include "StringUtil.h"
#include "StyleSheet.h"
#include "TextureDatabase.h"

namespace zrui {

namespace detail {

String& StyleBasePath() {
    static String path;
    return path;
}

// The state is built on the first call, so interfaces and instancers can be registered before
// Initialise has run.
CoreState& Core() {
    static CoreState state;
    return state;
}

bool ReadFile(const String& path, String& content) {
    FileInterface* files = Core().file;
    if (!files)
        return false;
    const FileHandle handle = files->Open(path);
    if (!handle)
        return false;
    const std::size_t length = files->Length(handle);
    content.assign(length, '\0');
    const std::size_t read = length ? files->Read(content.data(), length, handle) : 0;
    // A short read leaves only the bytes really read, without the zero padding added above. An
    // empty file is still a success with empty content.
    content.resize(read);
    files->Close(handle);
    return true;
}

namespace {

// Built-in defaults every document starts from.
const char* const kBaseSheet = R"(
rml, head, title, link, style, script { display: none; }
body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, li, form, scroll, tween { display: block; }
)";

} // namespace
} // namespace detail

void SetSystemInterface(SystemInterface* system_interface) { detail::Core().system = system_interface; }
SystemInterface* GetSystemInterface() { return detail::Core().system; }
void SetRenderInterface(RenderInterface* render_interface) { detail::Core().render = render_interface; }
RenderInterface* GetRenderInterface() { return detail::Core().render; }
void SetFileInterface(FileInterface* file_interface) { detail::Core().file = file_interface; }
FileInterface* GetFileInterface() { return detail::Core().file; }

bool Initialise() {
    detail::CoreState& core = detail::Core();
    if (core.initialised)
        return true;
    // The render interface is not required here, because CreateContext accepts one for each
    // context.
    if (!core.system || !core.file) {
        Log::Message(Log::LT_ERROR, "Initialise: the system and file interfaces must be set first");
        return false;
    }
    core.initialised = true;
    // Properties are registered before the base sheet is parsed, as its rules set the display
    // property.
    detail::RegisterBuiltinProperties();
    core.generic = new ElementInstancerGeneric<Element>();
    core.base_sheet = detail::StyleSheet::Parse(detail::kBaseSheet, "(built-in)");
    core.fonts = std::make_unique<detail::FontProvider>();
    core.textures = std::make_unique<detail::TextureDatabase>();
    return true;
}

void Shutdown() {
    detail::CoreState& core = detail::Core();
    // The interfaces need only outlive Shutdown: the kit lets go of them here, so
    // a later log line or start never reaches one its owner has destroyed.
    const auto forgetInterfaces = [&core] {
        core.system = nullptr;
        core.render = nullptr;
        core.file = nullptr;
    };
    if (!core.initialised) {
        forgetInterfaces();
        return;
    }
    // Contexts first: their elements still use instancers, fonts and textures.
    while (!core.contexts.empty()) {
        Context* context = core.contexts.begin()->second;
        // The entry leaves the map before the context is deleted, so GetContext cannot hand out a
        // context that is being destroyed. Starting from begin() each time also copes with a map
        // that changes during the delete.
        core.contexts.erase(core.contexts.begin());
        delete context;
    }
    for (auto& [name, instancer] : core.instancers)
        instancer->RemoveReference();
    core.instancers.clear();
    core.generic->RemoveReference();
    core.generic = nullptr;
    core.sheet_cache.clear();
    core.recent_styles.clear();
    core.base_sheet.reset();
    core.fonts.reset();
    if (core.textures)
        core.textures->ReleaseAll();
    core.textures.reset();
    core.properties.clear();
    core.property_index.clear();
    core.ids = detail::PropertyIds{};
    core.initialised = false;
    // Forgotten last, so the teardown steps above still find the interfaces in the core.
    forgetInterfaces();
}

Context* CreateContext(const String& name, const Vector2i& dimensions, RenderInterface* render_interface) {
    detail::CoreState& core = detail::Core();
    if (!core.initialised) {
        Log::Message(Log::LT_ERROR, "CreateContext: the kit is not initialised");
        return nullptr;
    }
    if (core.contexts.count(name)) {
        Log::Message(Log::LT_ERROR, "CreateContext: a context named '%s' exists", name.c_str());
        return nullptr;
    }
    // An interface passed by the caller wins over the global one. The core owns the new context
    // and deletes it in Shutdown.
    auto* context = new Context(name, dimensions, render_interface ? render_interface : core.render);
    core.contexts[name] = context;
    return context;
}

Context* GetContext(const String& name) {
    auto& contexts = detail::Core().contexts;
    auto found = contexts.find(name);
    return found == contexts.end() ? nullptr : found->second;
}

ElementInstancer* Factory::RegisterElementInstancer(const String& name, ElementInstancer* instancer) {
    auto& instancers = detail::Core().instancers;
    const String key = detail::ToLower(name);
    if (!instancer)
        return nullptr;
    // The new reference is taken before the old one is released, so registering the same instancer
    // again under its name never drops its count to zero.
    instancer->AddReference();
    auto found = instancers.find(key);
    if (found != instancers.end()) {
        found->second->RemoveReference();
        found->second = instancer;
    } else {
        instancers[key] = instancer;
    }
    return instancer;
}

Element* Factory::InstanceElement(Element* parent, const String& instancer_name, const String& tag,
                                  const XMLAttributes& attributes) {
    detail::CoreState& core = detail::Core();
    if (!core.initialised)
        return nullptr;
    auto found = core.instancers.find(detail::ToLower(instancer_name));
    // Names without a registered instancer get a plain Element from the generic one.
    ElementInstancer* instancer = found != core.instancers.end() ? found->second : core.generic;
    Element* element = instancer->InstanceElement(parent, detail::ToLower(tag), attributes);
    if (!element)
        return nullptr;
    element->SetInstancer(instancer);
    // Paths in a style attribute are relative to the document the element is made for.
    ElementDocument* document = parent ? parent->GetOwnerDocument() : nullptr;
    element->SetOwnerHint(document);
    // Setting a style attribute reads this anchor when the element has no owner document. The
    // previous value is put back afterwards so that nested calls leave the outer one's anchor
    // intact.
    const String previous = detail::StyleBasePath();
    detail::StyleBasePath() = document ? document->GetSourceURL() : String();
    for (const auto& [name, value] : attributes)
        element->SetAttribute(name, value);
    detail::StyleBasePath() = previous;
    return element;
}

// Sheets still held through a shared pointer elsewhere live on; only the cache's own hold is
// dropped.
void Factory::ClearStyleSheetCache() { detail::Core().sheet_cache.clear(); }

bool FontDatabase::LoadFontFace(const String& file_name) {
    detail::CoreState& core = detail::Core();
    if (!core.fonts) {
        Log::Message(Log::LT_ERROR, "LoadFontFace: the kit is not initialised");
        return false;
    }
    return core.fonts->LoadFace(file_name);
}

} // namespace zrui
