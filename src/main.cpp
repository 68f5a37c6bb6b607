#include "game/game.h"
#include "game/global_random.h"
#include "game/video.h"
#include "game/vexl_game.h"

#include <vexl/app.h>
#include <vexl/assets.h>
#include <vexl/audio.h>
#include <vexl/drawing_state.h>
#include <vexl/finally.h>
#include <vexl/loop.h>
#include <vexl/platform.h>
#include <vexl/window.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// From the App and the window to the end of the engine's run loop.
void runGame(std::optional<vexl::App>& app) {
    app.emplace("Zandrelo");
    {
        // Nothing is loaded or saved yet, and making the window cannot be cut
        // short: a quit meanwhile ends the program at once.
        const vexl::App::QuitEndsAtOnce nothingToSaveYet;
        const int width = vexl::getDesktopWidth();
        const int height = vexl::getDesktopHeight();
        vexl::showWindow("Zandrelo", width, height, true, {16, 9}, {16, 9});
        // The window's height: the desktop's, unless beyond what a window can be.
        vexl::setScaleFactor(vexl::windowPointer->getHeight() / 720.0);
        vexl::setIcon("./data/icon_a_512.png");
    }
    std::filesystem::current_path("data");
    if (vexl::App::quitSignalled()) {
        return;
    }

    // Until the game's work holds it, the end of the game is this function's:
    // a quit or an error in the engine's start, the intro or the game's making
    // ends it as at any quit. The configuration is saved whenever the game's
    // making got as far as loading it, even when the making then failed.
    bool workEndsTheGame = false;
    const vexl::Finally endGame([&workEndsTheGame] {
        if (!workEndsTheGame) {
            VEXLGame::end();
        }
    });
    zr_Game::initModules();
    checkRandom();
    checkRandom();
    if (vexl::App::quitSignalled()) {
        return;
    }

    // The intro's skip test builds the game when it first asks for jump or bark.
    vexl::setWork(std::make_shared<zr::Video>("intro/intro.ogv"));
    app->mainLoop(); // releases the intro when it ends
    vexl::cancelQuit();
    vexl::setVolume(1.0f);

    workEndsTheGame = true; // also when its start fails
    vexl::setWork(std::make_shared<VEXLGame>());
    if (!vexl::quitPending()) {
        Game::instance().run();
    }
}

} // namespace

int main(int argc, char** argv) {
    vexl::setArgs(std::vector<std::string>(argv + 1, argv + argc));
    // Outlives the window, whose release ends the game and saves: a quit signal
    // meanwhile is taken as a quit, not as the end of the process.
    std::optional<vexl::App> app;
    // After the window: no message box it showed outlives it.
    const vexl::Finally closeMessages([] { vexl::closeNotices(); });
    const vexl::Finally closeWindow([] { vexl::destroyWindow(); });
    try {
        runGame(app);
    } catch (const vexl::NoDisplay& error) {
        // Nothing was made or written; unlike the game's own errors, this one
        // is a failure to start.
        app.reset();
        vexl::errorMessage(error.what());
        return 1;
    } catch (const std::exception& error) {
        // Taking the window down releases the game and shuts the engine down
        // before the player sees the message.
        try {
            vexl::destroyWindow();
        } catch (...) {
        }
        app.reset(); // a quit signal ends the message as it ends any program
        vexl::errorMessage(error.what());
    }
    // The game has saved and shut down as at any quit, but did not end as asked.
    return vexl::displayFailed() ? 1 : 0;
}
