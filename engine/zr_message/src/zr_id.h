#pragma once

#include <cstdint>

// A process-wide unique id, taken from one counter that only counts up.
class zr_Id {
public:
    zr_Id();
    // A copy is a new object: it takes an id of its own.
    zr_Id(const zr_Id&);
    zr_Id& operator=(const zr_Id&) { return *this; }

    std::uint32_t id;
};
