// The game's start as a player meets it, and what it does with files that are
// missing, damaged or hostile, or a per-user folder it cannot write to.

#include "e2e_support.h"
#include "image_files.h"
#include "test_clip.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <ostream>

namespace zr_e2e {
namespace {

TEST_F(ZandreloE2e, IntroSkippedMenuDrawnExitButtonEndsWithStatusZeroAndSavesTheConfiguration) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home);
    Picture shot;
    int width = 0;
    int height = 0;
    waitForIntro(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    waitForMainMenu(x.display, game, shot, width, height, true);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_GT(brightness(shot), 20.0) << "the menu is drawn, not black";

    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
    EXPECT_EQ(alarmingLines(game.errorText()), "") << "a normal start prints nothing alarming";
}

// The shipped style sheet of the menu.
std::string shippedMenuSheet() { return fileText(fs::path(PROJECT_DIR) / "data" / "ui" / "menu.rcss"); }

// A sanitized game whose leaks are reported when it ends (the test command turns
// leak checking off for the GL tests), with the system libraries' own leaks
// suppressed by name. Mesa unloads its software driver as the window goes, before
// the check at exit, which could then neither name the driver's memory nor see
// the driver's data still holding it: the driver is kept loaded.
Environment leaksReported() {
    Environment environment{{"ASAN_OPTIONS", "detect_leaks=1"},
                            {"LSAN_OPTIONS", "suppressions=" PROJECT_DIR "/tests/lsan.supp"}};
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"}) {
        if (const fs::path driver = fs::path(folder) / "swrast_dri.so"; fs::exists(driver)) {
            environment.emplace_back("LD_PRELOAD", driver.string());
            break;
        }
    }
    return environment;
}

// A start to its error: up to some 8 s of work in the sanitized build, and about
// 190 s on the clock there on two cores shared with a stress; the clock's limit is
// for a game that stops working altogether.
constexpr WorkLimit errorExitLimit{60s, 15min};

// A data file made damaged or missing, and the error the game ends with.
struct StartError {
    const char* name; // the case's name in the test list
    std::string file; // below the data folder
    // The file's contents, made in the test's scratch folder; none: the file is missing.
    std::function<std::optional<std::string>(const fs::path& scratch)> content;
    std::string error;
    // Whether the error comes only past the intro, which Escape skips.
    bool skipIntro;
    // Whether the error comes once the configuration is loaded, which the tear-down then saves.
    bool savesConfiguration;
};

void PrintTo(const StartError& error, std::ostream* out) { *out << error.name; }

std::function<std::optional<std::string>(const fs::path&)> holding(std::string text) {
    return [text = std::move(text)](const fs::path&) { return std::optional<std::string>(text); };
}

std::optional<std::string> missing(const fs::path&) { return std::nullopt; }

std::function<std::optional<std::string>(const fs::path&)> holdingClip(zrvideo::test::TestClip clip) {
    return [clip = std::move(clip)](const fs::path& scratch) {
        zrvideo::test::writeTestClip(scratch / "clip.ogg", clip);
        return std::optional<std::string>(fileText(scratch / "clip.ogg"));
    };
}

std::vector<StartError> startErrors() {
    // The shipped sheet cut before its last rule's closing brace: that rule is lost.
    const std::string sheet = shippedMenuSheet();
    const std::string unclosed = sheet.substr(0, sheet.rfind('}'));
    const std::string lastRuleLine = std::to_string(1 + std::count(sheet.begin(), sheet.begin() + static_cast<std::ptrdiff_t>(sheet.rfind('{')), '\n'));
    const std::string mainPageError = "Error: Couldn't load ui/main.rml";
    const std::string unreadableSheet = mainPageError + ": could not read style sheet 'ui/menu.rcss'";
    // Nine channels have no order to mix down by.
    zrvideo::test::TestClip nineChannels;
    nineChannels.frames = 0;
    nineChannels.channels = 9;
    nineChannels.seconds = 0.5;
    // Its silent sound's first page ends some 6 s in, after 350 pictures of a
    // page each, far more than the player queues before it starts (150): the
    // sound is refused while the intro plays, once its skip test has built the
    // game.
    zrvideo::test::TestClip lateSound = nineChannels;
    lateSound.frames = 600;
    lateSound.fps = 60;
    lateSound.pagePerPicture = true;
    lateSound.seconds = 10.0;
    lateSound.level = 0.0f;
    const auto refused = [](const std::string& file) { return "Error: Unsupported number of channels (" + file + ").\n"; };
    return {
        // Before the intro and the configuration: the window's icon, then the engine's resource list.
        {"DamagedWindowIcon", "icon_a_512.png", holding("not a picture"), "Error: Error reading signature bytes.\n",
         false, false},
        {"MissingResourceList", "resources.xml", missing, "resources.xml", false, false},
        {"ResourceListCutShort", "resources.xml", holding("<?xml version=\"1.0\"?>\n<Resourc"),
         "Error: Couldn't load resources.xml", false, false},
        {"ResourceListOfAnotherKind", "resources.xml",
         holding("<Assets><GFX fileName=\"menu/menu_sky.png\"/></Assets>"), "Error: Couldn't load resources.xml", false,
         false},
        // The game's work is made: its sound manager, then its menu and music.
        {"SoundEffectWithNineChannels", "sfx/bark_1.ogg", holdingClip(nineChannels), refused("sfx/bark_1.ogg"), true,
         true},
        {"MenuMusicWithNineChannels", "sfx/bgm/menu.ogg", holdingClip(nineChannels), refused("sfx/bgm/menu.ogg"), true,
         true},
        // Past the intro; the main page is the first to need the menu's files.
        {"EmptyMenuSheet", "ui/menu.rcss", holding(""), unreadableSheet, true, true},
        {"MissingMenuSheet", "ui/menu.rcss", missing, unreadableSheet, true, true},
        {"MenuSheetThatIsAPicture", "ui/menu.rcss", holding("\x89PNG\r\n\x1a\n garbage"),
         mainPageError + ": ui/menu.rcss:1: ", true, true},
        {"MenuSheetWithItsLastRuleUnclosed", "ui/menu.rcss", holding(unclosed),
         mainPageError + ": ui/menu.rcss:" + lastRuleLine + ": block not closed", true, true},
        {"MainPageCutShort", "ui/main.rml", holding("<rml>\n<head>\n  <title>Zandrelo</ti"), mainPageError, true,
         true},
        // The intro plays, and its first step makes the game, with its kinds.
        {"IntroClipWhoseSoundIsRefusedWhileItPlays", "intro/intro.ogv", holdingClip(lateSound),
         refused("intro/intro.ogv"), false, true},
        {"CreatureKindCutShort", "xml/quenviks/dandrik.xml", holding("<kind"),
         "Error: Konnte XML Datei nicht laden: quenviks/dandrik.xml\n", false, true},
    };
}

class ZandreloStartErrorE2e : public ZandreloE2e, public ::testing::WithParamInterface<StartError> {};

// An error while the game is made, or while the intro plays, ends the game with
// its message and status 0 through the same tear-down as any quit: nothing the
// game made is left behind, and once the configuration is loaded it is saved.
TEST_P(ZandreloStartErrorE2e, EndsItThroughItsTearDown) {
    const StartError& c = GetParam();
    const fs::path home = scratch / "home";
    const auto started = Clock::now();
    GameProcess game(gameFolderWith(scratch, {{c.file, c.content(scratch)}}), home, {}, leaksReported());
    const Deadline end(game, errorExitLimit);
    while (!end.passed() && game.running()) {
        if (c.skipIntro) {
            xdotool("key Escape");
        }
        std::this_thread::sleep_for(200ms);
    }
    const std::string said = game.errorText();
    EXPECT_EQ(game.waitFor(0ms), 0) << said;
    std::cout << c.file << ": ended after " << game.processorTime().count() << " ms of work, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()
              << " ms on the clock" << std::endl;
    EXPECT_NE(said.find(c.error), std::string::npos) << said;
    EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos) << said;
    if (c.savesConfiguration) {
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(AnErrorWhileTheGameStarts, ZandreloStartErrorE2e, ::testing::ValuesIn(startErrors()),
                         [](const ::testing::TestParamInfo<StartError>& info) { return info.param.name; });

TEST_F(ZandreloE2e, PerUserFilesNestedTooDeepAreReadAsDefaultsAndTheGameRunsAndExitsWithStatusZero) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    std::string nest;
    nest.reserve(700'000);
    for (int i = 0; i < 100'000; ++i) {
        nest += "<a>";
    }
    for (int i = 0; i < 100'000; ++i) {
        nest += "</a>";
    }
    std::vector<fs::path> files;
    for (const char* name : {"config.xml", "persistence.xml", "trophies.xml", "achievements.xml", "eggs.xml"}) {
        files.push_back(persistence / name);
    }
    // Every map's and pack's progress file.
    const fs::path maps = fs::path(PROJECT_DIR) / "data" / "xml" / "maps";
    for (const auto& entry : fs::recursive_directory_iterator(maps)) {
        if (entry.path().extension() == ".xml") {
            files.push_back(persistence / "maps" / fs::relative(entry.path(), maps));
        }
    }
    for (const fs::path& file : files) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << nest;
    }

    GameProcess game(PROJECT_DIR, home);
    int width = 0;
    int height = 0;
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string said = game.errorText();
    for (const char* name : {"persistence.xml", "trophies.xml", "achievements.xml"}) {
        EXPECT_NE(said.find(std::string(name) + "' nests its elements deeper"), std::string::npos) << name << said;
    }
}

TEST_F(ZandreloMenuE2e, ADamagedCreatureAtlasEndsTheGameAtTheFirstLevelNamingTheAtlas) {
    const std::string atlas = fileText(fs::path(PROJECT_DIR) / "data" / "atlas" / "creatures.xml");
    GameProcess game(gameFolderWith(scratch, {{"atlas/creatures.xml", atlas.substr(0, atlas.size() / 2)}}),
                     scratch / "home");
    if (!reachMainMenu(x.display, game, width, height)) { // the menu needs no creature picture
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string error = game.errorText();
    EXPECT_NE(error.find("Error: Couldn't load gfx resource "), std::string::npos) << error;
    EXPECT_NE(error.find("(unreadable texture atlas: atlas/creatures.xml)"), std::string::npos) << error;
}

// An intro clip that is an endless stream of anything but Ogg pages: the game
// ends on its own naming the clip, and a SIGTERM meanwhile ends it at once.
TEST_F(ZandreloE2e, AnEndlessIntroClipEndsTheGameNamingTheClipAndASigtermEndsItPromptly) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path folder = gameFolderWith(scratch, {{"intro/intro.ogv", ""}});
    fs::remove(folder / "data" / "intro" / "intro.ogv");
    fs::create_symlink("/dev/zero", folder / "data" / "intro" / "intro.ogv");
    {
        GameProcess game(folder, scratch / "home");
        EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
        EXPECT_NE(game.errorText().find("Error: Failed to start decoding intro/intro.ogv!"), std::string::npos)
            << game.errorText();
    }
    GameProcess game(folder, scratch / "home");
    ASSERT_TRUE(waitForWindowWithIcon(x.display, game)) << game.errorText();
    expectSigtermEndsTheGamePromptly(game, "with an endless intro clip");
}

// Whether the process has the file open.
bool holdsOpen(pid_t process, const fs::path& file) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(file, error);
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error) == wanted) {
            return true;
        }
    }
    return false;
}

// An intro clip that is a named pipe which never delivers, held open by a
// writer that never writes or with no writer at all: the intro waits for its
// first picture, a SIGTERM meanwhile ends the game at once, and a window close
// ends the intro at once, the main menu following as after any intro.
TEST_F(ZandreloE2e, AnIntroClipThatIsAPipeWhichNeverDeliversGivesWayToASigtermOrAWindowClosePromptly) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path folder = gameFolderWith(scratch, {{"intro/intro.ogv", ""}});
    const fs::path clip = folder / "data" / "intro" / "intro.ogv";
    fs::remove(clip);
    ASSERT_EQ(mkfifo(clip.c_str(), 0600), 0);
    struct Case {
        std::string state;
        bool writer;
        bool closeWindow;
    } cases[] = {
        {"with an intro pipe held open and silent", true, false},
        {"with an intro pipe with no writer", false, false},
        {"on the main menu after a window close ended the silent intro pipe", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Read and write end at once: open before the game, which never sees it write.
        struct Held {
            int fd;
            ~Held() {
                if (fd >= 0) {
                    close(fd);
                }
            }
        } held{c.writer ? open(clip.c_str(), O_RDWR | O_CLOEXEC) : -1};
        ASSERT_EQ(held.fd >= 0, c.writer);

        GameProcess game(folder, scratch / "home");
        ASSERT_TRUE(waitForWindowWithIcon(x.display, game)) << game.errorText();
        // Once the clip is open the intro waits for its first picture.
        ASSERT_TRUE(waitUntil(game, eventLimit, [&game, &clip] { return holdsOpen(game.id(), clip); })) << game.errorText();
        if (c.closeWindow) {
            const auto closed = Clock::now();
            closeGameWindow(x.display);
            ASSERT_TRUE(waitUntil(game, eventLimit, [&game, &clip] { return !holdsOpen(game.id(), clip); }))
                << game.errorText();
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
            std::cout << "Window close with a silent intro pipe: the clip closed after " << took.count() << " ms\n";
            Picture shot;
            int width = 0;
            int height = 0;
            waitForMainMenu(x.display, game, shot, width, height, false);
            if (HasFatalFailure()) {
                return;
            }
        }
        expectSigtermEndsTheGamePromptly(game, c.state);
    }
}

// Every file below a folder with its contents. Folders are left out: a save
// that fails on a full disk may still have made the folder of its file.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? fileText(entry.path()) : "<other>";
        }
    }
    return files;
}

// The names that differ between two listings of filesBelow, one a line.
std::string listingChanges(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
    std::string changes;
    for (const auto& [name, text] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            changes += "gone: " + name + "\n";
        } else if (now->second != text) {
            changes += "changed: " + name + "\n";
        }
    }
    for (const auto& [name, text] : after) {
        if (!before.count(name)) {
            changes += "new: " + name + "\n";
        }
    }
    return changes;
}

// A small file system of its own at a folder for as long as it lives.
class ScratchMount {
public:
    explicit ScratchMount(const fs::path& folder) : path(folder) {
        fs::create_directories(path);
        mounted = ::mount("zandrelo_e2e", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~ScratchMount() {
        if (mounted) {
            ::umount2(path.c_str(), MNT_DETACH);
        }
    }
    void readOnly() { ASSERT_EQ(::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0); }
    // Fills the file system up to the last byte.
    void fill() {
        std::FILE* filler = std::fopen((path / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fputc('f', filler) != EOF) {
        }
        std::fclose(filler);
    }
    const fs::path path;
    bool mounted = false;
};

// A per-user folder the game cannot write to: it starts, the first map is won,
// the game ends with status 0, the player is told once, and nothing saved
// before has changed.
TEST_F(ZandreloMenuE2e, AReadOnlyOrFullPerUserFolderKeepsTheGameRunningAndTheOldFilesAsTheyWere) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        ScriptPlayer script(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / "LP1" / "0001.txt");
        ASSERT_FALSE(script.empty()) << "the first map's input script";
        const fs::path home = scratch / (full ? "full" : "read_only");
        ScratchMount mount(home);
        if (!mount.mounted) {
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        writeOldProgress(home / "Zandrelo" / "xml" / "persistence");
        if (full) {
            mount.fill();
        } else {
            mount.readOnly();
        }
        if (HasFatalFailure()) {
            return;
        }
        const auto before = filesBelow(home);
        ScreenRecord screens(x.display, scratch / "screens", full ? "full_folder" : "read_only_folder");
        GameProcess game(PROJECT_DIR, home, scratch / "output.txt", script.environment());
        reachMapList(game);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
        const bool won = playScript(x.display, game, script, 180s, [&] {
            return buttonLook(x.display, width, height, nextButton) != Look::none;
        });
        xdotool("keyup d keyup a");
        screens.take(won ? "level_end" : "not_won");
        ASSERT_TRUE(won) << "the first map was not won\n" << script.log() << game.errorText();

        game.signal(SIGTERM);
        EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
        const std::string output = game.errorText();
        EXPECT_EQ(timesSaid(game, "The game goes on and tries again"), 1) << output;
        EXPECT_NE(output.find("Couldn't save to "), std::string::npos) << output;
        EXPECT_EQ(listingChanges(before, filesBelow(home)), "") << "what was saved before has changed";
    }
}

// A map file that does not parse is refused: the player is told, naming it,
// and is back at the map list; the map's older record is not touched.
TEST_F(ZandreloMenuE2e, ADamagedMapIsRefusedNamingItAndThePlayerIsBackAtTheMapList) {
    const fs::path home = scratch / "home";
    const fs::path record = home / "Zandrelo" / "xml" / "persistence" / "maps" / "LP1" / "0001.xml";
    fs::create_directories(record.parent_path());
    const std::string older = "<?xml version=\"1.0\"?>\n<Map completed=\"1\" leader_saved=\"1\" visible=\"1\" "
                              "unlocked=\"1\" name=\"First Steps\" version=\"3\" />\n";
    std::ofstream(record, std::ios::binary) << older;
    ScreenRecord screens(x.display, scratch / "screens", "damaged_map");
    // The dialog allowed: its box stands over the map list, clear of its buttons.
    GameProcess game(gameFolderWithARefusedMap(scratch), home, {}, dialogAllowed);
    reachMapList(game);
    if (HasFatalFailure()) {
        return;
    }
    screens.take("map_list");
    ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return timesSaid(game, refusedMapTold) != 0; }))
        << game.errorText();
    ASSERT_TRUE(buttonShown(x.display, game, width, height, listBackButton, eventLimit)) << "not back at the map list";
    EXPECT_TRUE(waitUntil(game, eventLimit, [&] { return messageBoxOf(game) != 0; })) << "no message box";
    std::this_thread::sleep_for(2s); // a level started after all would show its HUD by now
    screens.take("map_list_with_message");
    EXPECT_EQ(buttonLook(x.display, width, height, hudPauseButton), Look::none) << "a level runs";
    EXPECT_NE(buttonLook(x.display, width, height, listBackButton), Look::none) << "not at the map list";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    EXPECT_EQ(fileText(record), older) << "the older record is kept byte for byte";
}

// One brace too many after the menu sheet's last rule loses no rule: the menu
// is drawn as shipped, the brace named on standard error.
TEST_F(ZandreloMenuE2e, AStrayBraceAfterTheMenuSheetsLastRuleIsAWarningAndTheMenuIsShown) {
    const std::string sheet = shippedMenuSheet();
    const std::string braceLine = std::to_string(1 + std::count(sheet.begin(), sheet.end(), '\n'));
    ScreenRecord screens(x.display, scratch / "screens", "stray_brace");
    GameProcess game(gameFolderWith(scratch, {{"ui/menu.rcss", sheet + "}\n"}}), scratch / "home");
    const bool menuShown = reachMainMenu(x.display, game, width, height); // the picture of the shipped menu
    screens.take("main_menu");
    if (!menuShown) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string output = game.errorText();
    EXPECT_NE(output.find("[zrui warning] ui/menu.rcss:" + braceLine + ": unexpected '}' skipped"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("Couldn't load"), std::string::npos) << output;
}

// A UI font of 928 bytes whose one strike holds a PNG claiming 20000 x 20000 pixels
// (tests/fixtures/fonts), and a window icon whose 16 x 16 picture goes on with 16 MB of
// compressed zeros (16 GB once inflated, some forty seconds of work were it inflated): the
// game makes its window with the icon after no more work than a plain start (about a second,
// sanitized), reaches the main menu, whose text is not drawn, says so once naming the font,
// and ends by the Exit button.
TEST_F(ZandreloMenuE2e, AHugeGlyphFontAndAPaddedIconStillLeadPromptlyToTheMainMenu) {
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const std::string fontBytes = fileText(fs::path(PROJECT_DIR) / "tests" / "fixtures" / "fonts" / "bitmap_20000.ttf");
    ASSERT_FALSE(fontBytes.empty());
    std::vector<unsigned char> picture(16 * 16 * 4, 255);
    const std::vector<unsigned char> icon = testimages::pngWithTrailingData(16, 16, picture, false, 16 << 20);
    GameProcess game(gameFolderWith(scratch, {{"font/Catamaran-Regular.ttf", fontBytes},
                                              {"icon_a_512.png", std::string(icon.begin(), icon.end())}}),
                     scratch / "home");
    ASSERT_TRUE(waitForWindowWithIcon(x.display, game)) << game.errorText();
    const auto work = game.processorTime();
    EXPECT_LT(work, 10s) << "processor time when the window got its icon";
    std::cout << "work until the icon: " << work.count() << " ms" << std::endl;

    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string output = game.errorText();
    EXPECT_EQ(alarmingLines(output), "") << output;
    EXPECT_EQ(timesSaid(game, "font face 'font/Catamaran-Regular.ttf': glyphs larger than"), 1) << output;
}

} // namespace
} // namespace zr_e2e
