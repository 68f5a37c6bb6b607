#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"

class Quenvik;
class zr_Entity;

// A goal: the exit through which creatures leave a level safely. It takes
// creatures of one kind (or of every kind for the type "all"), either leaders
// only (a leader portal) or followers only, and closes for good after its
// first rescue. The type names the skeleton's skin.
class Home : public SpineEntity {
public:
    // A 348 x 381 area with its top-left corner at (x, y); creatures meet its
    // 256 x 320 box at (x + 45, y + 60). Its skeleton plays "on" in a loop and
    // carries a "portal" particle effect until the rescue.
    Home(std::int32_t x, std::int32_t y, const std::string& type, bool leaderPortal);

    // Nothing: a goal never writes a tint into its skeleton.
    void step() override;
    void draw() override;
    // Removes the goal, whatever the value.
    void trigger(std::int32_t value) override;
    // Rescues the creature when the goal is open and takes it; then closes.
    void onCollision(Quenvik* creature) override;

    // The goal's type is goalKind and the creature's kind name is creatureKind.
    bool matchesKind(const Quenvik& creature, const std::string& creatureKind, const std::string& goalKind) const;
    // The goal's type takes creatures of that kind name.
    bool accepts(const Quenvik& creature) const;

    // True until the one rescue.
    bool open = true;
    bool leaderPortal = false;
    // The "portal" effect under the skeleton entity; null once it was sent for deletion.
    zr_Entity* particle = nullptr;

private:
    // The effect's id, so that its deletion is asked for by id even when the
    // skeleton has taken it along already.
    std::uint32_t particleId = 0;
};
