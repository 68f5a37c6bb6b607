#pragma once

#include <cstdint>

class zr_ObjectTrait;

// The process-wide trait table: one trait per property type id. It exists from
// the first step of the engine's start-up to the last step of its shut-down.
class zr_Object {
public:
    static constexpr std::uint32_t slotCount = 1024;

    // Creates the twelve traits (ids 0 to 11) in their slots.
    static void createTraits();
    // Deletes the trait of every non-empty slot, slot 0 first.
    static void destroyTraits();

    // The trait for a type id; null, after an assertion, when the id is beyond
    // the table or its slot is empty.
    static zr_ObjectTrait* trait(std::uint32_t type);

    static zr_ObjectTrait* traits[slotCount];
};
