#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "object/spine_entity.h"
#include "objects/switch_action.h"

class Map;

// A lever ("switch") or a button ("schalter"): the only sender of triggers. It
// hands its value to each of its targets in turn, one every 2 s, each 1 s after
// the camera has turned to it. A lever flips on a leader's bark nearby; a button
// is pressed by the first creature that touches it. A switch that is itself a
// target passes the value it gets on to its own targets.
class Switch : public SpineEntity {
public:
    // A 182 x 113 lever or a 169 x 69 button with its top-left corner at (x, y);
    // creatures meet its 32 x 32 box at (x + 68, y + 37). initialState not 0
    // starts a lever switched on.
    Switch(std::int32_t x, std::int32_t y, std::int32_t initialState, std::int32_t onValue, std::int32_t offValue,
           const std::string& kind, const std::string& skin);
    // Drops the queued actions; a running action's camera constraint stays with the level.
    ~Switch() override;

    // Runs the front action; a target that is being removed leaves the list first.
    void step() override;
    void draw() override;
    // Queues the value for every target, unless one-time and used already.
    void trigger(std::int32_t value) override;
    // A button's press: the first touch of any creature.
    void onCollision(Quenvik* creature) override;
    // An animation start blocks toggling until the next delivery.
    void onMessage(const zr_Message& message) override;
    // The target is about to be deleted: it leaves the list and the actions.
    void forget(const Entity* object) override;

    // Flips a lever (sound, animation, on or off value); nothing while blocked
    // or once a one-time switch was used.
    void toggle();
    // One-time and triggered once already.
    bool usedUp() const;

    // Not owned, in document order.
    std::vector<Entity*> targets;
    bool oneTime = false;
    std::int32_t onValue = 0;
    std::int32_t offValue = 0;
    // Accepted triggers.
    std::int32_t uses = 0;
    bool blocked = false;
    // 0 off, else on.
    std::int32_t state = 0;
    // Pending deliveries; only the front one runs.
    std::deque<std::unique_ptr<SwitchAction>> actions;
    // The level whose camera turns to the targets; the running level when unset.
    Map* level = nullptr;

private:
    Map* currentLevel() const;
    void showParticle(const Entity& target);
    // Ends the front action: its constraint leaves the level, every other one counts again.
    void finishFrontAction();
};
