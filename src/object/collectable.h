#pragma once

#include "object/spine_entity.h"

class Quenvik;

// An item that at most one creature carries at a time (keys, bombs). The
// carrying creature moves it along and drops it when it dies or is deleted.
// Subclasses share one SpineEntity and build it with their own kind.
class Collectable : public virtual SpineEntity {
public:
    Collectable() = default;
    // Clears the carrier's item when the carrier still carries this one.
    ~Collectable() override;

    // The creature takes the item (sound 36): false, and nothing changes, when
    // the item is carried already, the creature carries something or is being
    // removed.
    bool pickUp(Quenvik* creature);
    // The item becomes free where it lies: taken and carrier cleared, and the
    // creature carries nothing.
    void drop(Quenvik* creature);

    // True while a creature carries the item.
    bool taken = false;
    // The creature that carries the item, or null; not owned.
    Quenvik* carrier = nullptr;
};
