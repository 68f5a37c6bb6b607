#pragma once

#include <vexl/work.h>

#include <memory>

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
    // A start that fails ends what it began, as end() does, and passes the
    // error on.
    VEXLGame();
    ~VEXLGame() override;
    VEXLGame(const VEXLGame&) = delete;
    VEXLGame& operator=(const VEXLGame&) = delete;

    void step() override;
    void draw() override;

    // Ends the game as at any quit, from whatever part of it was made: the
    // game (its music stopped and the configuration saved), the saves still
    // owed, then the engine modules in their order. For a start-up that ends
    // before there is a work of the game (in the engine's start or the intro);
    // the work itself ends the same way, with its sound manager and statistics.
    static void end();

    std::unique_ptr<Statistics> statistics;
    std::unique_ptr<Soundmanager> soundmanager;

private:
    void start();
    // The sound manager and statistics go after the game, which uses them to
    // its end, and before the engine modules.
    static void end(std::unique_ptr<Soundmanager> soundmanager, std::unique_ptr<Statistics> statistics);
};
