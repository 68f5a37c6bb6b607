#include "object/collectable.h"

#include "game/soundmanager.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_messages.h"

namespace {

constexpr std::int32_t pickUpSound = 36;

} // namespace

Collectable::~Collectable() {
    if (carrier && carrier->getCarried() == this) {
        carrier->setCarried(nullptr);
    }
    // A rescue made the item listen for the end of its animation; the skeleton
    // entity outlives the item until the tree's next update.
    if (engineEntity) {
        engineEntity->unlisten(ZR_MESSAGE_ANIMATION_END, this);
    }
}

bool Collectable::pickUp(Quenvik* creature) {
    if (taken || creature == nullptr || creature->getCarried() != nullptr || creature->removeFlag) {
        return false;
    }
    if (creature->sounds) {
        creature->sounds->playSound(pickUpSound, 1);
    }
    taken = true;
    creature->setCarried(this);
    carrier = creature;
    return true;
}

void Collectable::drop(Quenvik* creature) {
    taken = false;
    if (creature) {
        creature->setCarried(nullptr);
    }
    carrier = nullptr;
}
