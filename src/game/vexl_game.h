#pragma once

#include <vexl/work.h>

class Soundmanager;
class Statistics;

// The framework work of the running game. Building it starts the game (the
// statistics, the sound manager and the first menu state; after a quit signal
// only the statistics of a game the intro built); destroying it, when
// the window releases it, ends the game and shuts the engine modules down.
// The framework's loop never steps or draws it: the engine's run loop drives
// the game.
class VEXLGame : public vexl::Work {
public:
    VEXLGame();
    ~VEXLGame() override;
    VEXLGame(const VEXLGame&) = delete;
    VEXLGame& operator=(const VEXLGame&) = delete;

    void step() override;
    void draw() override;

    Statistics* statistics = nullptr;     // owned
    Soundmanager* soundmanager = nullptr; // owned
};
