#pragma once

#include "game/game_state.h"

#include <memory>

class Map;

// A level held without its menu: drawn, never stepped. Nothing in the game
// makes one.
class EditorState : public GameState {
public:
    EditorState();
    ~EditorState() override;

    void update() override {}
    void draw() override;
    void drawForeground() override {}
    bool isPaused() override { return false; }

    std::unique_ptr<Map> map;
};
