#pragma once

#include "game/game_state.h"

#include <memory>

class MainMenu;

// The menus: a main menu, which opens its main page when built.
class MenuState : public GameState {
public:
    MenuState();
    ~MenuState() override;

    // The main menu's step and draw hooks do nothing; neither does the foreground.
    void update() override {}
    void draw() override {}
    void drawForeground() override {}
    bool isPaused() override { return false; }

    std::unique_ptr<MainMenu> mainMenu;
};
