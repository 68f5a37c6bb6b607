#pragma once

#include "zr_rocket/custom_file_interface.h"
#include "zr_rocket/rocket_vexl_renderer.h"
#include "zr_rocket/rocket_vexl_system.h"
#include "zr_rocket/zr_rocket_platform.h"

#include "zrui/Zrui.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The engine's UI module, the one owner of the UI library: starts it with the
// three interfaces, keeps the context "main" (virtual units, origin top-left),
// the loaded documents by caller-chosen id, feeds pointer, wheel, controller and
// keyboard input once per engine step and renders once per frame.
// Broadcasts ZR_MESSAGE_UI_DOCUMENT_CLOSED when an element with the id "close"
// is clicked and ZR_MESSAGE_UI_DOCUMENTS_RELOADED after reloadDocuments.
class zr_Rocket : public zrui::EventListener {
public:
    // platform null: the framework's input and screen (needs a window).
    explicit zr_Rocket(std::unique_ptr<zr_RocketPlatform> platform = nullptr);
    // Releases the documents and the context, shuts the library down, then the
    // interfaces go (the renderer with its sprites).
    ~zr_Rocket() override;
    zr_Rocket(const zr_Rocket&) = delete;
    zr_Rocket& operator=(const zr_Rocket&) = delete;

    // Loads "ui/" + fileName under the id, listens for its clicks and shows it
    // with the focus. An id already loaded returns its document (fileName not
    // compared). Throws std::runtime_error "Couldn't load ui/<fileName>".
    zrui::ElementDocument* loadDocument(std::uint32_t id, const std::string& fileName);
    // Throws std::runtime_error "Document with id '<id>' could not be found".
    zrui::ElementDocument* getDocument(std::uint32_t id);
    bool isDocumentLoaded(std::uint32_t id) const;
    // Unloads the document of the id; nothing when there is none.
    void unloadDocument(std::uint32_t id);
    // Adds the listener to the document when it is loaded, and records the
    // registration in every case so that a reload applies it again.
    void addEventListener(std::uint32_t documentId, const std::string& event, zrui::EventListener* listener,
                          bool capture);
    // Removes it from the loaded document and forgets the first matching record.
    void removeEventListener(std::uint32_t documentId, const std::string& event, zrui::EventListener* listener,
                             bool capture);
    // Sets the title of the document loaded under the id.
    void setDocumentTitle(std::uint32_t id, const std::string& title);
    // Replaces the content of an element of the document loaded under the id.
    void setElementRml(std::uint32_t id, const std::string& elementId, const std::string& rml);

    // Once per engine step: pointer, buttons, wheel, controllers, keys, then the
    // context's update. Nothing once the program is quitting.
    void update();
    // Once per frame: moves the view's origin to the screen's top-left corner
    // (not undone) and renders the context. Nothing once the program is quitting.
    void draw();
    // Root font size max(0.5, min(W / 960, H / 540)) with one decimal, context
    // size W x H; reloads the documents when the module is the installed one.
    void onResize();
    // Unloads and loads every document again, reapplies the recorded listeners
    // and broadcasts ZR_MESSAGE_UI_DOCUMENTS_RELOADED.
    void reloadDocuments();

    // Clicks in loaded documents: an element with the id "close" broadcasts
    // ZR_MESSAGE_UI_DOCUMENT_CLOSED with its document's id.
    void ProcessEvent(zrui::Event& event) override;

    zrui::Context* getContext() const { return context; }

    // The one UI module, null outside the engine's start-up and shut-down.
    static inline zr_Rocket* instance = nullptr;
    // Whether the game shows its credits page, where a controller's stick
    // scrolls; set by the game (empty: never).
    static inline std::function<bool()> creditsPageShown;

private:
    struct DocumentEntry {
        std::uint32_t id;
        zrui::ElementDocument* document; // the module holds one reference
    };
    struct ListenerRegistration {
        std::uint32_t documentId;
        std::string event;
        zrui::EventListener* listener; // not owned
        bool capture;
    };
    struct MouseButtonBinding {
        vexl::mouse::Button button;
        int uiButton;
        bool down;
    };

    void keyDown(zrui::Input::KeyIdentifier key, int modifiers);
    const DocumentEntry* findEntry(std::uint32_t id) const;

    std::vector<ListenerRegistration> listenerRegistrations;
    std::vector<DocumentEntry> documents;
    MouseButtonBinding mouseButtons[3];
    std::unique_ptr<zr_RocketPlatform> platform;
    RocketVEXLSystem systemInterface;
    RocketVEXLRenderer renderInterface;
    CustomFileInterface fileInterface;
    zrui::Context* context = nullptr; // the module holds the one reference
    float wheelAccumulator = 0.0f;    // pending controller wheel notches
};
