/*
 * Drives the main menu in a real window with the shipped data: clicks on page elements, direct
 * page calls, the start rules, the sound switches and one drawn frame. The fixture puts a new
 * MenuState into the game, and the tests read the outcome from the menu's document entity, its
 * page number and the documents loaded in zr_Rocket. Game updates run between an action on the
 * menu and the check of its page. Statistics, packs and the sound manager belong to the tests and
 * are lent to the game as raw pointers.
 */
#include "menu/main_menu.h"

#include "config/config.h"

#include "game/game.h"
#include "game/menu_state.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "pixel_readback.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "progression/user_file.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_property/zr_string_hash.h"
#include "scoped_user_home.h"
#include "ui_click.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <vexl/app.h>
#include <vexl/drawing_state.h>
#include <vexl/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// The game in the shipped data folder on a 1280 x 720 window, its menu state
// current, with a per-user folder of its own.
class MainMenuGl : public ::testing::Test {
protected:
    MainMenuGl() {
        vexl::showWindow("menu", 1280, 720, false, {16, 9}, {16, 9});
        vexl::setScaleFactor(1.0);
        previous = std::filesystem::current_path();
        // Relative paths resolve in the data folder from here on, so this comes before the modules
        // start. The destructor goes back to the remembered directory.
        std::filesystem::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
        Game::instance().setState(new MenuState);
        steps(2);
    }
    ~MainMenuGl() override {
        // The destructor body runs before the members are destroyed, so the game lets go of the
        // borrowed statistics while they still exist. The pack and map pointers go first as well,
        // before the instance itself is torn down.
        game().statistics = nullptr;
        game().currentMappack = nullptr;
        game().currentMapData = nullptr;
        Game::destroyInstance();
        zr_Game::shutdownModules();
        std::filesystem::current_path(previous);
        vexl::destroyWindow();
    }

    static Game& game() { return Game::instance(); }
    static MainMenu& menu() { return *game().currentMainMenu(); }

    static void steps(int count) {
        for (int i = 0; i < count; ++i) {
            game().update();
        }
    }
    // The file of the page shown, or "" when none.
    static std::string shownFile() {
        zr_Entity* document = menu().document;
        return document ? document->getProperty("zr_rocket.file").getValue<std::string>() : std::string();
    }
    static zrui::ElementDocument* loaded(const std::string& file) {
        // Documents are looked up by the hash of their file name. Asking isDocumentLoaded first
        // turns a page that is not there into null, which the tests use to prove that an old page
        // was unloaded.
        const std::uint32_t id = zr_StringHash(file).GetHash();
        return zr_Rocket::instance->isDocumentLoaded(id) ? zr_Rocket::instance->getDocument(id) : nullptr;
    }
    // A mouse click in the middle of the element of the shown page, then a step.
    static void click(const std::string& id) {
        zrui::ElementDocument* document = loaded(shownFile());
        // A failed ASSERT returns from this helper alone, without the step, and the calling test
        // carries on. Tests that depend on the page therefore check it again themselves.
        ASSERT_NE(document, nullptr) << shownFile();
        zrui::Element* element = document->GetElementById(id);
        ASSERT_NE(element, nullptr) << id << " in " << shownFile();
        clickElement(*element);
        steps(1);
    }

    // The shipped pack list with the player's progress in the per-user folder.
    Statistics& useStatistics() {
        statistics = std::make_unique<Statistics>();
        // The fixture keeps ownership; the game's pointer stays valid until the destructor clears
        // it.
        game().statistics = statistics.get();
        return *statistics;
    }
    // Back to a freshly built main page (a page never replaces itself).
    static void rebuildMainPage() {
        click("options");
        click("back");
    }

    // Before the application, which takes its per-user folder.
    ScopedUserHome userHome{"main_menu_gl"};
    vexl::App app{"Zandrelo"};
    std::filesystem::path previous;
    std::unique_ptr<Statistics> statistics;
};

TEST_F(MainMenuGl, ClicksThroughOptionsAndCreditsBackToAMainPageWhoseExitQuits) {
    ASSERT_EQ(shownFile(), "main.rml");
    EXPECT_EQ(menu().page, MainMenu::mainPage);

    const struct {
        const char* button;
        const char* file;
        std::int32_t page;
    } route[] = {
        {"options", "options.rml", MainMenu::mainPage}, // the options page keeps the number
        {"back", "main.rml", MainMenu::mainPage},
        {"credits", "credits.rml", MainMenu::creditsPage},
        {"back", "main.rml", MainMenu::mainPage},
    };
    std::string previousFile = "main.rml";
    for (const auto& hop : route) {
        click(hop.button);
        EXPECT_EQ(shownFile(), hop.file) << hop.button;
        EXPECT_EQ(menu().page, hop.page) << hop.button;
        EXPECT_NE(loaded(hop.file), nullptr) << hop.file;
        // Each hop must also unload the page it came from: after the click on options, main.rml
        // has to be gone.
        EXPECT_EQ(loaded(previousFile), nullptr) << previousFile << " left loaded";
        previousFile = hop.file;
    }

    // Checked before the click, so that the quit below can be put down to the exit button.
    EXPECT_FALSE(game().shouldQuit());
    click("exit");
    EXPECT_TRUE(game().quit) << "exit quits after a visit to the credits";
    EXPECT_TRUE(game().shouldQuit());
}

TEST_F(MainMenuGl, StartingWithoutAMapToStartStaysOnTheMainPage) {
    // No statistics: no pack at all.
    click("start");
    EXPECT_EQ(shownFile(), "main.rml");
    EXPECT_NE(loaded("main.rml"), nullptr);

    // A current pack without maps, and an index past a real pack's maps.
    Mappack empty;
    empty.path = "maps/nothing/";
    Mappack first;
    first.path = "maps/LP1/";
    // The pack in maps/LP1/ has six maps, numbered 0 to 5, so index 6 is the first one past the
    // end.
    for (const auto& [pack, index] : {std::pair{&empty, 0}, std::pair{&first, 6}}) {
        game().currentMappack = pack;
        // With the page deleted and the pointer null, shownFile() would give an empty string.
        // Finding main.rml afterwards therefore means that a new page was built.
        menu().document->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        menu().document = nullptr; // as the start paths leave it
        steps(1);
        menu().startPackMap(index);
        steps(1);
        EXPECT_EQ(shownFile(), "main.rml") << pack->path << " " << index;
        EXPECT_NE(loaded("main.rml"), nullptr) << pack->path << " " << index;
        EXPECT_EQ(game().currentMainMenu(), &menu());
    }
    game().currentMappack = nullptr;
}

TEST_F(MainMenuGl, TheStartButtonReadsContinueOnceStatisticsWereSavedBefore) {
    Statistics& saved = useStatistics();
    for (const auto& [firstStart, text] : {std::pair{true, "Start"}, std::pair{false, "Continue"}}) {
        // The flag is set before the page is rebuilt, because the text is read from the new page.
        // The page made by the constructor dates from before there were any statistics.
        saved.first_start = firstStart;
        rebuildMainPage();
        ASSERT_EQ(shownFile(), "main.rml");
        EXPECT_EQ(loaded("main.rml")->GetElementById("start")->GetInnerRML(), text);
    }
}

TEST_F(MainMenuGl, StartOpensTheFirstUnfinishedMapOfTheFirstUnfinishedPack) {
    Statistics& progress = useStatistics();
    ASSERT_FALSE(progress.mappacks.packs.empty());
    Mappack* pack = progress.mappacks.packs.front();
    std::vector<MapData*>& maps = pack->loadMaps(false, false);
    // Two maps get marked as finished and the third is the expected one, so fewer than three would
    // make the indexing below invalid.
    ASSERT_GE(maps.size(), 3u);
    // loadMaps returns a reference to the pack's own list, so these flags are what the start click
    // sees. With maps 0 and 1 completed, the first unfinished one is maps[2].
    maps[0]->completed = true;
    maps[1]->completed = true;

    click("start");
    // From here on menu() and shownFile() must not be used, as both dereference the current menu,
    // which is now null.
    EXPECT_EQ(game().currentMainMenu(), nullptr) << "the menu state is gone";
    ASSERT_NE(game().currentMap(), nullptr);
    EXPECT_EQ(game().currentMap()->path, "xml/" + maps[2]->path);
    EXPECT_FALSE(game().currentMap()->leaders().empty()) << "the map file was read";
    EXPECT_EQ(game().currentMappack, pack);
    EXPECT_EQ(game().currentMapData, maps[2]);
}

TEST_F(MainMenuGl, StartWithEveryMapFinishedOpensThePackList) {
    Statistics& progress = useStatistics();
    for (Mappack* pack : progress.mappacks.packs) {
        // Both levels are marked: with every pack completed the start rule falls back to the first
        // pack, and with its maps completed too it finds no map there. That is why the list opens
        // with the first pack as the current one.
        pack->completed = true;
        for (MapData* map : pack->loadMaps(false, false)) {
            map->completed = true;
        }
    }
    click("start");
    EXPECT_EQ(shownFile(), "mappacks.rml");
    EXPECT_EQ(loaded("main.rml"), nullptr);
    EXPECT_EQ(game().currentMappack, progress.mappacks.packs.front());
}

TEST_F(MainMenuGl, PageNumbersAndTheOpenFormsShowTheirPages) {
    useStatistics();
    // The order of the rows matters. openOptions and openPackList leave the page number alone, so
    // they are expected to show the 3 and the 1 set by the row before them. Rows that share
    // mappacks.rml are kept apart by another page, since a page does not replace itself.
    const struct {
        const char* what;
        std::function<void()> open;
        const char* file;
        std::int32_t page;
    } route[] = {
        {"page 2", [] { menu().showPage(2); }, "mappacks.rml", 2},
        {"openMainPage", [] { MainMenu::openMainPage(&menu()); }, "main.rml", MainMenu::mainPage},
        {"page 3", [] { menu().showPage(3); }, "mappacks.rml", 3},
        {"openOptions", [] { MainMenu::openOptions(&menu()); }, "options.rml", 3}, // the number stays
        {"onPackListPage", [] { MainMenu::onPackListPage(nullptr, nullptr); }, "mappacks.rml", 2},
        {"page 1", [] { menu().showPage(1); }, "options.rml", 1},
        {"openPackList", [] { MainMenu::openPackList(&menu()); }, "mappacks.rml", 1},
    };
    for (const auto& hop : route) {
        hop.open();
        steps(1);
        EXPECT_EQ(shownFile(), hop.file) << hop.what;
        EXPECT_NE(loaded(hop.file), nullptr) << hop.what;
        EXPECT_EQ(menu().page, hop.page) << hop.what;
    }
}

TEST_F(MainMenuGl, ReturnToMainMenuMakesANewMenuOnItsMainPage) {
    // Moves the old menu off its main page first; if that menu were merely kept, the number would
    // still be creditsPage.
    menu().showCredits();
    steps(1);
    ASSERT_EQ(menu().page, MainMenu::creditsPage);
    returnToMainMenu();
    steps(1);
    ASSERT_NE(game().currentMainMenu(), nullptr);
    EXPECT_EQ(menu().page, MainMenu::mainPage) << "a new menu";
    EXPECT_EQ(shownFile(), "main.rml");
    EXPECT_NE(loaded("main.rml"), nullptr);
}

TEST_F(MainMenuGl, TheSoundTogglesFlipTheirSwitchAndSaveTheConfiguration) {
    Soundmanager sounds;
    sounds.init();
    // The sound manager is a local object, so the pointer is reset at the end of the test, before
    // the object goes out of scope.
    game().soundmanager = &sounds;
    Config& config = *game().config;
    const std::string file = progression::userFilePath("config.xml");
    // The saved switch, as the file on disk has it.
    const auto saved = [&file](const char* name) {
        std::string text;
        progression::readWholeFile(file, text);
        const std::size_t at = text.find(std::string(name) + "=\"");
        // Skips the name, the equals sign and the opening quote, then takes one character. For
        // bgm_muted="1" that is 9 + 2 = 11 characters past the start of the name, which gives "1".
        return at == std::string::npos ? std::string("(none)") : text.substr(at + std::strlen(name) + 2, 1);
    };
    // The starting values are remembered rather than assumed, so the test holds whichever way the
    // switches stand.
    const bool music = config.bgm_muted;
    const bool effects = config.sfx_muted;

    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // Without an old file, whatever is read back must have been written by the toggle. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(file);
    toggleMusicAndSave();
    EXPECT_EQ(config.bgm_muted, !music);
    EXPECT_EQ(config.sfx_muted, effects);
    EXPECT_EQ(saved("bgm_muted"), music ? "0" : "1");

    toggleEffectsAndSave();
    EXPECT_EQ(config.sfx_muted, !effects);
    EXPECT_EQ(saved("sfx_muted"), effects ? "0" : "1");
    // The second save writes the music switch too, and must keep its flipped value rather than
    // bring back the old one.
    EXPECT_EQ(saved("bgm_muted"), music ? "0" : "1");
    game().soundmanager = nullptr;
}

TEST_F(MainMenuGl, DrawsTheSkyAboveAndTheHillsBelowTheButtons) {
    // The skeleton arrives through the load queue, then its pictures.
    zr_Entity* background = menu().background;
    // The wait ends when the skeleton is set and the queue is empty. The limit of 600 steps makes
    // a skeleton that never arrives fail the assertion below instead of hanging the test.
    for (int i = 0; i < 600 && (!background->getProperty("spine_skeleton").getValue<void*>() ||
                                zr_Resource::instance->getQueueSize() != 0); ++i) {
        steps(1);
    }
    ASSERT_NE(background->getProperty("spine_skeleton").getValue<void*>(), nullptr) << "the skeleton never arrived";
    ASSERT_EQ(zr_Resource::instance->getQueueSize(), 0);
    steps(1);
    vexl::resetMatrixState();
    game().draw();

    // On the 1280 x 720 window this point is in the middle near the top, and the grass point is
    // near the bottom left. Colour channels are compared with each other instead of with exact
    // colours, so small changes in shading do not matter.
    const Rgb sky = pixel(640, 20);
    EXPECT_GT(sky.b, 200) << sky;
    EXPECT_GT(sky.b, sky.r) << sky;
    const Rgb grass = pixel(100, 700);
    EXPECT_GT(grass.g, grass.r) << grass;
    EXPECT_GT(grass.g, grass.b) << grass;
}

} // namespace
