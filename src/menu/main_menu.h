#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MapData;
class Mappack;
class zr_Entity;
namespace zrui {
class Event;
}

// The screen between levels: a main page (start, maps, options, credits, exit),
// an options page, a credits page, the pack list and a pack's map list, each a UI document entity, over an
// animated skeleton background. Held by the menu state; it owns no UI objects
// (the scene tree does) and only asks for their deletion.
class MainMenu {
public:
    // Page numbers that the exit button reads.
    static constexpr std::int32_t mainPage = 0;
    static constexpr std::int32_t optionsPage = 1;
    static constexpr std::int32_t packListPage = 2;
    static constexpr std::int32_t creditsPage = 9;

    // Where the start button leads: the first unfinished pack (else the first
    // pack) and in it the first unfinished map (-1: every map is finished). No
    // pack at all gives a null pack.
    struct StartPoint {
        Mappack* pack = nullptr;
        std::int32_t map = -1;
    };

    // Zooms the camera out, shows the background and the cursor, opens the main
    // page. Needs the game, the entity factory and manager, and the camera.
    MainMenu();
    // Hides the cursor and deletes the background; the page is left to its
    // own deletion (the start paths have asked for it already).
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Resets the input latches and the camera, stores the number and builds the
    // main (0), options (1) or pack list (2 or 3) page; other numbers build
    // nothing. The step clock is reset afterwards.
    void showPage(std::int32_t number);
    // Asks the shown page's entity for its deletion and makes a detached
    // "zr_rocket" entity for "ui/" + file: the caller adds the buttons and
    // attaches it.
    zr_Entity* createDocument(const std::string& file);
    void showCredits();
    // Starts map number index of the game's current pack (an index of 0 or
    // less: the first). An index past the list, or no current pack, shows the
    // main page again and logs.
    void startPackMap(std::int32_t index);

    // Button callbacks: (event, menu); the event is not read and may be null.
    static void showMainPage(zrui::Event* event, void* menu);
    static void showOptions(zrui::Event* event, void* menu);
    static void onStart(zrui::Event* event, void* menu);
    static void onCredits(zrui::Event* event, void* menu);
    static void onExit(zrui::Event* event, void* menu);
    // The page operations without an event; nothing in the game calls them.
    static void openMainPage(void* menu);
    static void openOptions(void* menu);
    static void openPackList(void* menu);
    // The pack list through showPage (page number 2) on the current main menu;
    // the arguments are not read. Nothing in the game binds it.
    static void onPackListPage(zrui::Event* event, void* menu);
    // The pack list: every pack reloaded from disk and listed with its
    // percentage; a click on an unlocked pack opens its map list.
    static void showPackList(zrui::Event* event, void* menu);
    // The map list of the game's current pack; a click on an unlocked map starts it.
    void showMapList();
    // Pack and map buttons: the index comes from the clicked element's
    // attribute "mappack" or "map"; without it (or with no event) nothing happens.
    static void onMappack(zrui::Event* event, void* menu);
    static void onMap(zrui::Event* event, void* menu);

    // The start rule over the packs, in list order; fetches the chosen pack's
    // records.
    static StartPoint findStart(const std::vector<Mappack*>& packs);

    zr_Entity* document = nullptr;   // the shown page, owned by the scene tree
    zr_Entity* background = nullptr; // the skeleton, deleted with the menu
    std::int32_t page = mainPage;

private:
    // A page with one "back" button to the main page.
    void showBackPage(const std::string& file);
    // The fallback of the start paths: the main page again.
    void returnToMainPage();
};

// A new menu state becomes current (which deletes the current state and with
// it any menu or level). Nothing in the game calls it.
void returnToMainMenu();
// Flip the sound manager's music or effects switch and write the player's
// configuration. Nothing in the game calls them: the options page has no
// sound switches.
void toggleMusicAndSave();
void toggleEffectsAndSave();

// Starts a level from a copy of a map record: a new level state becomes
// current (which destroys the menu state, if that was current), the map file
// "xml/" + path is loaded and, unless skipHud, the HUD is shown.
void startMap(MapData record, bool skipHud);
