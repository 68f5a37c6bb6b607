#pragma once

#include <string>

// A collectable reward; shared by the trophy list, the level's pick-ups and the
// level's trophy slot.
struct Trophy {
    std::string name = "NoName Trophy";
    std::string description = "No Description Available";
    std::string image = "trophy.png";
    bool found = false;
};
