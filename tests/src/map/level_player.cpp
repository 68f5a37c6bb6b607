// Plays one map with an input script and prints how the level goes, to record and
// tune the scripts that win our maps. Needs a display (run it under xvfb-run).
#include "level_harness/level_harness.h"

#include "map/map.h"
#include "quenvik/quenvik.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// Returns the exit code for bad arguments, so main can end with it directly; 2 keeps them apart
// from a level that was not won, which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: zandrelo_level_player <map> [<input script>] [--steps N] [--every K]\n"
                 "  <map>     maps/LP1/0001.xml (below data/xml) or a map file\n"
                 "  script    default: tests/fixtures/level_inputs/<pack folder>/<map stem>.txt\n"
                 "  --steps   steps to run at most (default 10800, three minutes)\n"
                 "  --every   print a line every K steps (default 30) and at every rescue or death\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string map;
    std::string scriptPath;
    int steps = 180 * LevelHarness::stepsPerSecond;
    int every = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--steps" || arg == "--every") && i + 1 < argc) {
            (arg == "--steps" ? steps : every) = std::atoi(argv[++i]);
        } else if (map.empty()) {
            map = arg;
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return usage();
        }
    }
    // atoi yields 0 for text that is no number; refusing it here also keeps the step % every below
    // from dividing by zero.
    if (map.empty() || every <= 0) {
        return usage();
    }
    const std::filesystem::path project(ZR_PROJECT_DIR);
    // A path that exists as given wins over one below data/xml, and only the latter gets a default
    // script. For example maps/LP1/0001.xml looks for LP1/0001.txt among the level inputs and is
    // loaded as xml/maps/LP1/0001.xml.
    if (!std::filesystem::exists(map) && std::filesystem::exists(project / "data/xml" / map)) {
        if (scriptPath.empty()) {
            const std::filesystem::path path(map);
            scriptPath = (project / "tests/fixtures/level_inputs" / path.parent_path().filename() /
                          (path.stem().string() + ".txt"))
                             .string();
        }
        map = "xml/" + map;
    } else {
        // Made absolute so that the path stays valid if the working directory changes before the
        // map is loaded.
        map = std::filesystem::absolute(map).string();
    }
    try {
        InputScript script;
        // A script that does not exist is no error: the level is played without input, and the
        // printed line tells which path was tried.
        if (!scriptPath.empty() && std::filesystem::exists(scriptPath)) {
            script = InputScript::read(scriptPath);
            std::printf("script %s\n", scriptPath.c_str());
        } else {
            std::printf("no script%s%s: no input\n", scriptPath.empty() ? "" : " at ", scriptPath.c_str());
        }
        LevelHarness harness(project / "data");
        int lastEvents = 0;
        const LevelOutcome outcome = harness.play(map, script, steps, [&](int step, const Map& level,
                                                                          const LevelOutcome& sofar) {
            const int events = sofar.rescued + sofar.died;
            // Between the regular lines, a step is printed only if the sum of rescued and died has
            // changed: with every at 30, step 45 appears if a creature was rescued in it.
            if (step % every != 0 && events == lastEvents) {
                return;
            }
            lastEvents = events;
            std::printf("step %5d  rescued %d died %d left %d", step, sofar.rescued, sofar.died, sofar.leftBehind);
            for (const Quenvik* creature : level.creatures) {
                // A star marks the leader, g a creature on the ground and z one that has not
                // joined, as in *quenvik(120,300)g.
                std::printf("  %s%s(%.0f,%.0f)%s%s", creature->leader ? "*" : "", creature->typeName().c_str(),
                            creature->x, creature->y, creature->onGround ? "g" : "",
                            creature->joined ? "" : "z");
            }
            std::printf("\n");
        });
        std::printf("%s after %d steps: %s, leader %s, rescued %d, died %d, left behind %d, score %d\n",
                    outcome.won() ? "WON" : "NOT WON", outcome.steps, outcome.ended ? "ended" : "still running",
                    outcome.leaderSaved ? "saved" : "not saved", outcome.rescued, outcome.died, outcome.leftBehind,
                    outcome.score);
        // The exit code lets a calling script tell a win (0) from a level not won (1) and from an
        // error (2).
        return outcome.won() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
