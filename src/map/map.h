#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "camera/background.h"
#include "camera/camera.h"
#include "collision/collidable.h"
#include "quenvik/quenvik_types.h"
#include "zr_util/timer.h"

class CameraConstraint;
class DrawableImage;
class Entity;
class MapLoader;
class PlayerInput;
class Quenvik;
class Soundmanager;
class Statistics;
class TiXmlDocument;
class zr_Entity;
struct Trophy;

// The running level: its creatures and level objects, the level bounds (the
// Collidable's shape), the HUD document and the end-of-level countdown.
// It owns everything in its lists and deletes an object at its next pass once
// the object has set its remove flag.
class Map : public Collidable {
public:
    // Empty lists; default bounds at (-3500, 3500), 7000 by 7000. Takes the
    // game's creature kinds, statistics and sound manager when the game exists.
    Map();
    // Deletes the loader, the constraints, the images, the creatures and the level objects, then the HUD.
    ~Map() override;

    // Stores the path ("xml/" + a record's path), loads it and resets the step clock.
    void load(const std::string& path);
    // Loads the stored path again (debug key 'l').
    void reload();
    // Rebuilds the level objects from the stored path, keeping the creatures (debug key 'm').
    void reloadObjects();
    // Builds the level from an already parsed document.
    void loadDocument(const TiXmlDocument& document);
    // Deletes everything of the level (a new level start is counted).
    void clear();

    // One level step: the pause key, end detection, then every creature's turn
    // with its three collision passes over the level objects, then the level
    // objects' steps.
    void update();
    // Deletes the level objects that set their remove flag and steps the others,
    // in list order.
    void stepObjects();
    // Background images, level objects, then creatures; nothing while the in-game menu is open.
    void draw();
    // Foreground images; then drawScale back to the larger screen dimension / 480.
    void drawForeground();

    // The most creatures a level holds, so that it steps in real time: 250
    // walking creatures take about 2.5 ms a level step in an optimised build on a
    // busy 2.1 GHz machine, 1000 take 17 ms, more than a step's 16.7.
    // Creatures that a map file or a spawner would add beyond it are left out
    // (converters only replace one).
    static constexpr std::size_t creatureLimit = 250;
    // Whether one more creature fits under creatureLimit.
    bool roomForCreature() const { return creatures.size() < creatureLimit; }

    // The creatures whose leader flag is set, in list order.
    std::vector<Quenvik*> leaders() const;
    // A creature made at run time (spawners, converter portals) and by the
    // loader; an unknown kind name gets a kind of default values under that name.
    Quenvik* addQuenvik(const std::string& kindName, std::int32_t x, std::int32_t y, bool leader);

    // Builds the HUD document under the scene root (nothing once the end
    // countdown has started): "ingame_overlay_button.rml"
    // with a controller connected (input method 0), else
    // "ingame_overlay_gamepad.rml" (input method 4). Its "menu-button" opens the
    // pause menu of the current level.
    void showHud();
    // Saves the statistics and achievements and starts the current map record
    // again without its HUD: the level state, and this level, are deleted.
    void restart();
    // Sends the HUD entity message 20000 and forgets it.
    void destroyHud();
    // Deletes the creatures and the level objects.
    void deleteObjects();
    // Deletes the camera constraints, from the last to the first.
    void deleteConstraints();
    // Takes the constraint out of the constraint list and deletes it; nothing
    // when the list does not hold it.
    void deleteConstraint(CameraConstraint* constraint);
    // The object is about to be deleted: no constraint keeps a pointer to it.
    void forgetObject(const Entity* object);
    // Deletes the level objects only.
    void deleteLevelObjects();
    // Deletes the foreground images, then the background images.
    void deleteImages();
    // A progress hook of the pack loader; does nothing.
    void reportLoadProgress(std::int32_t percentage);
    // The level-end screen's "next": saves the record, the statistics, the
    // achievements and the trophies, then starts the pack's next map, else the
    // first map of the following pack (a pack without maps: its map list),
    // else the credits. The level state, and this level, are deleted.
    void nextMap();

    // The level objects, in creation order (owned).
    std::list<Entity*> entities;
    // The creatures, in creation order (owned).
    std::list<Quenvik*> creatures;
    // Decorations drawn behind the level objects and in front of the play, in
    // creation order (owned); never stepped, never met by creatures.
    std::list<DrawableImage*> backgroundImages;
    std::list<DrawableImage*> foregroundImages;
    // The camera constraints, in creation order (owned).
    std::vector<CameraConstraint*> constraints;
    // The HUD document entity under the scene root (owned by the scene tree), or null.
    zr_Entity* hud = nullptr;
    // The trophy collected in this run, read by the level-end screen.
    std::shared_ptr<Trophy> collectedTrophy;
    // False once the end countdown has started.
    bool endArmed = true;
    // Set when a leader is rescued.
    bool leaderSaved = false;
    // Points of the rescued creatures.
    std::int32_t score = 0;
    // The end-of-level countdown on the engine clock (seconds).
    Timer endTimer{1.0};
    // The map file as last loaded.
    std::string path;
    // Whether the in-game menu is open; written by the state every step.
    bool menuOpen = false;
    // Frames the leaders and the constraints' points; bound to this level.
    Camera camera;
    // The scenery behind and in front of the level; built by the loader.
    Background background;
    // Reads map files into this level.
    std::unique_ptr<MapLoader> loader;
    // The game's creature kinds, statistics and sound manager (not owned); a
    // level outside a game gets them from its maker. Creatures are made only
    // while kinds is set.
    QuenvikTypeMap* kinds = nullptr;
    Statistics* statistics = nullptr;
    Soundmanager* sounds = nullptr;
    // Steers the creatures (not owned); none: no steering, jump or bark.
    PlayerInput* input = nullptr;

private:
    // Deletes and unlinks the object at it; returns the next position.
    std::list<Entity*>::iterator deleteEntity(std::list<Entity*>::iterator it);
    // One collision pass of a creature over the level objects; objects that
    // set their remove flag are deleted at once.
    void collisionPass(Quenvik* creature, std::int32_t pass);
    // The countdown once no creature or no leader is left.
    void runEndCountdown();
};

// The bounds of the running level (Game::currentMap); 0 without one.
float currentLevelTop();
float currentLevelBottom();
float currentLevelLeft();
float currentLevelRight();
