#pragma once

#include "progression/achievement_list.h"
#include "progression/mappack_manager.h"
#include "progression/trophy_list.h"

#include <cstdint>
#include <string>

// The player's progress for the whole run: play counters kept in the per-user
// "persistence.xml", and the trophy list, the achievements and the pack manager.
// Callers change the counters directly.
class Statistics {
public:
    // Loads the trophies, the achievements and the pack list (which throws
    // "Couldn't load ..." when it does not parse), makes the per-user folders and
    // reads the counters.
    Statistics();
    ~Statistics();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    // Writes the counters; a failure is logged and loses nothing on disk.
    void save() const;
    // Pack completion (three quarters) and trophies found (one quarter), in
    // hundredths of a percent as the two are added, at most 10000.
    std::int32_t totalPercent() const;
    std::string completionText() const;
    // The packs of the per-user download list, made on the first call.
    MappackManager* downloadedPacks();
    // One line of counters or trivia; the arcade edition always shows its name.
    std::string randomLine() const; // arcade: the running game's flag
    std::string randomLine(bool arcade) const;

    std::string filePath() const;

    std::int32_t quenviks_saved = 0;
    std::int32_t quenviks_killed = 0;
    std::int32_t time_played = 0;
    std::int32_t points_collected = 0;
    std::int32_t levels_started = 0;
    std::int32_t credits_seen = 0;
    std::int32_t game_started = 0;
    std::int32_t bombs_exploded = 0;
    std::int32_t burgers_eaten = 0;
    std::int32_t buttons_clicked = 0;
    std::int32_t highest_score = 0;
    bool first_start = true;
    bool start_in_fullscreen = true;
    std::int32_t persistence_version = 0;
    bool voted = false;
    TrophyList trophies;
    AchievementList achievements;
    MappackManager mappacks;
    double onlineScore = 0;

private:
    MappackManager* downloaded = nullptr;
};
