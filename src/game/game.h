#pragma once

#include "quenvik/quenvik_types.h"
#include "zr_engine/src/zr_game.h"

#include <cstdint>
#include <string>

class Config;
class GameState;
class MainMenu;
class Map;
class MapData;
class Mappack;
class PlayerInput;
class Soundmanager;
class Statistics;
class zr_GFXManager;

// The base scale that the level, its loader and its camera draw with.
extern double drawScale;
// Multiplied into the creatures' animation speeds; the debug keys '+' and '-'
// change it.
extern double creatureAnimationSpeed;

// The game's hub on top of the engine's game object: it owns the player input,
// the configuration, the creature kinds and the current state, and puts the
// state in front of the engine modules in every step. Needs the engine modules
// and the window. Main thread only.
class Game : public zr_Game {
public:
    // The one game, created on the first call.
    static Game& instance();
    // Whether the one game exists (without creating it).
    static bool exists() { return singleton != nullptr; }
    // Deletes the one game; the next instance() makes a new one.
    static void destroyInstance();

    ~Game() override;

    bool shouldQuit() override;
    void draw() override;
    void update() override;

    // Makes the state current and deletes the previous one at once; a caller
    // running inside the previous state must not touch it afterwards. Starts
    // the state's music.
    void setState(GameState* newState);
    // The running level while the state is a level, else null (beside IngameState).
    Map* currentMap() const;
    // The main menu while the state is the menus, else null (beside MenuState).
    MainMenu* currentMainMenu() const;
    // Time spent outside the run loop is not caught up.
    void resetStepClock() { zr_Game::resetStepClock(); }
    // The menus report a status text; nothing shows it.
    void setLoadingText(const std::string&) {}
    // (Re)loads the creature kinds in place.
    void loadQuenvikTypes();

    PlayerInput* playerInput = nullptr; // owned
    QuenvikTypeMap quenvikTypes;
    Config* config = nullptr; // owned
    Mappack* currentMappack = nullptr;
    MapData* currentMapData = nullptr;
    std::int32_t screenMax = 0;
    std::int32_t screenMin = 0;
    double scale = 1.0;
    Statistics* statistics = nullptr;     // owned by VEXLGame
    Soundmanager* soundmanager = nullptr; // owned by VEXLGame
    GameState* state = nullptr;           // owned
    bool quit = false;
    bool arcadeEnabled = false;

private:
    Game();

    static inline Game* singleton = nullptr;
};

// GFX layer callbacks 1 and 2: the state's drawing and its foreground.
int drawStateLayer(zr_GFXManager* manager, void* game);
int drawForegroundLayer(zr_GFXManager* manager, void* game);
