#pragma once

#include "input_script.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Map;

// How a played level came out.
struct LevelOutcome {
    int steps = 0;            // level steps run
    bool ended = false;       // no creature or no leader was left: the end countdown started
    bool leaderSaved = false; // a goal rescued a leader
    int rescued = 0;          // creatures that entered a goal, leaders included
    int died = 0;             // creatures that died (fell out, crushed, hazards)
    int leftBehind = 0;       // creatures still in the level at the last step
    int score = 0;            // the level's points

    // The level's result counts as won when it ended with its leader saved.
    bool won() const { return ended && leaderSaved; }
    int lost() const { return died + leftBehind; }
};

// Plays levels as the running game does, headless of drawing: a window (for the
// input the level reads), the engine modules, the shipped data folder as working
// directory, and a driven engine clock at 60 steps per second. The input script
// presses and releases real keys, so the player input reads them as from a
// keyboard. One harness at a time per process.
class LevelHarness {
public:
    // Called after every step with the step's number (from 0), the level and the outcome so far.
    using StepObserver = std::function<void(int step, const Map& map, const LevelOutcome& sofar)>;

    explicit LevelHarness(const std::filesystem::path& dataDir);
    ~LevelHarness();
    LevelHarness(const LevelHarness&) = delete;
    LevelHarness& operator=(const LevelHarness&) = delete;

    // Loads the map (relative to the data folder, e.g. "xml/maps/LP1/0001.xml", or
    // absolute) as the level state of the game and steps it until the level ends
    // or maxSteps ran. Key actions listed at step s are seen by the level in step s.
    LevelOutcome play(const std::string& mapPath, const InputScript& script, int maxSteps,
                      const StepObserver& observe = {});

    // The pieces of play for callers that drive the level themselves. start loads
    // the map as the level state (releasing every key); queue presses and releases
    // keys, which the engine reads at the end of the next step, so the level sees
    // them in the step after it; step advances the clock by one step and runs the
    // game's step (level, then engine modules; no drawing).
    Map& start(const std::string& mapPath);
    void queue(const std::vector<ScriptAction>& actions);
    void step();

    static constexpr int stepsPerSecond = 60;

private:
    struct Modules;
    std::unique_ptr<Modules> modules;
};
