#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MapData;

// A level pack: its definition from the data folder's "xml/" + path +
// "mappack.xml", the player's progress on it from the per-user progress file,
// and the records of its maps, taken from the built-in map list by prefix.
class Mappack {
public:
    Mappack();
    explicit Mappack(const std::string& packPath);
    ~Mappack();
    Mappack(const Mappack&) = delete;
    Mappack& operator=(const Mappack&) = delete;

    void setDefaults();
    // Fills the map list when it is empty or reload is set; a reload deletes the
    // old records, so positions taken before it are stale.
    std::vector<MapData*>& loadMaps(bool showLoading, bool reload);
    void addMap(const std::string& mapPath);
    // The player's flags from the progress file, then the selection margin opens
    // the first unfinished maps.
    void loadProgress();
    void save();
    // 0 to 100: a perfect map counts fully, a completed one half. Throws
    // std::runtime_error on counts beyond 100 %.
    std::int32_t percentComplete() const;
    // Opens and saves the first locked map.
    void unlockNextMap();

    std::string progressFilePath() const;

    // The built-in map list: entries separated by ';'.
    static const char* const builtInMapList;
    // Show the loading text and reset the step clock of the running game, if
    // there is one; tests put their own in.
    static std::function<void(const std::string&)> setLoadingText;
    static std::function<void()> resetStepClock;

    std::string name;
    std::string author;
    std::string description;
    std::uint32_t difficulty = 0;
    std::string bgm;
    std::int32_t date = 9091999;
    std::int32_t version = 0;
    std::string path; // pack folder relative to "xml/", ending with '/'
    bool unlocked = false;
    std::int32_t selection_margin = 0;
    bool visible = true;
    std::int32_t totalMaps = 0;
    float finishedMaps = 0;
    bool completed = false;
    std::vector<MapData*> maps; // owned

private:
    void deleteMaps();
};
