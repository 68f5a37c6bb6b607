#pragma once

#include <cctype>
#include <ostream>
#include <string>

// The shipped maps whose recorded input scripts the end-to-end tests play on
// the real keyboard, one of every pack. The game waits at each step of the
// script while its keys go out, so they reach the level in their steps (those
// of step 0 in step 1, the first the keyboard can reach); the level tests also
// check that these scripts win with their actions moved a few steps either
// way, so that a run does not hang on one exact step.

namespace zr_test {

struct KeyboardRun {
    const char* pack;  // folder below maps/ and below the scripts' folder
    const char* map;   // file stem of the map and of its script
    const char* needs; // what the run shows the keyboard doing
};

inline constexpr KeyboardRun keyboardRuns[] = {
    {"LP1", "035_Level13", "jumps while walking, up the stepping stones"},
    {"ball", "040_movingball", "walking onto the button and riding the lift"},
    {"LP2", "013_bombcar", "a jump while walking (Hop Along)"},
    {"wheelie", "020_Level07", "walking through a portal"},
    {"bombrun", "0004P", "a bark that wakes the far follower, then waiting for the bomb"},
    {"bone", "040_power dog", "a jump up a step from its foot"},
};

inline void PrintTo(const KeyboardRun& run, std::ostream* out) { *out << run.pack << "/" << run.map; }

// "bone_040_power_dog": a test name of letters, digits and underscores.
inline std::string keyboardRunName(const KeyboardRun& run) {
    std::string name = std::string(run.pack) + "_" + run.map;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// Steps by which the level tests move the keyboard runs' actions.
inline constexpr int keyboardSlackSteps = 10;

} // namespace zr_test
