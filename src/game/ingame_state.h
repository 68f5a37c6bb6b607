#pragma once

#include "game/game_state.h"

#include <memory>
#include <string>

class IngameMenu;
class Map;
class Soundmanager;

// A running level with its in-game menu (overlay, pause menu and level-end screen).
class IngameState : public GameState {
public:
    // Builds the menu, then the level; takes the Game's sound manager.
    IngameState();
    // Destroys the level, then the menu.
    ~IngameState() override;

    // Reads the level from "xml/" + path.
    void loadMap(const std::string& path);

    // The level steps while no menu is open; under the level-end screen only
    // its objects and background move; under the pause menu nothing does.
    void update() override;
    void draw() override;
    void drawForeground() override;
    // The pause menu is open (the level-end screen does not hold the engine).
    bool isPaused() override;

    std::unique_ptr<IngameMenu> menu;
    std::unique_ptr<Map> map;
    Soundmanager* soundmanager = nullptr;
    bool firstUpdate = true;

private:
    bool menuOpen = false;
};
