/*
 * Turns the end of a level into a rating and feeds it into the player's progress. rate walks the
 * level's objects once and fills a LevelResult; addTo merges that into the statistics and the
 * map's record, and progress handles completion and unlocking. progress depends on the record's
 * completed mark, which addTo leaves alone. levelEndCreature picks the win animation from the
 * leader goal that rate found.
 */
#include "menu/level_result.h"

#include "map/map.h"
#include "objects/home.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "math/saturating.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The goal types whose goals count for the dogs rating.
constexpr std::array<std::string_view, 11> ratedGoalTypes = {
    "all", "normal", "big", "evil", "ghost", "bone", "sprinter", "jumper", "ball", "small", "inverse"};

bool rated(const std::string& type) {
    return std::find(ratedGoalTypes.begin(), ratedGoalTypes.end(), type) != ratedGoalTypes.end();
}

} // namespace

LevelResult LevelResult::rate(const Map& level) {
    LevelResult result;
    result.leaderSaved = level.leaderSaved;
    result.boneSaved = level.collectedTrophy != nullptr;
    for (const Entity* entity : level.entities) {
        const auto* goal = dynamic_cast<const Home*>(entity);
        if (!goal) {
            continue;
        }
        // dogsSaved starts true and a single open rated goal clears it, so a level with no rated
        // goal still counts as dogs saved.
        if (rated(goal->kind) && goal->open) {
            result.dogsSaved = false;
        }
        if (goal->leaderPortal) {
            result.leaderGoal = goal;
        }
    }
    return result;
}

void LevelResult::addTo(Statistics& statistics, std::int32_t score, MapData& record) const {
    statistics.points_collected = saturatingAdd(statistics.points_collected, score);
    statistics.highest_score = std::max(statistics.highest_score, score);
    // The flags gather over several runs, but perfect needs one run with all three: leader and
    // dogs in one run and the bone in the next set three flags and leave perfect false.
    record.dogs_saved = record.dogs_saved || dogsSaved;
    record.leader_saved = record.leader_saved || leaderSaved;
    record.bone_saved = record.bone_saved || boneSaved;
    record.perfect = record.perfect || perfect();
}

bool LevelResult::progress(MapData& record, Mappack& pack, Statistics& statistics) const {
    if (!leaderSaved && !record.completed) {
        return false;
    }
    if (!record.completed) {
        record.completed = true;
        pack.unlockNextMap();
    }
    const std::vector<MapData*>& maps = pack.loadMaps(true, false);
    // The search compares addresses, so record must be the very object in the pack's list; a copy
    // with equal contents is not found. In a pack of five maps only the record at position 4 gets
    // past the test below.
    const auto position = std::find(maps.begin(), maps.end(), &record);
    // A record outside its pack's list is no pack's last map.
    if (position == maps.end() || std::next(position) != maps.end()) {
        return true;
    }
    pack.completed = true;
    pack.save();
    MappackManager& manager = statistics.mappacks;
    manager.unlockNextPack();
    if (Mappack* following = manager.packAfter(&pack)) {
        following->loadMaps(false, true);
        following->unlockNextMap();
    }
    return true;
}

LevelEndCreature levelEndCreature(const Home* leaderGoal) {
    static constexpr std::array<std::pair<std::string_view, LevelEndCreature>, 9> creatures = {{
        {"big", {"dog_02_big", "run"}},
        {"evil", {"dog_03_evil", "run"}},
        {"ghost", {"dog_04_ghost", "run"}},
        {"bone", {"dog_05_bone", "run"}},
        {"sprinter", {"dog_06_sprinter", "run"}},
        {"jumper", {"dog_07_jumper", "walk"}},
        {"ball", {"dog_08_ball", "run"}},
        {"small", {"dog_09_small", "run"}},
        {"inverse", {"dog_10_inverse", "run"}},
    }};
    // The types "all" and "normal" have no row here and fall through to the plain creature.
    if (leaderGoal) {
        for (const auto& [type, creature] : creatures) {
            if (leaderGoal->kind == type) {
                return creature;
            }
        }
    }
    return {"dog_01_normal", "run"};
}
