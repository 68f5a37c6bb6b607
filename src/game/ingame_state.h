#pragma once

#include "game/game_state.h"
#include "menu/ingame_menu.h"

#include <memory>
#include <string>

class Map;
class Soundmanager;

// A running level with its in-game menu (HUD, pause menu, level-end screen).
class IngameState : public GameState {
public:
    // Builds the level; takes the Game's sound manager.
    IngameState();
    ~IngameState() override;

    // Reads the level from path ("xml/" + a map record's path).
    void loadMap(const std::string& path);

    // The first step resets the framework's frame limiter. While no menu is
    // open the jump sounds of the last step play and the level steps. Behind
    // the pause menu nothing of the level moves; behind the level-end screen
    // the level objects and the background still step.
    void update() override;
    void draw() override;
    void drawForeground() override;
    // The pause menu was open at the last step: the engine holds all but input and UI.
    bool isPaused() override;

    // Made before the level and destroyed after it.
    IngameMenu menu;
    std::unique_ptr<Map> map;
    Soundmanager* soundmanager = nullptr;
    bool firstUpdate = true;
};
