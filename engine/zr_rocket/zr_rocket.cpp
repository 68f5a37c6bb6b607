/*
 * Connects the UI library to the game: the constructor starts the library and its context, update
 * turns platform input into library events, draw renders, and the destructor shuts down. Open
 * pages are kept in documents, each under an id and with one reference held until it is unloaded.
 * Listeners added from outside are also recorded in listenerRegistrations, because reloadDocuments
 * replaces the document objects and has to attach them again. Clicks on an element with the id
 * "close" come back through ProcessEvent and go out as a message.
 */
#include "zr_rocket/zr_rocket.h"

#include "zr_rocket/zr_rocket_framework_platform.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_rocket/elements/ui_element_scroll.h"
#include "zr_rocket/elements/ui_element_tween.h"

#include "vexl/drawing_state.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace {
constexpr const char* tag = "ZR_ROCKET";

// Does nothing while no messenger exists.
void broadcast(std::int32_t messageId, const zr_PropertyValue& document) {
    if (zr_Messenger::instance) {
        zr_Messenger::instance->broadcast(zr_Message(messageId, false).addArgument("document", document));
    }
}
} // namespace

// Falls back to the framework's platform when given null. The parameter has the member's name and
// is moved from, so the code here reaches the member through this->platform.
zr_Rocket::zr_Rocket(std::unique_ptr<zr_RocketPlatform> platform)
    : mouseButtons{{vexl::mouse::Left, 0, false}, {vexl::mouse::Right, 1, false}, {vexl::mouse::Middle, 2, false}},
      platform(platform ? std::move(platform) : std::make_unique<zr_RocketFrameworkPlatform>()),
      // A quit that comes in during a layout ends it without loading further glyphs.
      systemInterface([this] { return this->platform->quitting(); }) {
    // The library gets the interfaces before it initialises and keeps using them, so they have to
    // live until Shutdown in the destructor.
    zrui::SetSystemInterface(&systemInterface);
    zrui::SetRenderInterface(&renderInterface);
    zrui::SetFileInterface(&fileInterface);
    zrui::Initialise();

    // No page is loaded until the constructor is done, so the elements here and the property below
    // are known before the first page or style sheet is parsed.
    UIElementScroll::registerElement();
    UIElementTween::registerElement();

    const vexl::Vec2 screen = this->platform->screenSize();
    context = zrui::CreateContext("main", {static_cast<int>(screen.x), static_cast<int>(screen.y)});
    // Needs the context, so it can't come earlier; it sets the root font size that the first pages
    // start with.
    onResize();

    ZR_LOG(6, tag, "Loading font '%s'", "Catamaran-Regular.ttf");
    zrui::FontDatabase::LoadFontFace("font/Catamaran-Regular.ttf");

    zrui::StyleSheetSpecification::RegisterProperty("zr_fragment", "fragment.rml", false, false).AddParser("string");
}

// References to the pages and the context are given back before Shutdown, while the library can
// still take them.
zr_Rocket::~zr_Rocket() {
    for (const DocumentEntry& entry : documents) {
        entry.document->RemoveReference();
    }
    documents.clear();
    if (context) {
        context->RemoveReference();
        context = nullptr;
    }
    zrui::Shutdown();
}

// Null for an unknown id. The pointer leads into the documents vector and is valid only until an
// entry is added or removed.
const zr_Rocket::DocumentEntry* zr_Rocket::findEntry(std::uint32_t id) const {
    auto it = std::find_if(documents.begin(), documents.end(), [id](const DocumentEntry& e) { return e.id == id; });
    return it == documents.end() ? nullptr : &*it;
}

zrui::ElementDocument* zr_Rocket::loadDocument(std::uint32_t id, const std::string& fileName) {
    ZR_LOG(6, tag, "Loading document '%s'", fileName.c_str());
    // An id that is in use returns its page unchanged, even if fileName names another file.
    if (findEntry(id)) {
        ZR_LOG(2, tag, "Document '%s' is already loaded", fileName.c_str());
        return getDocument(id);
    }
    const std::string path = "ui/" + fileName;
    // Has to precede LoadDocument, so that the errors read after it belong to this page.
    systemInterface.keepErrors();
    zrui::ElementDocument* document = context->LoadDocument(path);
    const std::vector<std::string> errors = systemInterface.keptErrors();
    if (!document) {
        throw std::runtime_error("Couldn't load " + path);
    }
    if (!errors.empty()) {
        // The library keeps a document whose style sheet is missing or damaged, but a page
        // drawn without its styles may show no buttons at all: the player gets the damaged
        // file's name instead.
        document->RemoveReference();
        // Both holds are dropped, this object's reference and the context's, and no entry was
        // recorded, so the id stays free for another attempt.
        context->UnloadDocument(document);
        throw std::runtime_error("Couldn't load " + path + ": " + errors.front());
    }
    // Listening on the document catches clicks on the elements inside it, which is how
    // ProcessEvent learns of a close button.
    document->AddEventListener("click", this, false);
    document->Show(zrui::ElementDocument::FOCUS);
    documents.push_back({id, document});
    return document;
}

// Throws for an unknown id; isDocumentLoaded asks without that. The reference stays with this
// object, so the pointer goes stale when the page is unloaded or reloaded.
zrui::ElementDocument* zr_Rocket::getDocument(std::uint32_t id) {
    const DocumentEntry* entry = findEntry(id);
    if (!entry) {
        throw std::runtime_error("Document with id '" + std::to_string(id) + "' could not be found");
    }
    return entry->document;
}

bool zr_Rocket::isDocumentLoaded(std::uint32_t id) const { return findEntry(id) != nullptr; }

void zr_Rocket::unloadDocument(std::uint32_t id) {
    auto it = std::find_if(documents.begin(), documents.end(), [id](const DocumentEntry& e) { return e.id == id; });
    if (it == documents.end()) {
        return;
    }
    zrui::ElementDocument* document = it->document;
    // The entry goes first, so a lookup by this id finds nothing while the context unloads the
    // page.
    documents.erase(it);
    // The context keeps the document alive until it takes it out of the tree.
    document->RemoveReference();
    context->UnloadDocument(document);
}

void zr_Rocket::addEventListener(std::uint32_t documentId, const std::string& event, zrui::EventListener* listener,
                                 bool capture) {
    if (const DocumentEntry* entry = findEntry(documentId)) {
        entry->document->AddEventListener(event, listener, capture);
    }
    // Recorded even when the page isn't loaded; reloadDocuments attaches it once a page with this
    // id is open. Adding the same listener twice makes two records.
    listenerRegistrations.push_back({documentId, event, listener, capture});
}

void zr_Rocket::removeEventListener(std::uint32_t documentId, const std::string& event,
                                    zrui::EventListener* listener, bool capture) {
    if (const DocumentEntry* entry = findEntry(documentId)) {
        entry->document->RemoveEventListener(event, listener, capture);
    }
    // All four values must match, and only one record goes, so each add needs its own remove. A
    // record left behind would be attached again on the next reload.
    auto it = std::find_if(listenerRegistrations.begin(), listenerRegistrations.end(),
                           [&](const ListenerRegistration& r) {
                               return r.documentId == documentId && r.event == event && r.listener == listener &&
                                      r.capture == capture;
                           });
    if (it != listenerRegistrations.end()) {
        listenerRegistrations.erase(it);
    }
}

void zr_Rocket::setDocumentTitle(std::uint32_t id, const std::string& title) { getDocument(id)->SetTitle(title); }

// An unknown document id throws through getDocument, while an unknown element is only logged.
void zr_Rocket::setElementRml(std::uint32_t id, const std::string& elementId, const std::string& rml) {
    zrui::Element* element = getDocument(id)->GetElementById(elementId);
    if (!element) {
        ZR_LOG(2, tag, "Could not find element '%s'", elementId.c_str());
        return;
    }
    element->SetInnerRML(rml);
}

void zr_Rocket::keyDown(zrui::Input::KeyIdentifier key, int modifiers) {
    if (!platform->quitting()) {
        context->ProcessKeyDown(key, modifiers);
    }
}

void zr_Rocket::update() {
    using vexl::controller::Button;
    namespace key = vexl::keyboard;
    // The program ends after the step a quit comes in, also when it comes in
    // during an input's handling (a page of many entries being built): styling
    // and laying out that page once more, or anything a further input would
    // start, only delays the end. Each input may run a handler, so each is
    // asked about first.
    const auto quitting = [this] { return platform->quitting(); };
    if (quitting()) {
        return;
    }
    const vexl::Vec2 screen = platform->screenSize();
    const double w = screen.x;
    const double h = screen.y;

    const vexl::Vec2 mouse = platform->mousePos();
    // The platform measures from the screen centre, the library from the top left corner: on a
    // 1280x720 screen, mouse position 0,0 becomes 640,360.
    context->ProcessMouseMove(static_cast<int>(mouse.x + w * 0.5), static_cast<int>(mouse.y + h * 0.5), 0);

    // Every press and release in the order they came, so a click made within
    // one step still reaches the document as a click.
    for (const vexl::MouseButtonEvent& event : platform->mouseButtonEvents()) {
        for (MouseButtonBinding& binding : mouseButtons) {
            if (binding.button != event.button || quitting()) {
                continue;
            }
            if (event.down) {
                context->ProcessMouseButtonDown(binding.uiButton, 0);
                binding.down = true;
            } else if (binding.down) {
                // A release is passed on only when its press was, so one whose press never reached
                // the library is dropped.
                context->ProcessMouseButtonUp(binding.uiButton, 0);
                binding.down = false;
            }
        }
    }

    // The framework counts a turn away from the user as positive; the library
    // scrolls down for positive values.
    const double wheel = platform->mouseWheel();
    if (wheel != 0.0 && !quitting()) {
        // The cast drops fractions: a wheel value of 1.5 scrolls by -1.
        context->ProcessMouseWheel(static_cast<int>(-wheel), 0);
    }

    // At most one controller notch per direction and step, to whatever lies
    // under the screen centre.
    for (const int direction : {-1, 1}) {
        // The rest stays for later steps: 2.5 scrolls one notch now and leaves 1.5. The controller
        // loop below fills the accumulator, so its input takes effect from the next step on.
        if (static_cast<float>(direction) * wheelAccumulator > 1.0f && !quitting()) {
            wheelAccumulator -= static_cast<float>(direction);
            // The wheel acts where the pointer is, so it is moved to the centre first. The next
            // update puts it back at the real mouse position.
            context->ProcessMouseMove(static_cast<int>(w * 0.5), static_cast<int>(h * 0.5), 0);
            context->ProcessMouseWheel(direction, 0);
        }
    }

    // Both directions send the tab key, and only the modifier tells them apart: with shift it goes
    // backward.
    const int forward = zrui::Input::KM_NUMLOCK;
    const int backward = zrui::Input::KM_SHIFT;
    const std::size_t controllers = platform->snapshotControllers();
    // The callback is optional, and without one the credits count as not shown. It is asked once
    // for all controllers.
    const bool credits = creditsPageShown && creditsPageShown();
    for (std::size_t i = 0; i < controllers; ++i) {
        if (platform->controllerPressed(i, Button::DPadDown) || platform->controllerPressed(i, Button::LeftStickYInverted)) {
            keyDown(zrui::Input::KI_TAB, forward);
        }
        if (credits) {
            // A stick state of 1 adds 1.5 per step while at most 1 is used up, so a held stick
            // builds up a surplus that goes on scrolling after release.
            wheelAccumulator += platform->controllerState(i, Button::LeftStickYInverted) * 1.5f;
        }
        if (platform->controllerPressed(i, Button::A)) {
            keyDown(zrui::Input::KI_RETURN, forward);
        }
        if (platform->controllerPressed(i, Button::DPadUp) || platform->controllerPressed(i, Button::LeftStickY)) {
            keyDown(zrui::Input::KI_TAB, backward);
        }
    }

    // Each row asks its inputs in order and stops at the first pressed one, so a
    // later one-shot query of the row keeps its press.
    if (platform->keyPressed(key::Tab) || platform->keyPressed(key::Down) || platform->keyPressed('s') ||
        platform->keyPressed('d') || platform->keyPressed(key::Right)) {
        keyDown(zrui::Input::KI_TAB, forward);
    }
    if (platform->keyPressed(key::Return) || platform->keyPressed(key::Space)) {
        keyDown(zrui::Input::KI_RETURN, forward);
    }
    if (platform->keyPressed(key::Up) || platform->keyPressed(key::Left) || platform->keyPressed('w') ||
        platform->keyPressed('a')) {
        keyDown(zrui::Input::KI_TAB, backward);
    }

    if (!quitting()) {
        // Comes after all input, so the changes made by handlers are laid out before draw renders
        // them.
        context->Update();
    }
}

void zr_Rocket::draw() {
    if (platform->quitting()) {
        return;
    }
    const vexl::Vec2 screen = platform->screenSize();
    // Moves the origin from the screen centre to the top left corner, the reverse of the mouse
    // shift in update. The shift is not undone here.
    vexl::translate(-screen.x * 0.5, -screen.y * 0.5);
    context->Render();
}

void zr_Rocket::onResize() {
    const vexl::Vec2 screen = platform->screenSize();
    const float w = static_cast<float>(screen.x);
    const float h = static_cast<float>(screen.y);
    // The smaller ratio to 960x540 decides, so the UI fits both ways, and it never falls below
    // 0.5. 1920x1080 gives 2.0, and 1280x720 gives 1.333, written as 1.3.
    const float size = std::max(0.5f, std::min(w / 960.0f, h / 540.0f));
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << size;
    context->GetRootElement()->SetProperty("font-size", text.str());
    context->SetDimensions({static_cast<int>(screen.x), static_cast<int>(screen.y)});
    // Without an instance only the context changes and no page is reloaded.
    if (instance) {
        instance->reloadDocuments();
    }
}

// Notes id and file name of every page, releases them all, and only then loads them again.
// Pointers from getDocument are stale afterwards. If a page fails to load, the exception ends the
// reload before the remaining pages and the message.
void zr_Rocket::reloadDocuments() {
    struct Kept {
        std::uint32_t id;
        std::string fileName;
    };
    std::vector<Kept> kept;
    for (const DocumentEntry& entry : documents) {
        const std::string& url = entry.document->GetSourceURL();
        const std::size_t slash = url.find_last_of("/\\");
        // loadDocument puts "ui/" in front again, so only the part after the last slash is kept:
        // "ui/menu.rml" becomes "menu.rml". It is copied before the document that owns the text is
        // released.
        kept.push_back({entry.id, slash == std::string::npos ? url : url.substr(slash + 1)});
        entry.document->RemoveReference();
        context->UnloadDocument(entry.document);
    }
    if (context->GetNumDocuments() != 0) {
        ZR_LOG(3, tag, "Did not unload all documents. %d documents left.", context->GetNumDocuments());
    }
    // Must happen before loading, since loadDocument would otherwise find the old ids and return
    // the released documents.
    documents.clear();
    // Cleared between unloading and loading, so the style sheets are read again instead of coming
    // from the cache.
    zrui::Factory::ClearStyleSheetCache();

    for (const Kept& entry : kept) {
        zrui::ElementDocument* document = loadDocument(entry.id, entry.fileName);
        // loadDocument attaches only this object's own click listener; the others are put back
        // here in the order they were added.
        for (const ListenerRegistration& registration : listenerRegistrations) {
            if (registration.documentId != entry.id) {
                continue;
            }
            if (!registration.listener) {
                ZR_LOG(2, tag, "Listener for event '%s' should not be null", registration.event.c_str());
                continue;
            }
            document->AddEventListener(registration.event, registration.listener, registration.capture);
        }
    }
    // Sent once every page is back with its listeners. The value is the hash of "all" instead of a
    // page id.
    broadcast(ZR_MESSAGE_UI_DOCUMENTS_RELOADED, zr_PropertyValue(zr_StringHash("all")));
}

void zr_Rocket::ProcessEvent(zrui::Event& event) {
    zrui::Element* target = event.GetTargetElement();
    if (!target || target->GetId() != "close") {
        return;
    }
    zrui::ElementDocument* document = target->GetOwnerDocument();
    // The event knows only the document object, so its id is looked up by pointer. Documents that
    // are not in the list are ignored.
    auto it = std::find_if(documents.begin(), documents.end(),
                           [document](const DocumentEntry& e) { return e.document == document; });
    if (it == documents.end()) {
        return;
    }
    // Only announces the click; the page stays loaded until unloadDocument is called.
    broadcast(ZR_MESSAGE_UI_DOCUMENT_CLOSED, zr_PropertyValue(it->id));
}
