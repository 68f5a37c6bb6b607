#pragma once

#include <cstdint>

// The game's top-level mode, owned by the Game: the running level or the menus.
// The Game steps it before the engine modules and draws it through the GFX
// manager's layer callbacks 1 and 2.
class GameState {
public:
    static constexpr std::int32_t ingame = 1;
    static constexpr std::int32_t editor = 2;
    static constexpr std::int32_t menu = 3;

    virtual ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void drawForeground() = 0;
    // True holds every engine module but the input and the UI.
    virtual bool isPaused() = 0;

    const std::int32_t type;

protected:
    explicit GameState(std::int32_t stateType) : type(stateType) {}
};
