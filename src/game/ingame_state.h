#pragma once

#include "game/game_state.h"

#include <memory>
#include <string>

class Map;
class Soundmanager;

// A running level. (The in-game overlay, pause menu and level-end screen join
// it with the in-game menu; until then no menu is ever open.)
class IngameState : public GameState {
public:
    // Builds the level; takes the Game's sound manager.
    IngameState();
    ~IngameState() override;

    // Reads the level from path ("xml/" + a map record's path).
    void loadMap(const std::string& path);

    // The first step resets the framework's frame limiter. While no menu is
    // open the jump sounds of the last step play and the level steps.
    void update() override;
    void draw() override;
    void drawForeground() override;
    // The pause menu is open.
    bool isPaused() override;

    std::unique_ptr<Map> map;
    Soundmanager* soundmanager = nullptr;
    bool firstUpdate = true;
};
