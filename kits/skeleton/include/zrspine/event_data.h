#pragma once

#include <string>

namespace zrspine {

// A user event declared by the skeleton file, with the values its keys default to.
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    std::string audioPath;
    float volume = 1.0f;
    float balance = 0.0f;
};

} // namespace zrspine
