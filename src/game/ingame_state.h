#pragma once

#include "game/game_state.h"
#include "menu/ingame_menu.h"

#include <memory>
#include <string>
#include <vector>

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

private:
    // Test hook of the end-to-end keyboard runs, never set for players: in the
    // first level the game plays, ZANDRELO_TEST_STOP_AT_LEVEL_STEPS lists level
    // steps ("110,120,188"; a word that is not a whole number lists none);
    // before the input that the level sees in each of them is read, the game
    // stops itself (SIGSTOP), so that keys sent while it is stopped reach the
    // level in that very step, however far a busy machine moves the game's
    // steps from the clock. The engine clock does not count the stop. The first
    // step (0) reads the input from before the level, so 1 is the earliest that
    // can be listed.
    void stopIfListed();
    std::vector<long> testStops; // descending: the next at the back
    long levelSteps = 0;         // level steps run so far
};
