// Playing the game as a player does, on the display's keyboard and pointer:
// the menus, levels won by recorded input, keys, sounds and what is drawn.

#include "e2e_support.h"
#include "support/keyboard_runs.h"
#include "support/played_sound.h"
#include "test_clip.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace zr_e2e {
namespace {

TEST_F(ZandreloE2e, WholeRoadFromTheMainMenuThroughAWonLevelToTheNextAndBackOutSavesTheProgress) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    // The first pack's first two maps, as the built-in map list orders them.
    const fs::path firstRecord = persistence / "maps" / "LP1" / "0001.xml";
    const fs::path secondRecord = persistence / "maps" / "LP1" / "008_Level20.xml";
    ScriptPlayer script(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / "LP1" / "0001.txt");
    ASSERT_FALSE(script.empty()) << "the first map's input script";
    ScreenRecord screens(x.display, scratch / "screens", "whole_road");
    GameProcess game(PROJECT_DIR, home, {}, script.environment());
    int width = 0;
    int height = 0;
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    screens.take("main_menu");

    ASSERT_TRUE(hop(x.display, game, width, height, mapsButton)) << "no pack list";
    screens.take("pack_list");
    ASSERT_TRUE(hop(x.display, game, width, height, firstListEntry)) << "no map list";
    screens.take("map_list");
    // The script plays from the level's start (the game waits at its steps)
    // until the level-end screen has saved the first map's record as completed.
    ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
    const bool completed = playScript(x.display, game, script, 180s, [&] {
        return fileText(firstRecord).find("completed=\"1\"") != std::string::npos;
    });
    xdotool("keyup d keyup a");
    screens.take(completed ? "level_end" : "first_map_not_won");
    ASSERT_TRUE(completed) << "the first map was not won\n" << script.log() << game.errorText();

    // "Next" starts the second map; pause and "Exit" leave it for the map list,
    // which saves the pack's progress.
    ASSERT_TRUE(buttonShown(x.display, game, width, height, nextButton, eventLimit)) << "no level-end screen";
    screens.take("level_end_screen");
    ASSERT_TRUE(clickButton(x.display, game, width, height, nextButton)) << "no next button";
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no second map\n" << game.errorText();
    screens.take("second_map");
    EXPECT_FALSE(fs::exists(persistence / "maps" / "LP1" / "mappack.xml"));
    // Escape held until the pause menu is drawn, so the level's step has seen it.
    xdotool("keydown Escape");
    const bool paused = buttonShown(x.display, game, width, height, pauseExitButton, eventLimit);
    xdotool("keyup Escape");
    screens.take("pause_menu");
    ASSERT_TRUE(paused) << "no pause menu\n" << game.errorText();
    ASSERT_TRUE(clickButton(x.display, game, width, height, pauseExitButton)) << "no exit in the pause menu";
    const bool packSaved = waitUntil(game, eventLimit, [&] { return fs::exists(persistence / "maps" / "LP1" / "mappack.xml"); });
    EXPECT_TRUE(packSaved) << "no way from the second map's pause menu to the map list\n" << game.errorText();
    ASSERT_TRUE(buttonShown(x.display, game, width, height, listBackButton, eventLimit)) << "no map list";
    screens.take("map_list_again");

    // Back to the pack list, back to the main page, "Exit".
    ASSERT_TRUE(hop(x.display, game, width, height, listBackButton)) << "no pack list";
    ASSERT_TRUE(hop(x.display, game, width, height, listBackButton)) << "no main page";
    screens.take("main_menu_again");
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();

    const std::string first = fileText(firstRecord);
    EXPECT_NE(first.find("completed=\"1\""), std::string::npos) << first;
    EXPECT_NE(first.find("leader_saved=\"1\""), std::string::npos) << first;
    const std::string second = fileText(secondRecord);
    EXPECT_NE(second.find("unlocked=\"1\""), std::string::npos) << second;
    EXPECT_NE(second.find("completed=\"0\""), std::string::npos) << second;
    const std::string statistics = fileText(persistence / "persistence.xml");
    EXPECT_NE(statistics.find("levels_started"), std::string::npos) << statistics;
    EXPECT_EQ(statistics.find("levels_started=\"0\""), std::string::npos) << statistics;
}

// "Start" is taken by a quick click (press and release with no delay) or by the
// keyboard alone: Tab lights it as the pointer's hover does, Return presses it.
// The loading picture shown while the menu's pictures loaded had the keys
// before; the menu has them back. In the level, a tap of Escape pauses it.
TEST_F(ZandreloMenuE2e, AQuickClickOrTabAndReturnStartTheLevelAndATapOfEscapePausesIt) {
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "Tab and Return" : "quick click");
        ScreenRecord screens(x.display, scratch / "screens", keyboard ? "keyboard_input" : "quick_input");
        GameProcess game(PROJECT_DIR, scratch / "home");
        if (!reachMainMenu(x.display, game, width, height)) {
            return;
        }
        ASSERT_TRUE(buttonShown(x.display, game, width, height, startButton, eventLimit)) << "no start button";
        if (keyboard) {
            movePointer(onWindow(width, height, 1100, 650)); // clear of every button
            ASSERT_TRUE(waitUntil(game, eventLimit, [&] {
                return buttonLook(x.display, width, height, startButton) == Look::plain;
            }));
            xdotool("key Tab");
            const bool lit = waitUntil(game, eventLimit, [&] {
                return buttonLook(x.display, width, height, startButton) == Look::hovered;
            });
            screens.take("start_focused");
            ASSERT_TRUE(lit) << "Tab did not move the focus to Start\n" << game.errorText();
            xdotool("key Return");
        } else {
            movePointer(onWindow(width, height, startButton.x, startButton.y));
            std::this_thread::sleep_for(200ms); // the pointer has arrived before the click
            xdotool("click 1");
        }
        const bool started = buttonShown(x.display, game, width, height, hudPauseButton, eventLimit);
        screens.take(started ? "level" : "no_level");
        ASSERT_TRUE(started) << "the level did not start\n" << game.errorText();

        xdotool("key Escape");
        const bool paused = buttonShown(x.display, game, width, height, pauseExitButton, eventLimit);
        screens.take(paused ? "pause_menu" : "no_pause_menu");
        EXPECT_TRUE(paused) << "the tap of Escape was lost\n" << game.errorText();
    }
}

// Escape tapped again and again while a level starts, as a player does to skip
// the loading or to pause at once: the game ends up in the level or its pause
// menu, never on the loading picture for good. Continue goes on with the level,
// and a later Escape pauses it again in sight.
TEST_F(ZandreloMenuE2e, EscapeTappedThroughALevelsStartEndsInTheLevelOrItsPauseMenu) {
    constexpr Button pauseContinueButton{640, 274};
    ScreenRecord screens(x.display, scratch / "screens", "escape_through_the_start");
    const fs::path home = scratch / "home";
    // The software GL on one thread draws as a small machine does: the start's
    // pictures then arrive over many steps, which the taps fall between.
    GameProcess game(PROJECT_DIR, home, {}, {{"LP_NUM_THREADS", "1"}});
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "Start not taken\n" << game.errorText();
    const auto shown = [&](const Button& button) { return buttonLook(x.display, width, height, button) != Look::none; };
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return !shown(startButton); })) << "the main menu stayed";
    const auto levelOrPause = [&] { return shown(hudPauseButton) || shown(pauseExitButton); };
    int taps = 0;
    const bool through = waitUntil(game, eventLimit, [&] {
        if (levelOrPause()) {
            return true;
        }
        xdotool("key Escape");
        ++taps;
        std::this_thread::sleep_for(250ms);
        return false;
    });
    screens.take("after_the_taps");
    ASSERT_TRUE(through) << taps << " taps of Escape and still no level\n" << game.errorText();
    std::cout << taps << " taps of Escape through the level's start\n";

    // A tap still on its way is taken by now; the screen then shows the one or the other for good.
    std::this_thread::sleep_for(2s);
    const bool settled = waitUntil(game, eventLimit, levelOrPause);
    screens.take(shown(pauseExitButton) ? "pause_menu_after_the_start" : "level_after_the_start");
    ASSERT_TRUE(settled) << "the level's start stuck after " << taps << " taps of Escape\n" << game.errorText();
    if (shown(pauseExitButton)) {
        ASSERT_TRUE(clickButton(x.display, game, width, height, pauseContinueButton)) << game.errorText();
    }
    const bool playing = buttonShown(x.display, game, width, height, hudPauseButton, eventLimit);
    screens.take(playing ? "level" : "no_level");
    ASSERT_TRUE(playing) << "Continue did not go on with the level\n" << game.errorText();

    xdotool("key Escape");
    const bool paused = buttonShown(x.display, game, width, height, pauseExitButton, eventLimit);
    screens.take(paused ? "pause_menu" : "no_pause_menu");
    ASSERT_TRUE(paused) << "a later Escape did not pause the level\n" << game.errorText();
    ASSERT_TRUE(clickButton(x.display, game, width, height, pauseContinueButton)) << game.errorText();
    EXPECT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << game.errorText();

    expectSigtermEndsTheGamePromptly(game, "in the level");
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << "the configuration written";
}

// Rows of the game's window that a one-pixel line crosses: in at least half of
// the columns looked at, the row's colour jumps against both rows beside it
// while those two agree. Outlines and picture edges step from one colour to
// another, so they never make such a row across half the width; a seam where a
// picture's edge is sampled against pixels it should not meet does.
std::vector<int> onePixelLineRows(::Display* display) {
    int width = 0;
    int height = 0;
    XImage* image = windowImage(display, width, height);
    std::vector<int> rows;
    if (!image) {
        return rows;
    }
    const auto differ = [image](int x, int y0, int y1) {
        const unsigned long a = XGetPixel(image, x, y0);
        const unsigned long b = XGetPixel(image, x, y1);
        for (const int shift : {16, 8, 0}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 8) {
                return true;
            }
        }
        return false;
    };
    constexpr int columnStep = 8;
    for (int y = 1; y + 1 < height; ++y) {
        int crossed = 0;
        int columns = 0;
        for (int x = columnStep / 2; x < width; x += columnStep, ++columns) {
            crossed += differ(x, y, y - 1) && differ(x, y, y + 1) && !differ(x, y - 1, y + 1) ? 1 : 0;
        }
        if (crossed * 2 >= columns) {
            rows.push_back(y);
        }
    }
    XDestroyImage(image);
    return rows;
}

// Frames over several seconds, each as the window shows it: none may show a
// one-pixel line across it. A picture edge that stops at a fraction of a pixel
// is multisampled, and a sample there must not reach the opposite edge.
void expectNoOnePixelLineOverFrames(::Display* display, GameProcess& game, ScreenRecord& screens,
                                    const std::string& screen) {
    for (int frame = 0; frame < 16 && game.running(); ++frame) {
        const std::vector<int> rows = onePixelLineRows(display);
        if (!rows.empty()) {
            screens.take(screen);
            FAIL() << screen << ", frame " << frame << ": a one-pixel line along row " << rows.front() << " ("
                   << rows.size() << " such rows)";
        }
        std::this_thread::sleep_for(400ms);
    }
}

// The menu's hills have a transparent foot and a filled top.
TEST_F(ZandreloMenuE2e, NoOnePixelLineCrossesTheMainMenu) {
    ScreenRecord screens(x.display, scratch / "screens", "one_pixel_lines_menu");
    GameProcess game(PROJECT_DIR, scratch / "home");
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    expectNoOnePixelLineOverFrames(x.display, game, screens, "main_menu");
}

// The level's background strips have a transparent top and a filled foot, and
// the camera moves them by fractions of a pixel.
TEST_F(ZandreloMenuE2e, NoOnePixelLineCrossesTheLevelBackground) {
    ScreenRecord screens(x.display, scratch / "screens", "one_pixel_lines_level");
    GameProcess game(PROJECT_DIR, scratch / "home");
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(buttonShown(x.display, game, width, height, startButton, eventLimit)) << "no start button";
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << game.errorText();
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no level\n"
                                                                                   << game.errorText();
    expectNoOnePixelLineOverFrames(x.display, game, screens, "level");
}

// The shipped configuration with the music switched off, so that the effects
// stand alone in what the game plays.
const std::string musicOffConfiguration =
    "<?xml version=\"1.0\" ?>\n<QuenvikConfig>\n    <General input_method=\"4\" vibration_enabled=\"1\" />\n"
    "    <Sound sfx_muted=\"0\" bgm_muted=\"1\" bgm_volume=\"100\" />\n</QuenvikConfig>\n";

// OpenAL Soft writing what the game plays to a wave file in place of a sound card.
Environment soundRecordedTo(const fs::path& recording, const fs::path& configuration) {
    std::ofstream(configuration) << "[general]\ndrivers=wave\n[wave]\nfile=" << recording.string() << "\n";
    return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", configuration.string()}};
}

// A leader that jumps plays "jump.ogg"; the player hears it as the leader leaves the ground.
TEST_F(ZandreloMenuE2e, HoldingDThenTappingSpaceJumpsTheLeaderAndOpensNoPauseMenu) {
    std::string error;
    const zr_test::Sound jump = zr_test::readOggVorbis(fs::path(PROJECT_DIR) / "data" / "sfx" / "jump.ogg", error);
    ASSERT_FALSE(jump.samples.empty()) << error;
    const fs::path recording = scratch / "played.wav";
    mirrorDataFolder(scratch / "game" / "data", {{"xml/persistence/config.xml", musicOffConfiguration}});
    ScreenRecord screens(x.display, scratch / "screens", "walk_and_jump");
    GameProcess game(scratch / "game", scratch / "home", {}, soundRecordedTo(recording, scratch / "alsoft.conf"));
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no level\n" << game.errorText();
    std::this_thread::sleep_for(1s); // the herd lands and joins
    screens.take("level");

    // Each walking key press moves the UI's focus; Space activates what has it.
    const std::size_t walking = zr_test::recordedFrames(recording);
    xdotool("keydown d");
    std::this_thread::sleep_for(1s);
    const std::size_t tapped = zr_test::recordedFrames(recording);
    xdotool("key --delay 0 space"); // pressed and released within one step
    // The pause menu replaces the HUD: its "Exit" shows and the HUD's button goes.
    const bool paused = waitUntil(game, 3s, [&] {
        return buttonLook(x.display, width, height, pauseExitButton) != Look::none &&
               buttonLook(x.display, width, height, hudPauseButton) == Look::none;
    });
    xdotool("keyup d");
    screens.take(paused ? "pause_menu" : "after_the_jump");
    EXPECT_FALSE(paused) << "Space pressed the HUD's pause button";

    const zr_test::Sound played = zr_test::readRecording(recording, error);
    ASSERT_FALSE(played.samples.empty()) << error;
    ASSERT_LT(walking, tapped) << "nothing recorded while walking\n" << game.errorText();
    EXPECT_LT(zr_test::bestMatch(played, jump, walking, tapped).score, 0.5) << "a jump while only walking";
    const zr_test::Match heard = zr_test::bestMatch(played, jump, tapped, played.samples.size());
    EXPECT_GT(heard.score, 0.8) << "no jump heard after Space\n" << game.errorText();
    if (heard.score > 0.8) {
        std::cout << "the jump was heard "
                  << (static_cast<double>(heard.frame) - static_cast<double>(tapped)) / played.rate
                  << " s after Space (within the recording's buffering)\n";
    }
}

// Per-user progress under which the main page's "Start" opens the map (the
// first map not completed of the first pack not completed): every other pack
// completed, and every other map of its pack.
void writeProgressLeadingTo(const fs::path& persistence, const std::string& pack, const std::string& map) {
    for (const auto& folder : fs::directory_iterator(fs::path(PROJECT_DIR) / "data" / "xml" / "maps")) {
        if (!folder.is_directory()) {
            continue;
        }
        const fs::path progress = persistence / "maps" / folder.path().filename();
        fs::create_directories(progress);
        if (folder.path().filename() != pack) {
            std::ofstream(progress / "mappack.xml") << "<Mappack completed=\"1\" visible=\"1\" unlocked=\"1\" />\n";
            continue;
        }
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const fs::path name = file.path().filename();
            if (name != "mappack.xml" && name.stem() != map) {
                std::ofstream(progress / name) << "<Map completed=\"1\" visible=\"1\" unlocked=\"1\" />\n";
            }
        }
    }
}

class ZandreloKeyboardRunE2e : public ZandreloMenuE2e, public ::testing::WithParamInterface<zr_test::KeyboardRun> {};

// One map of every shipped pack: its recorded input, played on the keyboard,
// wins it; the level-end screen records it completed with its leader saved.
TEST_P(ZandreloKeyboardRunE2e, TheRecordedInputWinsTheMap) {
    const zr_test::KeyboardRun run = GetParam();
    SCOPED_TRACE(std::string(run.pack) + "/" + run.map + ": " + run.needs);
    ScriptPlayer script(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / run.pack / (std::string(run.map) + ".txt"));
    ASSERT_FALSE(script.empty()) << "the map's input script";
    const fs::path home = scratch / "home";
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    const fs::path record = persistence / "maps" / run.pack / (std::string(run.map) + ".xml");
    writeProgressLeadingTo(persistence, run.pack, run.map);
    ScreenRecord screens(x.display, scratch / "screens", std::string("keyboard_") + run.pack + "_" + run.map);
    GameProcess game(PROJECT_DIR, home, {}, script.environment());
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
    const auto started = Clock::now();
    // The level has ended once the level-end screen shows its first button
    // (Next after a win, else Restart): the map's record is saved before the
    // screen is drawn. No limit on the clock: a busy machine takes seconds
    // from the level's end to that screen.
    bool levelShown = false;
    const bool ended = playScript(x.display, game, script, 180s, [&] {
        if (!levelShown && buttonLook(x.display, width, height, hudPauseButton) != Look::none) {
            levelShown = true;
            screens.take("level");
        }
        return buttonLook(x.display, width, height, nextButton) != Look::none;
    });
    const bool won = ended && fileText(record).find("completed=\"1\"") != std::string::npos;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    xdotool("keyup d keyup a");
    screens.take(won ? "level_end" : "not_won");
    ASSERT_TRUE(won) << "not won after " << took.count() << " ms" << (ended ? " (the level ended)" : "") << "\n"
                     << script.log() << fileText(record) << game.errorText();
    EXPECT_NE(fileText(record).find("leader_saved=\"1\""), std::string::npos) << fileText(record);
    std::cout << run.pack << "/" << run.map << " won in " << took.count() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(EveryPack, ZandreloKeyboardRunE2e, ::testing::ValuesIn(zr_test::keyboardRuns),
                         [](const ::testing::TestParamInfo<zr_test::KeyboardRun>& info) {
                             return zr_test::keyboardRunName(info.param);
                         });

// The intro clip and the menu music with 6-channel sound of which only the front left sounds:
// the game plays both, mixed down to stereo with the sound on the left.
TEST_F(ZandreloE2e, SixChannelIntroAndMenuMusicPlayWithTheirFrontLeftOnTheLeft) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    zrvideo::test::TestClip clip;
    clip.width = 160;
    clip.height = 90;
    clip.frames = 20;
    clip.colour = [](int) { return zrvideo::test::ycbcrFromRgb(200, 120, 40); };
    clip.channels = 6;
    clip.soundingChannel = 0;
    clip.seconds = 2.0;
    zrvideo::test::writeTestClip(scratch / "intro.ogv", clip);
    clip.frames = 0;
    clip.seconds = 4.0;
    zrvideo::test::writeTestClip(scratch / "menu.ogg", clip);
    const fs::path recording = scratch / "played.wav";
    GameProcess game(gameFolderWith(scratch, {{"intro/intro.ogv", fileText(scratch / "intro.ogv")},
                                              {"sfx/bgm/menu.ogg", fileText(scratch / "menu.ogg")}}),
                     scratch / "home", {}, soundRecordedTo(recording, scratch / "alsoft.conf"));
    Picture shot;
    int width = 0;
    int height = 0;
    waitForIntro(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    waitForMainMenu(x.display, game, shot, width, height, false);
    if (HasFatalFailure()) {
        return;
    }
    std::this_thread::sleep_for(2s); // the music plays on

    std::string error;
    const zr_test::Sound left = zr_test::readRecording(recording, error, 0);
    const zr_test::Sound right = zr_test::readRecording(recording, error, 1);
    ASSERT_FALSE(left.samples.empty()) << error;
    const auto energy = [](const zr_test::Sound& sound) {
        double sum = 0;
        for (float sample : sound.samples) {
            sum += double(sample) * sample;
        }
        return sum;
    };
    // The intro's 2 seconds and the music's at a level of 0.5, mixed with the other channels.
    EXPECT_GT(energy(left), 0.01 * double(left.rate) * 3.0);
    EXPECT_LT(energy(right), 0.01 * energy(left));
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
}

} // namespace
} // namespace zr_e2e
