/*
 * Runs the real game in a window on the first map of the first pack and checks the HUD, the pause
 * menu, the level-end screen and the ways out of a level. Tests act by key, click or direct call
 * and then step the game, since layout, deletion and level logic happen in those steps. The
 * helpers look up the current menu and level on each call, because a restart or an exit replaces
 * them. A pointer kept from before such a change may be compared but not followed.
 */
#include "menu/ingame_menu.h"

#include "game/game.h"
#include "game/game_state.h"
#include "game/ingame_state.h"
#include "game/player_input.h"
#include "game/player_input_rig.h"
#include "game/vexl_game.h"
#include "map/level_fade.h"
#include "map/map.h"
#include "menu/main_menu.h"
#include "object/entity.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "progression/user_file.h"
#include "quenvik/quenvik.h"
#include "virtual_device.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_property/zr_string_hash.h"
#include "ui_click.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "scoped_user_home.h"

#include <vexl/app.h>
#include <vexl/input.h>
#include <vexl/window.h>
#include <zrui/Zrui.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts its steps; the level owns and deletes it.
class StepCounter : public Entity {
public:
    // The counter is a local variable of the test and ends before the level deletes this object.
    // No game step may run after the test body, and a destructor here must not touch the counter.
    explicit StepCounter(int& counter) : Entity("", ""), steps(counter) {}
    void step() override { ++steps; }

private:
    int& steps;
};

// The game as the program starts it, in the shipped data folder, with a
// per-user folder of its own, running the first map of the first pack.
class IngameMenuGl : public ::testing::Test {
protected:
    IngameMenuGl() {
        vexl::showWindow("ingame", 1280, 720, false, {16, 9}, {16, 9});
        // Drops the events that opening the window left in the queue, so that the test's own key
        // presses are the first input the game sees.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        previous = fs::current_path();
        // The data files are found relative to the current folder, so it changes before the
        // modules and the game start.
        fs::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
        work = std::make_unique<VEXLGame>();
        Game& game = Game::instance();
        // startPackMap gets just an index, so the pack has to be chosen first.
        game.currentMappack = game.statistics->mappacks.packs.at(0);
        game.currentMainMenu()->startPackMap(0);
        steps(2);
    }
    ~IngameMenuGl() override {
        // Reset by hand because members are destroyed after this body, which would leave the game
        // alive while its modules shut down. The rest goes in the reverse order of the
        // constructor, with the window last.
        work.reset();
        zr_Game::shutdownModules();
        fs::current_path(previous);
        vexl::destroyWindow();
    }

    static Game& game() { return Game::instance(); }
    static IngameMenu& menu() { return *currentIngameMenu(); }
    static Map& level() { return *game().currentMap(); }
    static void steps(int count) {
        for (int i = 0; i < count; ++i) {
            game().update();
        }
    }
    // A null entity gives an empty name, so a comparison fails with a readable message instead of
    // crashing.
    static std::string fileOf(zr_Entity* entity) {
        return entity ? entity->getProperty("zr_rocket.file").getValue<std::string>() : std::string();
    }
    static zrui::ElementDocument* loaded(zr_Entity* entity) {
        if (!entity) {
            return nullptr;
        }
        std::string name = entity->getProperty("zr_rocket.document").getValue<std::string>();
        // Documents are found by the hash of their name, and one without a name of its own goes by
        // its file. The lookup asks whether the document is loaded before it fetches it.
        const std::uint32_t id = zr_StringHash(name.empty() ? fileOf(entity) : name).GetHash();
        return zr_Rocket::instance->isDocumentLoaded(id) ? zr_Rocket::instance->getDocument(id) : nullptr;
    }
    // A step (which lays a new document out), a mouse click in the middle of
    // the element of the document, then a step.
    static void click(zr_Entity* entity, const std::string& id) {
        steps(1);
        zrui::ElementDocument* document = loaded(entity);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on to its
        // own checks.
        ASSERT_NE(document, nullptr) << fileOf(entity);
        zrui::Element* element = document->GetElementById(id);
        ASSERT_NE(element, nullptr) << id << " in " << fileOf(entity);
        clickElement(*element);
        steps(1);
    }
    // Compares pointers without following them, so it may be asked about an entity that is already
    // deleted.
    static bool underRoot(zr_Entity* entity) {
        const std::vector<zr_Entity*>& children = zr_EntityManager::instance->getRoot()->getChildren();
        return std::find(children.begin(), children.end(), entity) != children.end();
    }
    // Where the physics has put the creatures' engine entities.
    static std::vector<std::pair<float, float>> creaturePlaces() {
        std::vector<std::pair<float, float>> places;
        for (const Quenvik* creature : level().creatures) {
            // Read from the engine entity rather than from the creature, so a physics module that
            // kept running during a pause would show up here.
            const zr_Vector3 at = creature->engineEntity->getProperty("position").getValue<zr_Vector3>();
            places.emplace_back(at.x, at.y);
        }
        return places;
    }
    // Press and release get a step each. The release matters: it lets the next call count as a new
    // press instead of a key still held.
    static void pressEscape() {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            zr_test::pushKey(type, SDLK_ESCAPE);
            vexl::updateInput();
            steps(1);
        }
    }

    // Declared before the application, which takes its per-user folder, so that folder is already
    // in place when the application starts.
    ScopedUserHome userHome{"ingame_menu_gl"};
    const fs::path& home = userHome.path;
    vexl::App app{"Zandrelo"};
    fs::path previous;
    std::unique_ptr<VEXLGame> work;
};

TEST_F(IngameMenuGl, TheHudPausesTheLevelUntilContinueAndComesBack) {
    // No controller under the test display: the keyboard's HUD and input method.
    zr_Entity* hud = level().hud;
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(fileOf(hud), "ingame_overlay_gamepad.rml");
    EXPECT_EQ(game().playerInput->inputMethod, 4);
    EXPECT_FALSE(menu().isVisible());

    int objectSteps = 0;
    level().entities.push_back(new StepCounter(objectSteps));
    steps(1);
    // Sets the baseline of one object step per game step. Without it, an unchanged count during
    // the pause would prove nothing.
    ASSERT_EQ(objectSteps, 1);

    click(hud, "menu-button");
    ASSERT_TRUE(menu().isVisible());
    EXPECT_EQ(level().hud, nullptr);
    zr_Entity* pause = menu().document;
    EXPECT_EQ(fileOf(pause), "ingame_pause.rml");
    zrui::ElementDocument* page = loaded(pause);
    ASSERT_NE(page, nullptr);
    for (const char* id : {"start", "restart", "exit"}) {
        EXPECT_NE(page->GetElementById(id), nullptr) << id;
    }

    // Paused: the level and every engine module but input and UI stand still;
    // the old HUD's deferred deletion waits for the entity manager.
    const int stepsAtPause = objectSteps;
    const auto places = creaturePlaces();
    // A running level would add 30 to the counter in this time.
    steps(30);
    EXPECT_TRUE(game().state->isPaused());
    EXPECT_EQ(objectSteps, stepsAtPause);
    EXPECT_EQ(creaturePlaces(), places);
    EXPECT_TRUE(underRoot(hud)) << "the entity manager ran while paused";

    // The UI still takes the click that resumes.
    click(pause, "start");
    EXPECT_FALSE(menu().isVisible());
    EXPECT_EQ(menu().document, nullptr);
    ASSERT_NE(level().hud, nullptr);
    EXPECT_EQ(fileOf(level().hud), "ingame_overlay_gamepad.rml");
    // Leaving the pause lets the entity manager run again, and it then carries out the waiting
    // deletions of the old HUD and the pause page.
    steps(2);
    EXPECT_FALSE(game().state->isPaused());
    EXPECT_GT(objectSteps, stepsAtPause);
    EXPECT_FALSE(underRoot(hud));
    EXPECT_FALSE(underRoot(pause));
    // Both HUDs use the same file and therefore the same document, so the late deletion of the old
    // entity could unload the page the new one shows.
    ASSERT_NE(loaded(level().hud), nullptr) << "the old HUD's deletion took the new one";
}

TEST_F(IngameMenuGl, TheEndCountdownBringsNoHudNoPauseAndRecordsTheRunOnce) {
    Statistics& statistics = *game().statistics;
    const std::int32_t points = statistics.points_collected;
    // A known score makes the recording visible: the statistics must grow by 30 once, and not by
    // 60 after the second request below.
    level().score = 30;
    // No creature left: the level ends. The pause key of the same step is read
    // before the end is found, so the pause menu opens as the countdown starts.
    level().deleteConstraints();
    level().deleteObjects();
    pressEscape();
    ASSERT_FALSE(level().endArmed) << "the countdown runs";
    ASSERT_TRUE(menu().isVisible());
    ASSERT_EQ(fileOf(menu().document), "ingame_pause.rml");

    click(menu().document, "start");
    EXPECT_FALSE(menu().isVisible());
    EXPECT_EQ(level().hud, nullptr) << "Continue brought the HUD back during the countdown";
    pressEscape();
    // The menu may hold no document here; fileOf then gives an empty name, which also passes.
    EXPECT_NE(fileOf(menu().document), "ingame_pause.rml") << "paused during the countdown";

    // The countdown follows the clock and not the number of steps, so the loop waits in real time.
    // The 20 s limit turns a level that does not end into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!menu().levelEnded && std::chrono::steady_clock::now() < deadline) {
        steps(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(menu().levelEnded);
    zr_Entity* screen = menu().document;
    ASSERT_EQ(fileOf(screen), "ingame_end.rml");
    EXPECT_EQ(statistics.points_collected, points + 30);

    // Neither the HUD's pause button nor the pause key reaches the screen, and
    // a second request for it records nothing.
    openPauseMenu(nullptr, nullptr);
    pressEscape();
    menu().showLevelEnd();
    steps(30);
    EXPECT_EQ(menu().document, screen);
    EXPECT_EQ(level().hud, nullptr);
    EXPECT_EQ(statistics.points_collected, points + 30);
}

TEST_F(IngameMenuGl, TheHudFollowsWhetherAControllerIsConnected) {
    {
        // The device exists just inside this block; leaving the block disconnects it before the
        // second half of the test.
        vexl_test::VirtualDevice pad(15, 6, 1);
        // The choice is made when the HUD is shown, so the test shows it again after each change
        // of device. With a controller it gets the "button" file and method 0, without one the
        // "gamepad" file and method 4.
        level().showHud();
        EXPECT_EQ(fileOf(level().hud), "ingame_overlay_button.rml");
        EXPECT_EQ(game().playerInput->inputMethod, 0);
        zr_Entity* withPad = level().hud;
        // The page has to be laid out by a step before its elements are looked up.
        steps(1);
        zrui::ElementDocument* document = loaded(withPad);
        ASSERT_NE(document, nullptr);
        EXPECT_NE(document->GetElementById("menu-button"), nullptr);
    }
    level().showHud();
    EXPECT_EQ(fileOf(level().hud), "ingame_overlay_gamepad.rml");
    EXPECT_EQ(game().playerInput->inputMethod, 4);
}

TEST_F(IngameMenuGl, ThePauseKeyOpensThePauseMenuOnceAndTheLevelEndScreenIsNotPaused) {
    pressEscape();
    ASSERT_TRUE(menu().isVisible());
    zr_Entity* pause = menu().document;
    EXPECT_EQ(fileOf(pause), "ingame_pause.rml");
    // The level no longer steps, so the key cannot open a second pause menu.
    pressEscape();
    EXPECT_EQ(menu().document, pause);

    // Behind the level-end screen the level objects keep stepping and are
    // deleted when they ask, and the engine runs on.
    int objectSteps = 0;
    auto* leaving = new StepCounter(objectSteps);
    level().entities.push_back(new StepCounter(objectSteps));
    level().entities.push_back(leaving);
    // Set before the step, so this object is deleted without stepping and the shared counter ends
    // at 1 instead of 2.
    leaving->removeFlag = true;
    // The pause menu is still visible here; this flag alone turns the visible menu from a pause
    // into a level-end screen.
    menu().levelEnded = true;
    steps(1);
    EXPECT_EQ(objectSteps, 1);
    // The object is deleted by now, so its address is compared and nothing behind it is read.
    EXPECT_EQ(std::count(level().entities.begin(), level().entities.end(), leaving), 0);
    EXPECT_FALSE(game().state->isPaused());
}

TEST_F(IngameMenuGl, TheArcadeQuitCombinationEndsTheRunWithNoPointsOnlyOnAnArcade) {
    // The second shoulder newly pressed while the first is held, for the step's test.
    const auto pressCombination = [] {
        // The state is written straight into the input arrays: held is 1 now, and newly pressed is
        // 1 now with 0 in the step before. It is written again for each press, directly before the
        // step that tests it.
        zr_Input& input = *zr_Input::instance;
        input.current[0][zr_ShoulderLUp] = 1.0;
        input.current[0][zr_ShoulderLDown] = 1.0;
        input.previous[0][zr_ShoulderLDown] = 0.0;
        steps(1);
    };
    const std::int32_t points = game().statistics->points_collected;
    // The score is the evidence: a run recorded as usual would add these 50 points to the
    // statistics.
    level().score = 50;
    pressCombination();
    // Without the arcade setting the same input has no effect, so the difference below comes from
    // the setting alone.
    EXPECT_FALSE(menu().isVisible()) << "not an arcade";

    game().arcadeEnabled = true;
    pressCombination();
    ASSERT_TRUE(menu().levelEnded);
    EXPECT_TRUE(menu().isVisible());
    EXPECT_EQ(fileOf(menu().document), "ingame_end.rml");
    EXPECT_EQ(level().score, 0);
    EXPECT_EQ(game().statistics->points_collected, points);

    zr_Entity* screen = menu().document;
    pressCombination();
    EXPECT_EQ(menu().document, screen) << "the screen is built once";
}

TEST_F(IngameMenuGl, RestartSavesTheStatisticsAndStartsTheSameMapAfreshWithItsHud) {
    MapData* record = game().currentMapData;
    ASSERT_NE(record, nullptr);
    const std::string statisticsFile = progression::userFilePath("persistence.xml");
    // Both files are removed first, so that finding one afterwards proves that the restart wrote
    // it.
    fs::remove(statisticsFile);
    fs::remove(record->progressFilePath());
    const std::int32_t started = game().statistics->levels_started;
    // Marks the old level: the restarted one must read 0.
    level().score = 77;

    menu().showPause();
    click(menu().document, "restart");
    // Checked before the level is used, since level() follows the current map without a null test.
    ASSERT_EQ(game().state->type, GameState::ingame);
    EXPECT_EQ(game().currentMapData, record);
    EXPECT_EQ(level().score, 0) << "a fresh level";
    EXPECT_EQ(level().path, "xml/" + record->path);
    EXPECT_FALSE(level().creatures.empty());
    EXPECT_FALSE(menu().isVisible());
    EXPECT_NE(level().hud, nullptr);
    // A restart counts as another start in the statistics, although the map is the same.
    EXPECT_EQ(game().statistics->levels_started, started + 1);
    EXPECT_TRUE(fs::exists(statisticsFile));
    EXPECT_TRUE(fs::exists(progression::userFilePath("achievements.xml")));
    EXPECT_FALSE(fs::exists(record->progressFilePath())) << "the map record is not saved";
    steps(2);
    EXPECT_NE(loaded(level().hud), nullptr);
}

TEST_F(IngameMenuGl, ExitSavesThePackAndShowsItsMapList) {
    Mappack* pack = game().currentMappack;
    const std::string packFile = progression::userFilePath(pack->path + "/mappack.xml");
    // Removed so that its return can come from the exit alone.
    fs::remove(packFile);

    menu().showPause();
    click(menu().document, "exit");
    ASSERT_EQ(game().state->type, GameState::menu);
    EXPECT_EQ(game().currentMappack, pack);
    // The main menu is looked up after the state check, as the exit has just created that state.
    MainMenu* main = game().currentMainMenu();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fileOf(main->document), "maps.rml");
    EXPECT_TRUE(fs::exists(packFile));
    steps(2);
    EXPECT_NE(loaded(main->document), nullptr);
    // The pause page belonged to the level that was left, and its document must not stay loaded
    // behind the map list.
    EXPECT_FALSE(zr_Rocket::instance->isDocumentLoaded(zr_StringHash("ingame_pause.rml").GetHash()));
}

TEST_F(IngameMenuGl, ExitToCreditsShowsTheCreditsPageOfANewMainMenu) {
    // Called without opening the pause menu, so the page has to be chosen by the call itself.
    exitToCredits();
    ASSERT_EQ(game().state->type, GameState::menu);
    MainMenu* main = game().currentMainMenu();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fileOf(main->document), "credits.rml");
    EXPECT_EQ(main->page, MainMenu::creditsPage);
}

TEST_F(IngameMenuGl, TheLevelFadeWithoutItsPictureSaysSoAndReturns) {
    const fs::path here = fs::current_path();
    // The picture is looked for relative to the current folder, and the per-user folder has none,
    // which forces the failure.
    fs::current_path(home);
    testing::internal::CaptureStderr();
    showLevelFade();
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before the checks, because the second call needs the data folder.
    fs::current_path(here);
    EXPECT_NE(said.find("intro/load_level"), std::string::npos) << said;
    showLevelFade(); // the shipped picture
}

} // namespace
