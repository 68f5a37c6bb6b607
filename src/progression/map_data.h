#pragma once

#include <cstdint>
#include <string>

// What the game knows of one level outside the running level: the header of the
// map file and the player's progress on it. Read from the per-user progress file
// when it parses, else from the map file; written only to the progress file.
class MapData {
public:
    MapData();
    explicit MapData(const std::string& mapPath);

    // Header fields and flags back to their defaults; author, description and
    // seed are left alone.
    void setDefaults();
    // Fills the record from the progress file or the map file "xml/" + path.
    // Nothing readable keeps the current values.
    void load();
    // Writes the progress file and reads it back; throws std::runtime_error
    // "Couldn't load <file>" when the written file does not parse. A record
    // whose map file is there but does not parse, with no progress file, is
    // not written: it would hold only defaults and hide the map's own header
    // once the file is mended.
    void save();
    // Flags of the older progress form: "MapData" elements of the progress file.
    void loadProgressFlags();

    // The per-user progress file of this record.
    std::string progressFilePath() const;

    std::string name;
    std::uint32_t difficulty = 0;
    std::string date;
    std::uint32_t version = 0;
    std::string path; // relative to the data folder's "xml/", e.g. "maps/LP1/0001.xml"
    std::int32_t points_needed = 10;
    bool visible = true;
    bool unlocked = false;
    bool completed = false;
    bool perfect = false;
    bool leader_saved = false;
    bool dogs_saved = false;
    bool bone_saved = false;
    std::string author;
    std::string description;
    std::string seed;

private:
    bool damagedMapOnly = false; // set by load(): no progress file, and a map file that does not parse
};
