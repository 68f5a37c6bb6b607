/*
 * Runs the complete game in a real window and checks that start-up, main page, sound switches and
 * shutdown agree with the global Game and engine state. The fixture opens the window, enters the
 * data folder and starts the engine modules; each test then builds a VEXLGame on its stack, so
 * that object is gone before the fixture restores the folder and closes the window.
 */
#include "game/vexl_game.h"

#include "config/config.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/soundmanager.h"
#include "menu/main_menu.h"
#include "progression/statistics.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_rocket/zr_rocket.h"
#include "scoped_user_home.h"

#include <vexl/app.h>
#include <vexl/drawing_state.h>
#include <vexl/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The game started and ended as the program does, in the shipped data folder,
// with a per-user folder of its own.
class VEXLGameGl : public ::testing::Test {
protected:
    VEXLGameGl() {
        vexl::showWindow("game", 1920, 1080, false, {16, 9}, {16, 9});
        // 1080 / 720 is 1.5, so a canvas of 1280 x 720 units fills the 1920 x 1080 window.
        vexl::setScaleFactor(1080 / 720.0);
        previous = fs::current_path();
        fs::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
    }
    ~VEXLGameGl() override {
        zr_Game::shutdownModules(); // when a test left them running
        fs::current_path(previous);
        vexl::destroyWindow();
    }

    // Declared before the application, because members are built in this order and the application
    // takes its per-user folder from it.
    ScopedUserHome userHome{"vexl_game_gl"};
    const fs::path& home = userHome.path;
    vexl::App app{"Zandrelo"};
    fs::path previous;
};

TEST_F(VEXLGameGl, StartsAtTheMainPageAndEndsWithTheEngine) {
    {
        // The inner scope ends the game's life here, so the checks after it see what its
        // destructor leaves behind.
        VEXLGame work;
        ASSERT_TRUE(Game::exists());
        Game& game = Game::instance();
        EXPECT_EQ(game.statistics, work.statistics.get());
        EXPECT_EQ(game.soundmanager, work.soundmanager.get());
        EXPECT_EQ(work.statistics->game_started, 1) << "a fresh player's first start";
        ASSERT_NE(game.state, nullptr);
        EXPECT_EQ(game.state->type, GameState::menu);
        EXPECT_EQ(game.currentMap(), nullptr);
        MainMenu* menu = game.currentMainMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->page, MainMenu::mainPage);

        ASSERT_TRUE(zr_Rocket::creditsPageShown);
        EXPECT_FALSE(zr_Rocket::creditsPageShown());
        menu->showCredits();
        EXPECT_TRUE(zr_Rocket::creditsPageShown()) << "the controller's stick scrolls the credits";
        game.update();
        game.draw();
    }
    EXPECT_FALSE(Game::exists());
    EXPECT_EQ(zr_EntityManager::instance, nullptr) << "the engine is shut down";
    EXPECT_FALSE(zr_Rocket::creditsPageShown);
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
}

TEST_F(VEXLGameGl, TheSoundManagerFollowsTheConfigurationsSwitches) {
    VEXLGame work;
    Config& config = *Game::instance().config;
    // Copied before the toggle: config is a reference, so reading the flag afterwards would give
    // the flipped value.
    const bool muted = config.bgm_muted;
    EXPECT_EQ(work.soundmanager->toggleMusic(), !muted);
    EXPECT_EQ(config.bgm_muted, !muted) << "the toggle flips the configuration's own flag";
    const bool effectsMuted = config.sfx_muted;
    work.soundmanager->toggleEffects();
    EXPECT_EQ(config.sfx_muted, !effectsMuted);
}

} // namespace
