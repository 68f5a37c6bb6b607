#pragma once

#include <cstdint>

// The player's switches: music and effects muting, music volume, rumble and the
// input method. Every start reads the data folder's "xml/persistence/config.xml";
// the per-user copy is only written (at shut-down, by the destructor).
class Config {
public:
    ~Config();

    // Defaults, then the data folder's file; a missing or malformed file keeps
    // the defaults.
    void load();
    // Writes the per-user file; a failure is logged and otherwise ignored.
    void save();

    std::int32_t inputMethod() const { return input_method; }
    std::int32_t setInputMethod(std::int32_t method) { return input_method = method; }

    // The sound manager and the bombs keep pointers to these fields.
    bool bgm_muted = false;
    bool sfx_muted = false;
    bool vibration_enabled = true;
    std::int32_t bgm_volume = 100;
    std::int32_t input_method = 4;
};
