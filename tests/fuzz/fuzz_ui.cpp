#include "fuzz_targets.h"

#include "MemoryFileInterface.h"
#include "RecordingRenderInterface.h"
#include "rocket_test_support.h"
#include "zrui/Zrui.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messages.h"
#include "zr_property/zr_property_map.h"
#include "zr_rocket/components/zr_rocket_container_component.h"
#include "zr_rocket/components/zr_rocket_creator.h"
#include "zr_rocket/zr_rocket.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace zr_fuzz {

// The document (first part) and the style sheet it links as "menu.rcss" (second part) are
// loaded, shown, laid out and drawn; an error logged on either counts as refused.
bool runUiDocument(std::string_view input)
{
    static zrui::testing::TestSystemInterface system;
    static zrui::testing::MemoryFileInterface files;
    static zrui::testing::RecordingRenderInterface render;
    static const bool started = [] {
        zrui::SetSystemInterface(&system);
        zrui::SetFileInterface(&files);
        zrui::SetRenderInterface(&render);
        return zrui::Initialise();
    }();
    if (!started) {
        return false;
    }
    const auto [document, sheet] = [&] {
        const auto cut = parts(input, 2);
        return std::pair{std::string(cut[0]), std::string(cut[1])};
    }();
    files.Add("ui/fuzz.rml", document);
    files.Add("ui/menu.rcss", sheet);
    zrui::Context* context = zrui::CreateContext("fuzz", {1280, 720});
    zrui::ElementDocument* loaded = context->LoadDocument("ui/fuzz.rml");
    const bool read = loaded != nullptr;
    if (loaded) {
        loaded->Show();
        context->Update();
        context->Render();
        loaded->RemoveReference();
    }
    context->RemoveReference();
    zrui::Factory::ClearStyleSheetCache();
    const bool failed = system.Logged("", zrui::Log::LT_ERROR);
    system.messages.clear();
    render.Clear();
    return read && !failed;
}

// Font bytes loaded as the UI's one face, then a document of text in it laid out and drawn
// at several sizes (kerning pairs, wrapped lines, characters the face may lack). The kit is
// started anew for each input, so that no face of an earlier one stands in. A face FreeType
// cannot read, or an error logged, counts as refused. Seeds: a subset of the shipped font (its
// licence is data/font/LICENSE-DejaVu.txt) and the bitmap font of the kit's tests.
bool runUiFont(std::string_view input)
{
    static zrui::testing::TestSystemInterface system;
    static zrui::testing::MemoryFileInterface files;
    static zrui::testing::RecordingRenderInterface render;
    zrui::SetSystemInterface(&system);
    zrui::SetFileInterface(&files);
    zrui::SetRenderInterface(&render);
    if (!zrui::Initialise()) {
        return false;
    }
    files.Add("font/fuzz.ttf", std::string(input));
    files.Add("ui/text.rml",
              "<rml><head><style>"
              "body { font-family: nothing; font-size: 16px; width: 300px; }"
              "#big { font-size: 72px; line-height: 1.5; } #small { font-size: 5px; }"
              "span { display: inline-block; font-size: 0.5em; }"
              "</style></head><body>"
              "<p>Hello World! AVAT Ty Wo, To.</p>"
              "<p id='big'>Wave &amp; ÅÄÖ ß ∑ 字 ð</p>"
              "<p id='small'>a line of small text long enough to wrap over several lines of the box</p>"
              "<span>inline <span>block</span></span><br/>x"
              "</body></rml>");
    const bool loaded = zrui::FontDatabase::LoadFontFace("font/fuzz.ttf");
    bool drawn = false;
    if (loaded) {
        zrui::Context* context = zrui::CreateContext("fuzz", {1280, 720});
        if (zrui::ElementDocument* document = context->LoadDocument("ui/text.rml")) {
            document->Show();
            context->Update();
            context->Render();
            drawn = true;
            document->RemoveReference();
        }
        context->RemoveReference();
    }
    zrui::Shutdown();
    const bool failed = system.Logged("", zrui::Log::LT_ERROR);
    system.messages.clear();
    render.Clear();
    return loaded && drawn && !failed;
}

namespace {

// The game's UI module over a platform without input, with the entity modules its
// documents' entities need; the UI font comes from the data folder.
zr_Rocket& gameUi()
{
    static zr_Rocket* const ui = [] {
        std::filesystem::current_path(ZR_TEST_DATA_DIR);
        zr_Object::createTraits();
        zr_Messenger::instance = new zr_Messenger;
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_EntityFactory::instance->registerCreator(new zr_RocketCreator);
        zr_EntityManager::instance = new zr_EntityManager;
        zr_Rocket::instance = new zr_Rocket(std::make_unique<zr_test::FakeRocketPlatform>());
        // Taken down at exit as the game takes them down, so that what they hold is not
        // reported as leaked.
        std::atexit([] {
            delete std::exchange(zr_Rocket::instance, nullptr);
            delete std::exchange(zr_EntityManager::instance, nullptr);
            delete std::exchange(zr_EntityFactory::instance, nullptr);
            delete std::exchange(zr_Messenger::instance, nullptr);
            zr_Object::destroyTraits();
        });
        return zr_Rocket::instance;
    }();
    return *ui;
}

// A working folder of the target's own holding a copy of the game's "ui" folder.
void useUiFolder(const char* name)
{
    gameUi();
    const std::filesystem::path folder = scratch() / name;
    if (!std::filesystem::exists(folder / "ui")) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy(std::filesystem::path(ZR_TEST_DATA_DIR) / "ui", folder / "ui",
                              std::filesystem::copy_options::recursive);
    }
    std::filesystem::current_path(folder);
}

} // namespace

// A document (first part) and its style sheet "menu.rcss" (second part), read from files
// through the game's UI file interface: loaded, stepped, reloaded and unloaded.
bool runUiFiles(std::string_view input)
{
    useUiFolder("ui_files");
    const auto cut = parts(input, 2);
    writeFile("ui/fuzz.rml", cut[0]);
    writeFile("ui/menu.rcss", cut[1]);
    zrui::Factory::ClearStyleSheetCache();
    zr_Rocket& ui = gameUi();
    const std::uint32_t id = zr_StringHash("fuzz.rml").GetHash();
    bool read = true;
    try {
        ui.loadDocument(id, "fuzz.rml");
        ui.update();
        ui.reloadDocuments();
        ui.update();
    } catch (const std::runtime_error&) {
        read = false; // "Couldn't load ui/fuzz.rml ...": the module's own answer
    }
    ui.unloadDocument(id);
    return read;
}

// A list fragment (first part) filled into the game's map list, one entry per line of the
// second part (the replacements of one fill request), as the menus fill it; then the
// documents are reloaded, which fills the list again.
bool runUiFragment(std::string_view input)
{
    useUiFolder("ui_fragment");
    const auto cut = parts(input, 2);
    writeFile("ui/fuzz.fragment.rml", cut[0]);
    zr_Rocket& ui = gameUi();
    zr_PropertyMap properties;
    properties["zr_rocket.file"] = zr_PropertyValue(std::string("maps.rml"));
    zr_Entity* page = zr_EntityFactory::instance->create("zr_rocket", properties);
    page->setProperty("zr_rocket.fragment", zr_PropertyValue(std::string("fuzz.fragment.rml")));
    page->addComponent(new zr_RocketContainerComponent);
    zr_EntityManager::instance->getRoot()->addChild(page);
    std::string_view lines = cut[1];
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        page->sendMessage(zr_Message(ZR_MESSAGE_UI_CONTAINER_FILL, false)
                              .addArgument("data", zr_PropertyValue(std::string(lines.substr(0, end)))));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
    ui.update();
    ui.reloadDocuments();
    ui.update();
    const zrui::Element* list =
        ui.getDocument(zr_StringHash("maps.rml").GetHash())->GetElementById("container");
    const bool filled = list != nullptr && list->GetNumChildren() > 0 && !cut[0].empty();
    page->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    zr_EntityManager::instance->processPending();
    return filled;
}

} // namespace zr_fuzz
