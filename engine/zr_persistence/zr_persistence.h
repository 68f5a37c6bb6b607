#pragma once

#include <cstdint>
#include <map>
#include <string>

// Read-only settings in named groups of text key/value pairs, each read from
// "zr_persistence/<platform>/<group>.xml" or else "zr_persistence/<group>.xml"
// below the data folder. A user loads a group, reads it with defaults and frees it.
class zr_Persistence {
public:
    // Loads, reads and frees the group "zr_persistence".
    zr_Persistence();

    // True when the group is loaded afterwards (or was before); false when
    // neither file parsed or the parsed file has no "Persistence" root.
    bool loadGroup(const std::string& group);
    // Drops the group; a group that is not loaded is ignored.
    void freeGroup(const std::string& group);
    bool hasValue(const std::string& group, const std::string& key) const;

    // Unchecked typed reads: a missing group or key is created empty first.
    std::string getString(const std::string& group, const std::string& key);
    bool getBool(const std::string& group, const std::string& key);
    std::int32_t getInt(const std::string& group, const std::string& key);
    std::uint32_t getUint(const std::string& group, const std::string& key);
    double getDouble(const std::string& group, const std::string& key);

    // The typed read of the key, or the default when the key is not there.
    // T is bool, std::int32_t, std::uint32_t, double or std::string.
    template <class T>
    T loadValue(const std::string& group, const std::string& key, const T& defaultValue);
    std::string loadValue(const std::string& group, const std::string& key, const char* defaultValue) {
        return loadValue<std::string>(group, key, defaultValue);
    }
    // The typed read of the key held within [lowest, highest], or the default when
    // the key is not there. Players edit the settings files: a value outside the
    // range gives its nearer end, with a line on standard error naming the group,
    // the key and the value. T is std::int32_t, std::uint32_t or double.
    template <class T>
    T loadValue(const std::string& group, const std::string& key, const T& defaultValue, const T& lowest,
                const T& highest);

    // Writes a loaded group to its shared file (tab-indented, with declaration)
    // through a temporary file moved into place. Keys that are no element
    // names are left out (and logged). False when the group is not loaded, the
    // file could not be written or a key was left out.
    bool persistGroup(const std::string& group);

    // Settings folder tried first: "windows", or "arcade" once the game says so.
    std::string platform = "windows";

    // The one instance, null outside the engine's start-up and shut-down.
    static inline zr_Persistence* instance = nullptr;

private:
    // Whether the group and key exist, asserting which is missing when not.
    bool checkedLookup(const std::string& group, const std::string& key) const;

    std::map<std::string, std::map<std::string, std::string>> values;
};

// A loaded group's "fps", 60 by default: a rate that divides the engine's steps
// or makes a step length. 0 or less (no rate) gives 60, any other value is held
// within [lowest, highest]; either is said on standard error.
std::int32_t zr_loadFps(zr_Persistence& settings, const std::string& group, std::int32_t lowest,
                        std::int32_t highest);

extern template bool zr_Persistence::loadValue(const std::string&, const std::string&, const bool&);
extern template std::int32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::int32_t&);
extern template std::uint32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::uint32_t&);
extern template double zr_Persistence::loadValue(const std::string&, const std::string&, const double&);
extern template std::string zr_Persistence::loadValue(const std::string&, const std::string&, const std::string&);
extern template std::int32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::int32_t&,
                                                       const std::int32_t&, const std::int32_t&);
extern template std::uint32_t zr_Persistence::loadValue(const std::string&, const std::string&, const std::uint32_t&,
                                                        const std::uint32_t&, const std::uint32_t&);
extern template double zr_Persistence::loadValue(const std::string&, const std::string&, const double&,
                                                 const double&, const double&);
