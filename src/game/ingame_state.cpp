#include "game/ingame_state.h"

#include "game/game.h"
#include "game/soundmanager.h"
#include "map/map.h"

#include <vexl/loop.h>

IngameState::IngameState()
    : GameState(ingame), map(std::make_unique<Map>()), soundmanager(Game::instance().soundmanager) {}

IngameState::~IngameState() = default;

void IngameState::loadMap(const std::string& path) { map->load(std::string(path)); }

void IngameState::update() {
    if (firstUpdate) {
        firstUpdate = false;
        vexl::resetFrameLimiter();
    }
    map->menuOpen = menu.isVisible();
    if (map->menuOpen) {
        menu.update();
        // Behind the level-end screen the level objects and the scenery keep
        // moving; behind the pause menu nothing does.
        if (menu.levelEnded) {
            map->stepObjects();
            map->background.update(true);
        }
        return;
    }
    if (soundmanager) {
        soundmanager->update();
    }
    map->update();
}

void IngameState::draw() { map->draw(); }

void IngameState::drawForeground() {
    map->drawForeground();
    if (menu.isVisible()) {
        menu.draw();
    }
}

bool IngameState::isPaused() { return map->menuOpen && !menu.levelEnded; }
