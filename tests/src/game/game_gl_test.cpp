/*
 * Runs the Game singleton for real, in a window with the shipped data and the engine modules
 * around it, and checks how it handles states, music, input, pausing, drawing and settings. The
 * fixture opens the window, enters the data folder and starts the modules before a test asks for
 * Game::instance(), and takes these down with the game first. Tests then hand a state to setState,
 * drive update or draw, and look at what the state logged or at engine globals such as drawScale.
 * Recording states show which calls reach them, while real level and editor states show the effect
 * on a loaded map. Settings tests use a derived fixture with a private folder of links.
 */
#include "game/game.h"

#include "game/editor_state.h"
#include "game/game_state.h"
#include "game/ingame_state.h"
#include "game/soundmanager.h"
#include "long_sound_effects.h"
#include "map/map.h"
#include "objects/door.h"
#include "objects/switch.h"
#include "progression/mappack.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_engine/src/zr_audio.h"
#include "zr_resource/src/zr_resource.h"
#include "scoped_user_home.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"

#include <vexl/app.h>
#include <vexl/drawing_state.h>
#include <vexl/input.h>
#include <vexl/window.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A state that records what the game asks of it.
class ProbeState : public GameState {
public:
    // The log is held by reference and written even in the destructor, so the vector must outlive
    // the state.
    ProbeState(std::int32_t type, std::vector<const char*>& log, bool paused = false)
        : GameState(type), log(log), paused(paused) {}
    ~ProbeState() override { log.push_back("deleted"); }
    void update() override { log.push_back("update"); }
    void draw() override { log.push_back("draw"); }
    void drawForeground() override { log.push_back("foreground"); }
    bool isPaused() override { return paused; }

    std::vector<const char*>& log;
    bool paused;
};

// The game on a 1920 x 1080 canvas in the shipped data folder, with the
// engine modules around it.
class GameGl : public ::testing::Test {
protected:
    GameGl() : GameGl(ZR_TEST_DATA_DIR) {}
    // Takes the folder as a parameter so that a derived fixture can run the same setup on a data
    // folder of its own.
    explicit GameGl(const std::filesystem::path& dataFolder) {
        vexl::showWindow("game", 1920, 1080, false, {16, 9}, {16, 9});
        // 1080 / 720.0 is 1.5, so the 1920 x 1080 canvas measures 1280 x 720 in the game's units.
        vexl::setScaleFactor(1080 / 720.0);
        previous = std::filesystem::current_path();
        // Tests use relative paths such as "xml/maps/LP1/0001.xml", so the data folder has to be
        // the working directory.
        std::filesystem::current_path(dataFolder);
        zr_Game::initModules();
        // This is a global that the '+' key changes, so it is set back here to keep one test's
        // speed out of the next.
        creatureAnimationSpeed = 1.0;
    }
    // Undoes the setup in reverse: the game goes while the modules and the window still exist,
    // then the modules, and the window last.
    ~GameGl() override {
        Game::destroyInstance();
        zr_Game::shutdownModules();
        std::filesystem::current_path(previous);
        vexl::destroyWindow();
    }

    ScopedUserHome userHome{"game_gl"}; // before the application, which takes its per-user folder
    vexl::App app{"Zandrelo"};
    std::filesystem::path previous;
    // Members are destroyed after the destructor body, so the log still exists while
    // Game::destroyInstance runs there.
    std::vector<const char*> log;
};

// Sends a key press with no release after it, so the key counts as held through later updates. A
// failed ASSERT returns from this helper only; the calling test goes on.
void holdKey(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    vexl::updateInput();
}

TEST_F(GameGl, ScreenSizesScaleAndKindsFromTheCanvas) {
    Game& game = Game::instance();
    EXPECT_EQ(&game, &Game::instance());
    // From the scale factor of 1.5: 1920 / 1.5 = 1280 and 1080 / 1.5 = 720. The game's own scale
    // is then 1280 / 480, about 2.67.
    EXPECT_EQ(game.screenMax, 1280);
    EXPECT_EQ(game.screenMin, 720);
    EXPECT_DOUBLE_EQ(game.scale, 1280 / 480.0);
    EXPECT_DOUBLE_EQ(drawScale, game.scale);
    std::vector<std::string> kinds;
    for (const auto& [name, kind] : game.quenvikTypes) {
        kinds.push_back(name);
    }
    // The comparison includes the iteration order of the kinds, which is alphabetical, so a new
    // kind belongs at its sorted place here.
    EXPECT_EQ(kinds, (std::vector<std::string>{"dandrik", "diver", "evil", "fat", "ghost", "inverted", "pogo",
                                               "quenvik", "small", "wheelie"}));
    EXPECT_FALSE(game.arcadeEnabled);
    EXPECT_EQ(game.state, nullptr);
}

TEST_F(GameGl, WithDefaultSettingsAFullHdDesktopGetsThe1024Pictures) {
    // Neither the desktop's size nor the GL limit nor the memory counts.
    zr_Resource::forgetTextureSize();
    EXPECT_EQ(zr_Resource::chooseTextureSize(), 1024);
}

TEST_F(GameGl, HoldingTReloadsTheKindsInPlace) {
    Game& game = Game::instance();
    // The address is kept as well as the value: a reload must refill the existing objects, because
    // pointers to a kind would dangle if the map were rebuilt.
    QuenvikType* before = &game.quenvikTypes.at("quenvik");
    const double jumpHeight = before->jump_height;
    // A wrong value that only a fresh read of the kinds can replace; without it, an update that
    // reloaded nothing would pass too.
    before->jump_height = -1.0;
    holdKey('t');
    game.setState(new ProbeState(GameState::editor, log));
    game.update();
    EXPECT_EQ(&game.quenvikTypes.at("quenvik"), before);
    EXPECT_EQ(before->jump_height, jumpHeight);
    EXPECT_EQ(game.quenvikTypes.size(), 10u);
}

TEST_F(GameGl, SetStateDeletesThePreviousStateAtOnce) {
    Game& game = Game::instance();
    std::vector<const char*> first;
    // The two states write to separate logs, so the "deleted" entry can be tied to the first one.
    // setState takes ownership, hence the bare new.
    game.setState(new ProbeState(GameState::editor, first));
    game.setState(new ProbeState(GameState::editor, log));
    EXPECT_EQ(first, (std::vector<const char*>{"deleted"}));
    // Installing a state does not update or draw it; that waits for the game's next update or
    // draw.
    EXPECT_TRUE(log.empty());
}

// The game's sound manager while it lives, with music and effects on.
class GameSounds {
public:
    explicit GameSounds(Game& game) : game(game) {
        // The manager is initialised before the game gets its address, so the game does not see a
        // half-built one.
        sounds.init(musicMuted, effectsMuted, musicVolume, game.quenvikTypes);
        game.soundmanager = &sounds;
    }
    // The body runs before the sounds member is destroyed, so the game's pointer is cleared while
    // the manager is still whole. The game itself must outlive this object.
    ~GameSounds() {
        sounds.stopMusic();
        game.soundmanager = nullptr;
    }
    // The game holds the address of the sounds member, and destroying a copy would clear that
    // pointer too early.
    GameSounds(const GameSounds&) = delete;
    GameSounds& operator=(const GameSounds&) = delete;

private:
    Game& game;
    bool musicMuted = false;
    bool effectsMuted = false;
    std::int32_t musicVolume = 100;
    Soundmanager sounds;
};

TEST_F(GameGl, TheNewStatesTypeChoosesTheMusic) {
    Game& game = Game::instance();
    const GameSounds sounds(game);
    Mappack pack;
    pack.bgm = "sfx/bgm/game1.ogg";
    // Joins the names of the tracks that are playing, so two at once give "menu.ogggame1.ogg" and
    // match no case.
    const auto playing = [] {
        std::string names;
        for (const char* name : {"menu.ogg", "game1.ogg"}) {
            if (zr_Audio::isPlaying(*zr_Resource::instance->findSound(name))) {
                names += name;
            }
        }
        return names;
    };
    struct Case {
        std::int32_t type;
        Mappack* pack;
        const char* music;
    };
    // The order matters: each case starts with the music the one before it left. The repeated menu
    // case checks that entering the menu again keeps its track going.
    const Case cases[] = {
        {GameState::ingame, nullptr, ""}, // a level needs its pack: nothing starts
        {GameState::menu, nullptr, "menu.ogg"},
        {GameState::menu, nullptr, "menu.ogg"},
        {GameState::ingame, &pack, "game1.ogg"}, // the file name of the pack's music path
        {GameState::editor, &pack, "game1.ogg"}, // other types keep what plays
        {GameState::menu + 1, &pack, "game1.ogg"},
        {GameState::menu, &pack, "menu.ogg"},
    };
    for (const Case& c : cases) {
        // The pack has to be in place before setState, which picks the music during the call.
        game.currentMappack = c.pack;
        game.setState(new ProbeState(c.type, log));
        EXPECT_EQ(playing(), c.music) << "type " << c.type;
    }
    // The pack is a local variable, so the game must let go of it before the test returns.
    game.currentMappack = nullptr;
}

TEST_F(GameGl, AStateWhoseMusicFailsIsDeletedAndThePreviousOneStays) {
    Game& game = Game::instance();
    const GameSounds sounds(game);
    // The raw pointer is kept only to compare with game.state later; the game owns the object.
    auto* current = new ProbeState(GameState::editor, log);
    game.setState(current);
    Mappack pack;
    pack.bgm = "sfx/bgm/unlisted.ogg";
    game.currentMappack = &pack;
    std::vector<const char*> refused;
    // Ownership passes to setState even when it throws: it deletes the refused state itself, so a
    // caller must not delete it again.
    EXPECT_THROW(game.setState(new ProbeState(GameState::ingame, refused)), std::runtime_error);
    EXPECT_EQ(refused, (std::vector<const char*>{"deleted"}));
    EXPECT_EQ(game.state, current);
    // An empty log means the old state was neither deleted nor stepped during the failed change.
    EXPECT_TRUE(log.empty());
    game.currentMappack = nullptr;
}

TEST_F(GameGl, SwitchesAndDoorsClickThroughTheGamesSoundManager) {
    Game& game = Game::instance();
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("game_gl_sounds_" + std::to_string(getpid()));
    {
        // The inner block ends the life of the sound effects before their folder is removed.
        zr_test::LongSoundEffects effects(folder);
        game.soundmanager = &effects.sounds();
        struct Case {
            const char* what;
            std::function<void()> act;
            std::set<std::string> played;
        };
        const Case cases[] = {
            {"a lever toggled", [] { Switch(0, 0, 0, 1, 0, "switch", "").toggle(); }, {"switch.ogg"}},
            {"a button pressed", [] { Switch(0, 0, 0, 1, 0, "schalter", "").onCollision(nullptr); }, {"switch.ogg"}},
            {"a door triggered", [] { Door(0, 0).trigger(1); }, {"switch.ogg"}},
        };
        for (const Case& c : cases) {
            c.act();
            EXPECT_EQ(effects.playing(), c.played) << c.what;
            // Silences the effect, so the next case cannot pass on a sound left over from this
            // one.
            effects.stopAll();
        }
        game.soundmanager = nullptr;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(GameGl, TheFirstLevelStepResetsTheFrameLimiterOnce) {
    Game& game = Game::instance();
    auto* state = new IngameState;
    game.setState(state);
    state->loadMap("xml/maps/LP1/0001.xml");
    vexl::FrameLimiter& limiter = vexl::windowPointer->limiter;
    // Puts in values that differ from the reset ones, 5 against 0 and 3 against 1, so a reset
    // shows in both counters.
    const auto measured = [&limiter] {
        limiter.numberOfChecks = 5;
        limiter.stepsPerFrame = 3;
    };
    measured();
    game.update();
    EXPECT_EQ(limiter.numberOfChecks, 0u);
    EXPECT_EQ(limiter.stepsPerFrame, 1u);
    // The counters are filled again, so the second update proves that the reset belongs to the
    // first level step alone.
    measured();
    game.update();
    EXPECT_EQ(limiter.numberOfChecks, 5u) << "later steps leave the limiter alone";
    EXPECT_EQ(limiter.stepsPerFrame, 3u);
}

TEST_F(GameGl, PlusHeldForOneSecondRaisesTheAnimationSpeedBySix) {
    Game& game = Game::instance();
    game.setState(new ProbeState(GameState::editor, log));
    holdKey('+');
    // Sixty updates stand for one second. They take the speed from the fixture's 1.0 to 7.0, on
    // average 0.1 per update; the tolerance absorbs the rounding of the repeated additions.
    for (int step = 0; step < 60; ++step) {
        game.update();
    }
    EXPECT_NEAR(creatureAnimationSpeed, 7.0, 1e-9);
}

// A queued deletion shows whether the entity manager stepped.
zr_Entity* queuedForDeletion() {
    zr_Entity* entity = zr_EntityFactory::instance->create("zr_node", zr_PropertyMap());
    // As a child of the root the entity is counted there until the manager carries out the
    // deletion, so the root's child count tells whether it has stepped.
    zr_EntityManager::instance->getRoot()->addChild(entity);
    zr_EntityManager::instance->deleteEntity(entity);
    return entity;
}

// Only the load queue goes on behind a pause: a level paused before its
// pictures arrived would otherwise keep the loading picture over its menu.
TEST_F(GameGl, APausedStateStillStepsAndLoadsButHoldsTheEngineModules) {
    Game& game = Game::instance();
    auto* state = new ProbeState(GameState::ingame + 1, log, true);
    game.setState(state);
    queuedForDeletion();
    zr_GfxResource* picture = nullptr;
    ASSERT_TRUE(zr_Resource::instance->getGfx("ground.png", picture));
    // The picture must still be waiting here, or the empty queue after the updates would prove
    // nothing.
    ASSERT_NE(zr_Resource::instance->getQueueSize(), 0);
    const auto children = [] { return zr_EntityManager::instance->getRoot()->getChildren().size(); };
    // Counted after the deletion was queued, so the doomed entity is included: the number holds
    // during the pause and drops by one afterwards.
    const std::size_t before = children();
    for (int step = 0; step < 10; ++step) {
        game.update();
    }
    EXPECT_EQ(zr_Resource::instance->getQueueSize(), 0) << "the load stalled behind the pause";
    zr_Resource::releaseGfx(picture);
    // Ten updates of the game give ten of the state: a paused state is still stepped, and it
    // decides itself what to hold back.
    EXPECT_EQ(log, std::vector<const char*>(10, "update"));
    EXPECT_EQ(children(), before) << "the entity manager is held";
    state->paused = false;
    game.update();
    EXPECT_EQ(children(), before - 1);
}

TEST_F(GameGl, WithoutAStateNothingIsDrawnAndTheLayersDrawTheState) {
    Game& game = Game::instance();
    // With no state set, this draw has to return without touching one; the log below holds only
    // the second draw, background before foreground.
    game.draw();
    game.setState(new ProbeState(GameState::editor, log));
    game.draw();
    EXPECT_EQ(log, (std::vector<const char*>{"draw", "foreground"}));
}

TEST_F(GameGl, ALevelStateIsTheCurrentMapAndStepsItsLevel) {
    Game& game = Game::instance();
    auto* state = new IngameState;
    game.setState(state);
    EXPECT_EQ(game.currentMap(), state->map.get());
    EXPECT_EQ(game.currentMainMenu(), nullptr);
    state->loadMap("xml/maps/LP1/0001.xml");
    ASSERT_FALSE(state->map->creatures.empty());
    const Quenvik* creature = state->map->creatures.front();
    // The height is read from the engine entity rather than the creature, so the check covers the
    // physics as well.
    const float y = creature->engineEntity->getProperty("position").getValue<zr_Vector3>().y;
    for (int step = 0; step < 30; ++step) {
        game.update();
    }
    EXPECT_FALSE(state->firstUpdate);
    EXPECT_FALSE(state->isPaused()) << "no menu is open";
    EXPECT_NE(creature->engineEntity->getProperty("position").getValue<zr_Vector3>().y, y)
        << "the level and the physics stepped";
}

TEST_F(GameGl, AnEditorStateHoldsAndDrawsALevelWithoutSteppingIt) {
    Game& game = Game::instance();
    auto* state = new EditorState;
    game.setState(state);
    EXPECT_EQ(state->type, GameState::editor);
    EXPECT_EQ(game.currentMap(), nullptr) << "not a running level";
    state->map->load("xml/maps/LP1/0001.xml");
    ASSERT_FALSE(state->map->creatures.empty());
    const Quenvik* creature = state->map->creatures.front();
    // These are compared exactly later on, since a level that is not stepped should leave them
    // untouched.
    const float x = creature->x;
    const float y = creature->y;
    for (int step = 0; step < 30; ++step) {
        game.update();
    }
    EXPECT_FALSE(state->isPaused());
    EXPECT_EQ(creature->x, x) << "the level stepped";
    EXPECT_EQ(creature->y, y) << "the level stepped";
    // Drawing the level takes the zoom of its camera; its foreground would
    // set the base scale again.
    drawScale = 0.0;
    game.draw();
    EXPECT_EQ(drawScale, state->map->camera.getZoom());
}

TEST_F(GameGl, LevelDebugKeysActOnlyInALevel) {
    Game& game = Game::instance();
    auto* state = new IngameState;
    game.setState(state);
    state->loadMap("xml/maps/LP1/0001.xml");
    // One object fewer than the file holds, until the level is read again.
    const std::size_t count = state->map->entities.size();
    ASSERT_GT(count, 0u);
    // The list holds plain pointers, so the entry is removed along with the object and no dangling
    // pointer is left for the reload to meet.
    delete state->map->entities.back();
    state->map->entities.pop_back();
    holdKey('l');
    game.update();
    EXPECT_EQ(state->map->entities.size(), count) << "'l' built the level again";
    EXPECT_EQ(state->map->path, "xml/maps/LP1/0001.xml");

    // This deletes the level state, so the local state pointer must not be used from here on.
    game.setState(new ProbeState(GameState::editor, log));
    game.update(); // 'l' still held: nothing to reload, nothing breaks
    EXPECT_EQ(game.currentMap(), nullptr);
}

TEST_F(GameGl, QuitFlagEndsTheRunLoop) {
    Game& game = Game::instance();
    EXPECT_FALSE(game.shouldQuit());
    // shouldQuit follows the flag directly, with no update in between.
    game.quit = true;
    EXPECT_TRUE(game.shouldQuit());
}

// The shipped data folder with a settings folder of its own.
class ArcadeGameGl : public GameGl {
protected:
    // The argument is evaluated before the base constructor runs, so the folder is ready when the
    // game modules start. prepare and folder are static because no object exists yet at that
    // point.
    ArcadeGameGl() : GameGl(prepare()) {}
    // Runs before the base destructor: it leaves the folder first, then deletes it. remove_all
    // deletes the links themselves and does not follow them, so the shipped data stays.
    ~ArcadeGameGl() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder());
    }

    static std::filesystem::path folder() {
        return std::filesystem::temp_directory_path() / ("game_arcade_" + std::to_string(getpid()));
    }
    static std::filesystem::path prepare() {
        // Clears what an earlier run with the same process id may have left, as create_symlink
        // fails on a name that exists.
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder() / "zr_persistence");
        for (const auto& entry : std::filesystem::directory_iterator(ZR_TEST_DATA_DIR)) {
            // The settings folder is a real directory instead of a link, so files written by the
            // tests do not land in the shipped data.
            if (entry.path().filename() != "zr_persistence") {
                std::filesystem::create_symlink(entry.path(), folder() / entry.path().filename());
            }
        }
        return folder();
    }
};

TEST_F(ArcadeGameGl, ArcadeSettingIsANonZeroNumberAndMovesLaterSettingsToTheArcadeFolder) {
    struct Case {
        const char* text; // nullptr: no "game" group at all
        bool enabled;
    };
    // "2" shows that a number other than 1 also switches the setting on, and "true" that a word
    // does not count as a number.
    const Case cases[] = {{nullptr, false}, {"1", true}, {"2", true}, {"0", false}, {"true", false}};
    for (const Case& c : cases) {
        // Removes the previous case's file, so the nullptr case really runs without one.
        std::filesystem::remove(folder() / "zr_persistence" / "game.xml");
        if (c.text) {
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before the game reads it.
            std::ofstream(folder() / "zr_persistence" / "game.xml")
                << "<Persistence><arcade_enabled>" << c.text << "</arcade_enabled></Persistence>";
        }
        // A case with the setting on leaves "arcade" here, which would spoil the check of a
        // following case with it off.
        zr_Persistence::instance->platform = "windows";
        // The setting is read when the game is created, so each case needs a new instance.
        Game::destroyInstance();
        const Game& game = Game::instance();
        const std::string text = c.text ? c.text : "(none)";
        EXPECT_EQ(game.arcadeEnabled, c.enabled) << text;
        EXPECT_EQ(zr_Persistence::instance->platform, c.enabled ? "arcade" : "windows") << text;
    }
    zr_Persistence::instance->platform = "windows";
}

} // namespace
