/*
 * Runs the menu between levels: it swaps one UI document for another and leads from a click to a
 * running level. Each page is made by createDocument, given its button components, attached to the
 * scene root and only then filled with text or list rows. Buttons call static callbacks that get
 * the menu back as a void pointer. The chosen pack travels through the game's currentMappack,
 * which has to be set before showMapList or startPackMap runs. Starting a level replaces the menu
 * state, so the start paths end with that call.
 */
#include "menu/main_menu.h"

#include "game/game.h"
#include "config/config.h"
#include "game/ingame_state.h"
#include "game/menu_state.h"
#include "game/player_input.h"
#include "game/soundmanager.h"
#include "map/level_fade.h"
#include "map/map.h"
#include "map/map_loader.h"
#include "menu/ingame_menu.h"
#include "menu/list_entry.h"
#include "menu/main_menu_component.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "zr_util/cursor.h"
#include "zr_camera/zr_camera.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_rocket/components/zr_rocket_container_component.h"

#include <vexl/loop.h>
#include <vexl/platform.h>
#include <zrui/Zrui.h>

#include <optional>

namespace {
constexpr const char* tag = "MAIN_MENU";

// The cast is unchecked: the pointer handed to a button component must be a MainMenu pointer, as
// the page builders here pass it.
MainMenu& menuOf(void* menu) { return *static_cast<MainMenu*>(menu); }

void deleteEntity(zr_Entity* entity) { entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false)); }

void attach(zr_Entity* entity) { zr_EntityManager::instance->getRoot()->addChild(entity); }

// Gives a list page its fragment, before the container component binds to it.
void setFragment(zr_Entity* page, const std::string& fragment) {
    page->setProperty("zr_rocket.fragment", zr_PropertyValue(fragment));
}

void fill(zr_Entity* page, const std::string& data) {
    page->sendMessage(zr_Message(ZR_MESSAGE_UI_CONTAINER_FILL, false).addArgument("data", zr_PropertyValue(data)));
}

// The integer attribute name of the clicked element; none without an event,
// a target or the attribute.
std::optional<std::int32_t> clickedIndex(zrui::Event* event, const char* name) {
    zrui::Element* target = event ? event->GetTargetElement() : nullptr;
    if (!target || !target->HasAttribute(name)) {
        return std::nullopt;
    }
    // The presence of the attribute is tested above because the default of 0 would otherwise pass
    // for a click on the first entry.
    return target->GetAttribute<int>(name, 0);
}
} // namespace

MainMenu::MainMenu() {
    zr_Camera::instance->setZoom(2.0f, 2.0f);
    const Game& game = Game::instance();
    // The two axes scale separately, so the background follows the screen's shape: 1920 by 1080
    // gives 2.25 for both, 1024 by 768 gives 1.2 across and 1.6 down.
    const float scaleX = static_cast<float>(game.screenMax) / 1280.0f * 1.5f;
    const float scaleY = static_cast<float>(game.screenMin) / 720.0f * 1.5f;
    zr_PropertyMap properties("spine", zr_PropertyValue(std::string("menu_background")));
    properties["position"] = zr_PropertyValue(zr_Vector3{0.0f, 0.0f, 50.0f});
    properties["scale"] = zr_PropertyValue(zr_Vector2{scaleX, scaleY});
    background = zr_EntityFactory::instance->create("zr_spine", properties);
    attach(background);
    showCursor();
    showPage(mainPage);
}

MainMenu::~MainMenu() {
    hideCursor();
    deleteEntity(background);
    zr_EntityManager::instance->getRoot()->removeChild(background);
}

void MainMenu::showPage(std::int32_t number) {
    Game& game = Game::instance();
    // The press that switched the page must not act again on the new one.
    game.playerInput->resetLatches();
    zr_Camera::instance->setPosition(0.0f, 0.0f);
    // The number is stored here and in showMainPage only. A page opened straight through the
    // showOptions or showPackList callback keeps the number that was set before.
    page = number;
    if (number == mainPage) {
        showMainPage(nullptr, this);
    } else if (number == optionsPage) {
        showOptions(nullptr, this);
    } else if (number == packListPage || number == 3) {
        showPackList(nullptr, this);
    }
    // Stays last because the builders above can read the map files of each pack; that time then
    // lies before the reset.
    game.resetStepClock();
}

zr_Entity* MainMenu::createDocument(const std::string& file) {
    // document is null for the first page and after a start path has cleared it; the test keeps a
    // second delete message from going to an entity already asked to go.
    if (document) {
        deleteEntity(document);
    }
    document = zr_EntityFactory::instance->create("zr_rocket", zr_PropertyMap("zr_rocket.file", zr_PropertyValue(file)));
    return document;
}

void MainMenu::showMainPage(zrui::Event*, void* menu) {
    MainMenu& self = menuOf(menu);
    // Back from the credits page the exit button must quit again.
    self.page = mainPage;
    zr_Entity* page = self.createDocument("main.rml");
    page->addComponent(new MainMenuComponent("start", &MainMenu::onStart, menu));
    page->addComponent(new MainMenuComponent("maps", &MainMenu::showPackList, menu));
    page->addComponent(new MainMenuComponent("options", &MainMenu::showOptions, menu));
    page->addComponent(new MainMenuComponent("credits", &MainMenu::onCredits, menu));
    page->addComponent(new MainMenuComponent("exit", &MainMenu::onExit, menu));
    attach(page);
    const Statistics* statistics = Game::instance().statistics;
    // Sent after attaching the page. On a first start, or without statistics, the button keeps the
    // text that main.rml gives it.
    if (statistics && !statistics->first_start) {
        page->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false)
                              .addArgument("id", zr_PropertyValue(std::string("start")))
                              .addArgument("rml", zr_PropertyValue(std::string("Continue"))));
    }
}

void MainMenu::showBackPage(const std::string& file) {
    zr_Entity* page = createDocument(file);
    // The way back leads through showMainPage, which also sets the page number to 0 again, so this
    // helper can serve both options and credits without storing a number.
    page->addComponent(new MainMenuComponent("back", &MainMenu::showMainPage, this));
    attach(page);
}

void MainMenu::showOptions(zrui::Event*, void* menu) { menuOf(menu).showBackPage("options.rml"); }

void MainMenu::openMainPage(void* menu) { showMainPage(nullptr, menu); }

void MainMenu::openOptions(void* menu) { showOptions(nullptr, menu); }

void MainMenu::openPackList(void* menu) { showPackList(nullptr, menu); }

void MainMenu::onPackListPage(zrui::Event*, void*) {
    // Asks the game for the menu instead of using the argument, so it works with a null pointer
    // and does nothing when no main menu is current.
    if (MainMenu* menu = Game::instance().currentMainMenu()) {
        menu->showPage(packListPage);
    }
}

void MainMenu::showCredits() {
    showBackPage("credits.rml");
    // showPage has no builder for the credits number, so the document made above stays; the call
    // stores the number and resets latches, camera and step clock.
    showPage(creditsPage);
}

void MainMenu::onCredits(zrui::Event*, void*) {
    if (MainMenu* menu = Game::instance().currentMainMenu()) {
        menu->showCredits();
    }
}

void MainMenu::onExit(zrui::Event*, void* menu) {
    MainMenu& self = menuOf(menu);
    if (self.page == mainPage) {
        Game::instance().quit = true;
        vexl::quit();
    }
    // Page 3 steps back to the pack list and the other listed numbers go to the main page. The
    // main page's own number has no case, so after the quit request nothing is rebuilt.
    switch (self.page) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 10:
        self.showPage(mainPage);
        break;
    case 3:
        self.showPage(2);
        break;
    default:
        break;
    }
}

MainMenu::StartPoint MainMenu::findStart(const std::vector<Mappack*>& packs) {
    StartPoint start;
    if (packs.empty()) {
        return start;
    }
    // Fallback for when each pack is completed: the loop below then finds nothing and the first
    // pack stays chosen.
    start.pack = packs.front();
    for (Mappack* pack : packs) {
        if (!pack->completed) {
            start.pack = pack;
            break;
        }
    }
    // With records finished, finished, open the result is map 2. A pack whose maps are all
    // finished, or that has none, leaves map at -1, and onStart then opens the pack list.
    const std::vector<MapData*>& maps = start.pack->loadMaps(true, false);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (!maps[i]->completed) {
            start.map = static_cast<std::int32_t>(i);
            break;
        }
    }
    return start;
}

void MainMenu::onStart(zrui::Event*, void* menu) {
    MainMenu& self = menuOf(menu);
    Game& game = Game::instance();
    // Whatever cannot start leaves the main page as it is: it has not been
    // replaced yet, and a new "main.rml" page would be unloaded with the old one.
    if (!game.statistics || game.statistics->mappacks.packs.empty()) {
        ZR_LOG(2, tag, "No level pack to start");
        return;
    }
    showLevelFade();
    if (vexl::quitPending()) {
        return; // the game ends: no level is started for it
    }
    // The list was found non-empty above, so start.pack cannot be null here.
    const StartPoint start = findStart(game.statistics->mappacks.packs);
    game.currentMappack = start.pack;
    if (start.map < 0) {
        showPackList(nullptr, menu);
        return;
    }
    // Clearing the pointer is what lets returnToMainPage build a fresh main page if startPackMap
    // cannot start the map; with document still set it would leave things as they are.
    if (self.document) {
        deleteEntity(self.document);
        self.document = nullptr;
    }
    self.startPackMap(start.map);
}

void MainMenu::showPackList(zrui::Event*, void* menu) {
    MainMenu& self = menuOf(menu);
    Statistics* statistics = Game::instance().statistics;
    // Static, so the reference below can bind to it for the whole call. Without statistics the
    // page still opens, with its back button and no rows.
    static const std::vector<Mappack*> none;
    const std::vector<Mappack*>& packs = statistics ? statistics->mappacks.packs : none;
    // The percentages shown are those stored on disk. Each pack reads its maps'
    // files: a list of a million packs takes minutes, and a quit asked for
    // meanwhile leaves the page unbuilt.
    for (Mappack* pack : packs) {
        if (vexl::quitPending()) {
            return;
        }
        pack->loadMaps(false, true);
    }
    zr_Entity* page = self.createDocument("mappacks.rml");
    setFragment(page, "mappack.fragment.rml");
    page->addComponent(new MainMenuComponent("back", &MainMenu::showMainPage, menu));
    page->addComponent(new MainMenuComponent("mappack", &MainMenu::onMappack, menu));
    page->addComponent(new zr_RocketContainerComponent());
    attach(page);
    // Row i carries the number i, and onMappack uses it as a position in this same vector, so the
    // order of the packs must not change while the page is shown.
    for (std::size_t i = 0; i < packs.size() && !vexl::quitPending(); ++i) {
        fill(page, packEntry(*packs[i], static_cast<std::int32_t>(i)));
    }
}

void MainMenu::showMapList() {
    zr_Entity* page = createDocument("maps.rml");
    setFragment(page, "maps.fragment.rml");
    page->addComponent(new MainMenuComponent("back", &MainMenu::showPackList, this));
    page->addComponent(new MainMenuComponent("map", &MainMenu::onMap, this));
    page->addComponent(new zr_RocketContainerComponent());
    attach(page);
    // Looked up after the page is attached, so that without a current pack the player still has a
    // page with a back button.
    Mappack* pack = Game::instance().currentMappack;
    if (!pack) {
        ZR_LOG(2, tag, "No current level pack to list the maps of");
        return;
    }
    const std::vector<MapData*>& maps = pack->loadMaps(true, false);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        fill(page, mapEntry(*maps[i], static_cast<std::int32_t>(i)));
    }
}

void MainMenu::onMappack(zrui::Event* event, void* menu) {
    const std::optional<std::int32_t> index = clickedIndex(event, "mappack");
    Game& game = Game::instance();
    // With three packs, 0 to 2 pass; 3 or a missing attribute returns before currentMappack is
    // changed, and the list stays on screen.
    if (!index || *index < 0 || !game.statistics ||
        static_cast<std::size_t>(*index) >= game.statistics->mappacks.packs.size()) {
        return;
    }
    game.currentMappack = game.statistics->mappacks.packs[static_cast<std::size_t>(*index)];
    menuOf(menu).showMapList();
}

void MainMenu::onMap(zrui::Event* event, void* menu) {
    const std::optional<std::int32_t> index = clickedIndex(event, "map");
    // Only the lower bound is checked here. startPackMap checks the upper one, and its fallback
    // needs document cleared first, as done below.
    if (!index || *index < 0) {
        return;
    }
    MainMenu& self = menuOf(menu);
    if (self.document) {
        deleteEntity(self.document);
        self.document = nullptr;
    }
    // Destroys this menu: nothing of it is touched afterwards.
    self.startPackMap(*index);
}

void MainMenu::startPackMap(std::int32_t index) {
    Game& game = Game::instance();
    if (!game.currentMappack) {
        ZR_LOG(2, tag, "No current level pack to start a map of");
        returnToMainPage();
        return;
    }
    std::vector<MapData*>& maps = game.currentMappack->loadMaps(true, false);
    // Of five maps, index 4 is the last that starts and 5 is refused; a pack without maps refuses
    // even position 0.
    const std::size_t position = index > 0 ? static_cast<std::size_t>(index) : 0;
    if (position >= maps.size()) {
        ZR_LOG(2, tag, "Map %d is beyond the %zu maps of the pack '%s'", index, maps.size(),
               game.currentMappack->path.c_str());
        returnToMainPage();
        return;
    }
    // The game keeps a pointer to the pack's own record, while startMap works on a copy.
    // LevelResult::progress finds a record by address, so a pointer to a copy would not be found
    // in the pack's list.
    game.currentMapData = maps[position];
    startMap(*maps[position], false);
}

void MainMenu::returnToMainPage() {
    // A page still shown stays; replacing it by its own file would unload the new one.
    if (!document) {
        showPage(mainPage);
    }
}

void returnToMainMenu() {
    Game& game = Game::instance();
    game.setLoadingText("Loading...");
    game.setState(new MenuState());
}

void toggleMusicAndSave() {
    Game& game = Game::instance();
    game.soundmanager->toggleMusic();
    game.config->save();
}

void toggleEffectsAndSave() {
    Game& game = Game::instance();
    game.soundmanager->toggleEffects();
    game.config->save();
}

void startMap(MapData record, bool skipHud) {
    auto* state = new IngameState();
    Game::instance().setState(state);
    // The path is read after the state change, from the by-value record, so it does not depend on
    // what the old state's destruction does.
    state->loadMap("xml/" + record.path);
    if (const std::string error = state->map->loader->fileError; !error.empty()) {
        // A map file that cannot be read is no level to lose: the player gets
        // the map list back and the map's record is left as it was.
        vexl::errorNotice("Couldn't load the map " + error + ". Back to the map list.");
        exitToMapList(); // deletes the level state
        // The return is needed: state now points to a deleted object, and the overlay call below
        // would use it.
        return;
    }
    IngameMenu::loadLevelEnd();
    if (!skipHud) {
        state->menu.showOverlay(true);
    }
}
