#include "object/collectable.h"

#include "quenvik/quenvik.h"

Collectable::~Collectable() {
    if (carrier && carrier->getCarried() == this) {
        carrier->setCarried(nullptr);
    }
}

void Collectable::drop(Quenvik* creature) {
    taken = false;
    if (creature) {
        creature->setCarried(nullptr);
    }
    carrier = nullptr;
}
