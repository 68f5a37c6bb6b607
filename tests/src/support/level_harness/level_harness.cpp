/*
 * Runs a level without drawing by pushing SDL key events and moving a manual clock one step at a
 * time. Modules holds the window, engine and keyboard state for the harness's lifetime. play
 * builds on start, queue and step: it queues each step's keys one step ahead, runs the game's
 * update and compares the creatures' flags with those of the step before to build the outcome.
 */
#include "level_harness.h"

#include "engine_test_support.h"
#include "game/game.h"
#include "game/ingame_state.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "scoped_user_home.h"

#include <vexl/app.h>
#include <vexl/drawing_state.h>
#include <vexl/input.h>
#include <vexl/window.h>

#include <SDL.h>

#include <chrono>
#include <map>

namespace {

void pushKey(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

// Turns script actions into key events, keeping which keys are down.
class Keyboard {
public:

    // Queues the events of one step's actions. Keys pressed once are released
    // first, before the steering keys, so a held shift never turns 'd' into 'D'.
    void apply(const std::vector<ScriptAction>& actions) {
        releaseTaps();
        // Steering goes out before the taps, whatever the written order, so "jump left" and "left
        // jump" queue the same events. With several steering actions in one step, the last one
        // stays in force.
        for (ScriptAction action : actions) {
            switch (action) {
            case ScriptAction::Left:
                hold(SDLK_a);
                break;
            case ScriptAction::Right:
                hold(SDLK_d);
                break;
            case ScriptAction::Stop:
                hold(0);
                break;
            default:
                break;
            }
        }
        for (ScriptAction action : actions) {
            if (action == ScriptAction::Jump || action == ScriptAction::Bark) {
                const SDL_Keycode key = action == ScriptAction::Jump ? SDLK_SPACE : SDLK_LSHIFT;
                pushKey(SDL_KEYDOWN, key);
                // The key stays down until the next apply or releaseAll. play calls apply for each
                // step, even with no actions, so a tap there lasts one step.
                taps.push_back(key);
            }
        }
    }
    void releaseAll() {
        releaseTaps();
        hold(0);
    }

private:
    void releaseTaps() {
        for (SDL_Keycode key : taps) {
            pushKey(SDL_KEYUP, key);
        }
        taps.clear();
    }
    // Keeps at most one steering key down; 0 stands for none. Asking for the key already held
    // queues nothing, so repeating "left" in a script makes no second key press.
    void hold(SDL_Keycode key) {
        if (held == key) {
            return;
        }
        if (held != 0) {
            pushKey(SDL_KEYUP, held);
        }
        held = key;
        if (held != 0) {
            pushKey(SDL_KEYDOWN, held);
        }
    }

    SDL_Keycode held = 0;
    std::vector<SDL_Keycode> taps;
};

} // namespace

struct LevelHarness::Modules {
    explicit Modules(const std::filesystem::path& dataDir) {
        vexl::showWindow("level harness", 1920, 1080, false, {16, 9}, {16, 9});
        vexl::setScaleFactor(1080 / 720.0);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dataDir);
        zr_Game::initModules();
    }
    // The key releases are queued and read while the window and engine still exist. The game goes
    // before the modules it runs on, and the members, among them the app and the user folder, are
    // destroyed only after this body.
    ~Modules() {
        keyboard.releaseAll();
        vexl::updateInput();
        Game::destroyInstance();
        zr_Game::shutdownModules();
        std::filesystem::current_path(previous);
        vexl::destroyWindow();
    }

    // A per-user folder of the harness's own: a played level neither reads nor
    // changes the player's progress, and the configuration saved at the end has
    // its folder.
    ScopedUserHome userHome{"level_harness"};
    vexl::App app{"Zandrelo"};
    std::filesystem::path previous;
    zr_test::ManualEngineClock clock;
    Keyboard keyboard;
};

LevelHarness::LevelHarness(const std::filesystem::path& dataDir) : modules(std::make_unique<Modules>(dataDir)) {}

// Defined here because deleting Modules through the unique_ptr needs the complete type.
LevelHarness::~LevelHarness() = default;

Map& LevelHarness::start(const std::string& mapPath) {
    // Keys still held from an earlier level are released and read before the new one loads, so
    // they cannot steer it.
    modules->keyboard.releaseAll();
    vexl::updateInput();
    Game& game = Game::instance(); // before the level, which takes the game's kinds
    auto* state = new IngameState;
    game.setState(state);
    // The level reads files through the asset layer, which takes paths below the data folder only.
    const std::filesystem::path path(mapPath);
    // The working directory is the data folder, so with "/data" as that folder
    // "/data/xml/maps/a.xml" becomes "xml/maps/a.xml".
    state->loadMap(path.is_absolute() ? std::filesystem::relative(path).string() : mapPath);
    return *state->map;
}

void LevelHarness::queue(const std::vector<ScriptAction>& actions) { modules->keyboard.apply(actions); }

void LevelHarness::step() {
    // The integer division gives 16,666,666 ns, so 60 steps advance the clock by 40 ns less than a
    // second.
    modules->clock.advance(std::chrono::nanoseconds{1'000'000'000 / stepsPerSecond});
    Game::instance().update();
}

LevelOutcome LevelHarness::play(const std::string& mapPath, const InputScript& script, int maxSteps,
                                const StepObserver& observe) {
    const Map& map = start(mapPath);
    std::size_t next = 0;
    const auto queueStep = [&](int step) {
        std::vector<ScriptAction> actions;
        // next only moves forward, so each action is queued once; this relies on the script being
        // sorted by step.
        for (; next < script.lines.size() && script.lines[next].step <= step; ++next) {
            actions.push_back(script.lines[next].action);
        }
        queue(actions);
    };
    // No step runs before step 0 to read its keys, so they are queued and read here by hand.
    queueStep(0);
    vexl::updateInput();

    LevelOutcome outcome;
    // Each creature's rescue and removal flags after the last step, to count changes once.
    std::map<const Quenvik*, std::pair<bool, bool>> seen;
    for (int step = 0; step < maxSteps && !outcome.ended; ++step) {
        // Keys queued now are read at the end of this step: an action listed at step 5 is queued
        // in round 4 and seen by the level in step 5.
        queueStep(step + 1);
        this->step();

        std::map<const Quenvik*, std::pair<bool, bool>> now;
        outcome.leftBehind = 0;
        for (const Quenvik* creature : map.creatures) {
            const auto before = seen.find(creature);
            const bool wasRescued = before != seen.end() && before->second.first;
            const bool wasRemoved = before != seen.end() && before->second.second;
            // A rescue counts when its flag first shows, and a removal counts as a death only
            // without a rescue, so a creature rescued in step 8 and removed in step 9 adds one to
            // rescued and none to died.
            if (creature->rescued && !wasRescued) {
                ++outcome.rescued;
            } else if (creature->removeFlag && !creature->rescued && !wasRemoved) {
                ++outcome.died;
            }
            if (!creature->removeFlag) {
                ++outcome.leftBehind;
            }
            now[creature] = {creature->rescued, creature->removeFlag};
        }
        // Only creatures of the step just run are kept, so the entry of one that has left the
        // level is dropped.
        seen.swap(now);
        outcome.steps = step + 1;
        outcome.ended = !map.endArmed;
        outcome.leaderSaved = map.leaderSaved;
        outcome.score = map.score;
        if (observe) {
            observe(step, map, outcome);
        }
    }
    modules->keyboard.releaseAll();
    vexl::updateInput();
    Game::instance().setState(nullptr);
    return outcome;
}
