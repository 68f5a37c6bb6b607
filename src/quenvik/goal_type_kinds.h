#pragma once

#include <array>
#include <utility>

// A goal or converter type and the creature kind it stands for, in the order they are tried.
inline constexpr std::array<std::pair<const char*, const char*>, 10> goalTypeKinds = {{
    {"normal", "quenvik"},
    {"big", "fat"},
    {"evil", "evil"},
    {"ghost", "ghost"},
    {"bone", "diver"},
    {"sprinter", "wheelie"},
    {"jumper", "pogo"},
    {"ball", "dandrik"},
    {"small", "small"},
    {"inverse", "inverted"},
}};
