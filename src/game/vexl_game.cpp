#include "game/vexl_game.h"

#include "game/game.h"
#include "game/menu_state.h"
#include "game/soundmanager.h"
#include "menu/main_menu.h"
#include "progression/statistics.h"
#include "progression/user_file.h"
#include "zr_rocket/zr_rocket.h"
#include "math/saturating.h"

#include <vexl/loop.h>

#include <utility>

VEXLGame::VEXLGame() {
    try {
        start();
    } catch (...) {
        end(std::move(soundmanager), std::move(statistics));
        throw;
    }
}

void VEXLGame::start() {
    // A quit asked before the intro built the game leaves nothing to start or
    // to save.
    if (vexl::quitPending() && !Game::exists()) {
        return;
    }
    Game& game = Game::instance();
    statistics = std::make_unique<Statistics>();
    game.statistics = statistics.get();
    statistics->game_started = saturatingAdd(statistics->game_started, 1);

    // A controller's stick scrolls the credits page.
    zr_Rocket::creditsPageShown = [] {
        const MainMenu* menu = Game::exists() ? Game::instance().currentMainMenu() : nullptr;
        return menu && menu->page == MainMenu::creditsPage;
    };
    // A quit asked during the intro or the packs' reading goes straight to the
    // shut-down: no sounds to load (a quarter of a second) and no menu to build.
    if (vexl::quitPending()) {
        return;
    }
    soundmanager = std::make_unique<Soundmanager>();
    game.soundmanager = soundmanager.get();
    soundmanager->init();
    game.setState(new MenuState);
}

VEXLGame::~VEXLGame() { end(std::move(soundmanager), std::move(statistics)); }

void VEXLGame::end() { end(nullptr, nullptr); }

void VEXLGame::end(std::unique_ptr<Soundmanager> soundmanager, std::unique_ptr<Statistics> statistics) {
    zr_Rocket::creditsPageShown = nullptr;
    Game::destroyInstance(); // stops the music and saves the configuration
    // Whatever could not be saved before gets its last chance now.
    progression::finishSaving();
    soundmanager.reset();
    statistics.reset();
    zr_Game::shutdownModules();
}

void VEXLGame::step() { Game::instance().update(); }

void VEXLGame::draw() { Game::instance().draw(); }
