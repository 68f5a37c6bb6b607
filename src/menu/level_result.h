#pragma once

#include <cstdint>
#include <string>

class Home;
class Map;
class MapData;
class Mappack;
class Statistics;

// What one finished run earned, and how it turns into progress: the ratings
// of the level-end screen, the map record's flags, the statistics' points, and
// the unlocking of maps and packs. Touches no screen, sound or engine entity.
class LevelResult {
public:
    // Rates the level as it stands at its end. Dogs saved: every goal of a
    // known type ("all" or one of the ten kinds' types) is closed; goals of any
    // other type are not looked at, and no such goal counts as saved. The
    // leader goal is the last leader portal in the level's object list.
    static LevelResult rate(const Map& level);

    // Both are whole when the leader was saved, the dogs and the bone in this run.
    bool perfect() const { return leaderSaved && dogsSaved && boneSaved; }

    // The score goes into the statistics' points and highest score; the
    // ratings are added to the record's flags (nothing is ever cleared).
    void addTo(Statistics& statistics, std::int32_t score, MapData& record) const;

    // Unlocks what a completed map opens, when the leader was saved now or the
    // map was completed before: a first completion marks the record and opens
    // the pack's first locked map; the pack's last map marks the pack
    // completed, saves it, opens the manager's first locked pack and the first
    // locked map of the pack that follows this one. Returns whether it ran
    // (the "next" button is bound exactly then). Saves neither the record nor
    // the statistics.
    bool progress(MapData& record, Mappack& pack, Statistics& statistics) const;

    bool leaderSaved = false;
    bool dogsSaved = true;
    bool boneSaved = false;
    // The last leader portal of the level, open or closed; null when the level has none.
    const Home* leaderGoal = nullptr;
};

// A skeleton of the level-end screen and the animation it plays.
struct LevelEndCreature {
    const char* skeleton;
    const char* animation;
};

// The creature running across the screen after a win, by the leader goal's
// type; a win without a leader goal gets the plain creature.
LevelEndCreature levelEndCreature(const Home* leaderGoal);
