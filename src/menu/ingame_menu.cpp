#include "menu/ingame_menu.h"

#include "game/game.h"
#include "game/ingame_state.h"
#include "game/menu_state.h"
#include "map/level_fade.h"
#include "map/map.h"
#include "menu/main_menu.h"
#include "menu/main_menu_component.h"
#include "progression/mappack.h"
#include "zr_util/cursor.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

IngameMenu& menuOf(void* menu) { return *static_cast<IngameMenu*>(menu); }

// The running level at the time of the call: after a restart that is the new one.
void showHudOfCurrentLevel() {
    if (Map* map = Game::instance().currentMap()) {
        map->showHud();
    }
}

// A new main menu becomes current (deleting the level state), then opens the
// page given on it.
template <class OpenPage> void exitToMenu(OpenPage openPage) {
    Game& game = Game::instance();
    if (game.currentMappack) {
        game.currentMappack->save();
    }
    game.setState(new MenuState());
    if (MainMenu* menu = game.currentMainMenu()) {
        openPage(*menu);
    }
    game.setLoadingText("Loading...");
}

} // namespace

void IngameMenu::release(zr_Entity*& entity) {
    if (entity) {
        entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        entity = nullptr;
    }
}

void IngameMenu::closeToLeave() {
    showLevelFade();
    hideCursor();
    release(document);
}

IngameMenu::IngameMenu() {
    if (zr_Persistence* settings = zr_Persistence::instance) {
        settings->loadGroup("menu");
        if (settings->hasValue("menu", "enable_guide")) {
            enableGuide = settings->getBool("menu", "enable_guide");
        }
        settings->freeGroup("menu");
    }
}

IngameMenu::~IngameMenu() {
    stopListening();
    release(backgroundEntity);
    release(dogsEntity);
    release(boneEntity);
    release(crownEntity);
    if (perfectEntity) {
        release(burstEntity);
        release(perfectEntity);
    }
    release(creatureEntity);
    release(failEntity);
}

zr_Entity* IngameMenu::createDocument(const std::string& file) {
    release(document);
    document =
        zr_EntityFactory::instance->create("zr_rocket", zr_PropertyMap("zr_rocket.file", zr_PropertyValue(file)));
    return document;
}

void IngameMenu::showOverlay(bool hudOnly) {
    Game& game = Game::instance();
    if (hudOnly) {
        showHudOfCurrentLevel();
    } else {
        if (Map* map = game.currentMap()) {
            map->destroyHud();
        }
        showCursor();
        zr_Entity* page = createDocument("ingame_pause.rml");
        page->addComponent(new MainMenuComponent("start", &IngameMenu::onResumeClicked, this));
        page->addComponent(new MainMenuComponent("exit", &IngameMenu::onExitClicked, this));
        zr_EntityManager::instance->getRoot()->addChild(page);
        open = true;
    }
    // The time spent here is not caught up by the fixed-step loop.
    game.resetStepClock();
}

void IngameMenu::showPause() {
    // Once the end countdown runs the run is over: Continue would bring the HUD
    // back and the countdown would end the run a second time.
    if (Map* map = Game::instance().currentMap(); map && !map->endArmed) {
        return;
    }
    showOverlay(false);
    document->addComponent(new MainMenuComponent("restart", &IngameMenu::onRestartClicked, this));
}

void IngameMenu::onResumeClicked(zrui::Event*, void* menu) {
    IngameMenu& self = menuOf(menu);
    hideCursor();
    release(self.document);
    self.open = false;
    Game::instance().resetStepClock();
    showHudOfCurrentLevel();
}

void IngameMenu::onExitClicked(zrui::Event*, void* menu) {
    menuOf(menu).closeToLeave();
    exitToMapList();
}

void IngameMenu::onRestartClicked(zrui::Event*, void* menu) {
    menuOf(menu).closeToLeave();
    Map* map = Game::instance().currentMap();
    if (!map) {
        return;
    }
    // Deletes the level state and this menu; the HUD goes on the new level.
    map->restart();
    showHudOfCurrentLevel();
}

IngameMenu* currentIngameMenu() {
    if (!Game::exists()) {
        return nullptr;
    }
    GameState* state = Game::instance().state;
    return state && state->type == GameState::ingame ? &static_cast<IngameState*>(state)->menu : nullptr;
}

void openPauseMenu(zrui::Event*, void*) {
    if (IngameMenu* menu = currentIngameMenu()) {
        menu->showPause();
    }
}

void exitToMapList() {
    exitToMenu([](MainMenu& menu) { menu.showMapList(); });
}

void exitToCredits() {
    exitToMenu([](MainMenu& menu) { menu.showCredits(); });
}
