#include "game/ingame_state.h"

#include "game/game.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "zr_engine/src/zr_game_clock.h"
#include "zr_util/whole_number.h"

#include <vexl/loop.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

namespace {

// The steps of ZANDRELO_TEST_STOP_AT_LEVEL_STEPS for the first level only, descending.
std::vector<long> takeTestStops() {
    static bool taken = false;
    std::vector<long> steps;
    const char* list = std::getenv("ZANDRELO_TEST_STOP_AT_LEVEL_STEPS");
    if (taken || list == nullptr) {
        return steps;
    }
    taken = true;
    std::istringstream words(list);
    for (std::string word; std::getline(words, word, ',');) {
        // A word that is not a whole number lists no step.
        if (const std::optional<long> step = zr_wholeNumber(word)) {
            steps.push_back(*step);
        }
    }
    std::sort(steps.begin(), steps.end(), std::greater<>());
    return steps;
}

} // namespace

IngameState::IngameState()
    : GameState(ingame), map(std::make_unique<Map>()), soundmanager(Game::instance().soundmanager),
      testStops(takeTestStops()) {}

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
    ++levelSteps;
    stopIfListed();
}

void IngameState::stopIfListed() {
    bool listed = false;
    while (!testStops.empty() && testStops.back() <= levelSteps) {
        listed = listed || testStops.back() == levelSteps;
        testStops.pop_back();
    }
    if (listed) {
        // The level's timers and steps go by the engine clock: the stop is kept off it.
        const auto stopped = std::chrono::steady_clock::now();
        std::raise(SIGSTOP);
        zr_discountEngineClock(std::chrono::steady_clock::now() - stopped);
    }
}

void IngameState::draw() { map->draw(); }

void IngameState::drawForeground() {
    map->drawForeground();
    if (menu.isVisible()) {
        menu.draw();
    }
}

bool IngameState::isPaused() { return map->menuOpen && !menu.levelEnded; }
