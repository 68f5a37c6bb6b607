#pragma once

#include "progression/trophy.h"
#include "progression/trophy_list.h"

#include <cstdint>
#include <vector>

// A numbered set of 100 collectable eggs, read from the data folder's
// "xml/persistence/eggs.xml" and written to the per-user "eggs.xml".
class EggList {
public:
    EggList();
    ~EggList();
    EggList(const EggList&) = delete;
    EggList& operator=(const EggList&) = delete;

    static Trophy* createEgg(int number);
    void load();
    // A failure is logged only.
    void save() const;
    std::int32_t countFound() const;
    std::int32_t size() const { return static_cast<std::int32_t>(eggs.size()); }

    TrophyList trophies;
    std::vector<Trophy*> eggs; // owned
};
