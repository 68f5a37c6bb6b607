#include "game/game.h"

#include "config/config.h"
#include "progression/user_file.h"
#include "game/game_state.h"
#include "game/ingame_state.h"
#include "game/menu_state.h"
#include "game/player_input.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "menu/ingame_menu.h"
#include "progression/mappack.h"
#include "zr_util/path_info.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_input/src/zr_input.h"
#include "zr_resource/src/zr_resource.h"

#include <vexl/drawing_state.h>
#include <vexl/input.h>

#include <algorithm>
#include <memory>

double drawScale = 1.0;
double creatureAnimationSpeed = 1.0;

namespace {

const std::string gameSettings = "game";

} // namespace

Game& Game::instance() {
    if (!singleton) {
        singleton = new Game;
    }
    return *singleton;
}

void Game::destroyInstance() {
    delete singleton;
    singleton = nullptr;
}

Game::Game() {
    // Held here until the game is made: a kind file that cannot be read ends
    // the making, and these go with it.
    auto input = std::make_unique<PlayerInput>();
    auto configuration = std::make_unique<Config>();
    configuration->load();
    input->setInputMethod(configuration->inputMethod());

    const vexl::Vec2 screen = vexl::getScreenSize();
    screenMax = static_cast<std::int32_t>(std::max(screen.x, screen.y));
    screenMin = static_cast<std::int32_t>(std::min(screen.x, screen.y));
    scale = screenMax / 480.0;
    drawScale = scale;

    loadQuenvikTypes();

    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(gameSettings);
    arcadeEnabled = settings.loadValue<bool>(gameSettings, "arcade_enabled", false);
    settings.freeGroup(gameSettings);
    if (arcadeEnabled) {
        settings.platform = "arcade";
    }
    playerInput = input.release();
    config = configuration.release();

    zr_GFXManager::instance->setLayerCallback(1, drawStateLayer, this);
    zr_GFXManager::instance->setLayerCallback(2, drawForegroundLayer, this);
}

Game::~Game() {
    if (soundmanager) {
        soundmanager->stopMusic();
    }
    delete config; // saves the configuration to the per-user folder
    config = nullptr;
    delete playerInput;
    playerInput = nullptr;
    delete state;
    state = nullptr;
    quenvikTypes.clear();
    if (zr_GFXManager::instance) {
        zr_GFXManager::instance->setLayerCallback(1, nullptr, nullptr);
        zr_GFXManager::instance->setLayerCallback(2, nullptr, nullptr);
    }
}

void Game::loadQuenvikTypes() { ::loadQuenvikTypes(quenvikTypes); }

bool Game::shouldQuit() { return zr_Game::shouldQuit() || quit; }

void Game::draw() {
    if (state) {
        zr_Game::draw();
    }
}

void Game::update() {
    // The saves of the step before, all in one message.
    progression::tellSaveFailures();
    playerInput->bindScreen(screenMax, screenMin, scale);
    if (!state) {
        zr_Game::update();
        return;
    }
    playerInput->update();
    state->update();
    // The arcade cabinet's way out of a level: the run ends with no points.
    // A level-end screen already shown is not built a second time.
    if (arcadeEnabled && state && playerInput->arcadeQuitPressed()) {
        if (IngameMenu* menu = currentIngameMenu(); menu && !menu->levelEnded) {
            currentMap()->score = 0;
            menu->showLevelEnd();
        }
    }

    if (vexl::keyDown('+')) {
        creatureAnimationSpeed += 0.1;
    }
    if (vexl::keyDown('-')) {
        creatureAnimationSpeed -= 0.1;
    }
    if (vexl::keyDown('t')) {
        loadQuenvikTypes();
    }
    if (Map* map = currentMap()) {
        if (vexl::keyDown('l')) {
            map->reload();
        }
        if (vexl::keyDown('m')) {
            map->reloadObjects();
        }
    }

    // The state may have been replaced by the step above.
    if (state && state->isPaused()) {
        zr_Input::instance->update();
        // The loading picture covers the scene while anything is queued: a
        // level paused before its resources arrived would keep it over the
        // pause menu for good, so the queue goes on behind the pause.
        if (zr_Resource* resources = zr_Resource::instance; resources && resources->getQueueSize() != 0) {
            resources->update();
        }
        zr_Rocket::instance->update();
        return;
    }
    zr_Game::update();
}

void Game::setState(GameState* newState) {
    // Held before the music, which may fail to load: the state is then
    // deleted with the error, not lost.
    std::unique_ptr<GameState> owned(newState);
    if (soundmanager && newState) {
        if (newState->type == GameState::ingame && currentMappack) {
            soundmanager->playMusic(splitPath(currentMappack->bgm).fileName);
        } else if (newState->type == GameState::menu) {
            soundmanager->playMusic("menu.ogg");
        }
    }
    zr_Game::resetStepClock();
    GameState* previous = state;
    state = owned.release();
    delete previous;
}

int drawStateLayer(zr_GFXManager*, void* user) {
    auto* game = static_cast<Game*>(user);
    if (game->state) {
        game->state->draw();
    }
    zr_Render::instance->flush(1.0f, 1.0f);
    return 0;
}

int drawForegroundLayer(zr_GFXManager*, void* user) {
    auto* game = static_cast<Game*>(user);
    zr_Render::instance->flush(1.0f, 1.0f);
    if (game->state) {
        game->state->drawForeground();
    }
    zr_Render::instance->flush(1.0f, 1.0f);
    return 0;
}

Map* Game::currentMap() const {
    if (state && state->type == GameState::ingame) {
        return static_cast<IngameState*>(state)->map.get();
    }
    return nullptr;
}

MainMenu* Game::currentMainMenu() const {
    if (state && state->type == GameState::menu) {
        return static_cast<MenuState*>(state)->mainMenu.get();
    }
    return nullptr;
}
