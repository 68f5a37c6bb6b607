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
    // No in-game menu exists yet, so none is ever open.
    map->menuOpen = false;
    if (soundmanager) {
        soundmanager->update();
    }
    map->update();
}

void IngameState::draw() { map->draw(); }

void IngameState::drawForeground() { map->drawForeground(); }

bool IngameState::isPaused() { return false; }

Map* Game::currentMap() const {
    if (state && state->type == GameState::ingame) {
        return static_cast<IngameState*>(state)->map.get();
    }
    return nullptr;
}
