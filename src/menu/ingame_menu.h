#pragma once

#include "zr_message/src/zr_message_listener.h"

#include <string>

class zr_Entity;
namespace zrui {
class Event;
}

// What the player sees over a running level: the level's HUD, or a menu
// document that stops the level (the pause menu or the level-end screen).
// Held by the level state and made and destroyed with it. It owns its document
// and the level-end screen's skeletons, and asks for their deletion with the
// deferred delete message.
class IngameMenu : public zr_MessageListener {
public:
    // Reads "enable_guide" of settings group "menu" (true without it).
    IngameMenu();
    // Deletes the level-end screen's skeletons; the button callbacks delete the
    // document before they leave the level.
    ~IngameMenu() override;
    IngameMenu(const IngameMenu&) = delete;
    IngameMenu& operator=(const IngameMenu&) = delete;

    // A menu document is open: the level does not step.
    bool isVisible() const { return open; }
    // Per-step and per-frame hooks while a menu is open; nothing to do.
    void update() {}
    void draw() {}

    // hudOnly: the running level's HUD; otherwise the pause document with its
    // "start" and "exit" buttons, replacing the HUD. Resets the step clock.
    void showOverlay(bool hudOnly);
    // The pause menu with "start", "exit" and "restart"; nothing once the
    // level's end countdown has started.
    void showPause();
    // The level-end screen: rates the run, records and saves the progress
    // (ingame_menu_level_end.cpp). Only the first call of a run does anything.
    void showLevelEnd();
    // Asks for the level-end screen's own skeletons while the level is played,
    // so they have loaded when it ends: the screen's animation requests to a
    // skeleton still loading would be lost.
    static void loadLevelEnd();
    // The rating skeletons' animation events (the badge sound) and the end of
    // the dogs rating's "ani" on a perfect run (the perfect star and its burst).
    void onMessage(const zr_Message& message) override;
    // Asks the open document's entity for its deletion and makes a detached
    // "zr_rocket" entity for file; the caller adds the buttons and attaches it.
    zr_Entity* createDocument(const std::string& file);

    // Button callbacks (event, menu). "exit" and "restart" end the level state
    // and with it this menu: they touch nothing of it afterwards.
    static void onResumeClicked(zrui::Event* event, void* menu);
    static void onExitClicked(zrui::Event* event, void* menu);
    static void onRestartClicked(zrui::Event* event, void* menu);
    // The level-end screen's "next": deletes the screen and goes on with
    // Map::nextMap, which ends the level state and this menu.
    static void onNextClicked(zrui::Event* event, void* menu);

    // The level-end screen has been shown; never cleared.
    bool levelEnded = false;
    // Read from the settings; nothing uses it.
    bool enableGuide = true;
    // The level-end screen's skeletons (the burst is a child of perfectEntity).
    zr_Entity* backgroundEntity = nullptr;
    zr_Entity* crownEntity = nullptr;
    zr_Entity* boneEntity = nullptr;
    zr_Entity* dogsEntity = nullptr;
    zr_Entity* perfectEntity = nullptr;
    zr_Entity* burstEntity = nullptr;
    zr_Entity* creatureEntity = nullptr;
    zr_Entity* failEntity = nullptr;
    // A menu document (pause menu or level-end screen) is open.
    bool open = false;
    // The open document's entity, or null.
    zr_Entity* document = nullptr;

private:
    // Asks for the entity's deletion (deferred to the entity manager's next
    // update) and forgets it.
    static void release(zr_Entity*& entity);
    // The way out of the level: the loading picture fades in, the cursor hides
    // and the document goes.
    void closeToLeave();
    // The rating skeletons are deleted only at the next entity-manager update:
    // none may reach this menu with an animation message after it is gone.
    void stopListening();
};

// The in-game menu of the current state while it is a level, else null.
IngameMenu* currentIngameMenu();
// The HUD's pause button: the pause menu of the current level (user data unused).
void openPauseMenu(zrui::Event* event, void* user);
// Leave the level for a new main menu on the current pack's map list, or on
// the credits page; the pack's progress is saved first. They delete the level
// state, and with it its menu.
void exitToMapList();
void exitToCredits();
