#pragma once

#include <cstdint>
#include <string>

#include "collision/collidable.h"
#include "object/drawable.h"

class Quenvik;

// A level object: stepped and drawn by the level, moved and resized, owning one
// collision shape (a box from the start) that the level tests against the creatures.
class Entity : public Drawable, public Collidable {
public:
    Entity(const std::string& imageFile, const std::string& imageName);
    Entity(const std::string& imageFile, const std::string& imageName, std::int32_t frames, std::int32_t xOffset,
           std::int32_t yOffset, std::int32_t width, std::int32_t height, double animationSpeed);

    // Stores the position as floats and moves the shape with the unrounded values.
    virtual void setPosition(double x, double y);
    // Stores the size as floats and resizes the shape.
    virtual void setSize(std::int32_t w, std::int32_t h);
    // A switch's signal; does nothing unless a mechanism overrides it.
    virtual void trigger(std::int32_t value);
    // A creature's shape meets this object's shape; does nothing unless overridden.
    virtual void onCollision(Quenvik* creature);
    // The object is about to be deleted: drop every pointer to it. Does nothing
    // unless the object keeps pointers to others.
    virtual void forget(const Entity* object);
    // Whether a creature's touch can change anything, here or on the creature;
    // the level tests the shapes of only those objects against the creatures.
    virtual bool reactsToTouch() const;
    // reactsToTouch, asked once: the level's passes ask for every creature and object.
    bool touchable() const {
        if (touch == Touch::Unknown) {
            touch = reactsToTouch() ? Touch::Reacts : Touch::Inert;
        }
        return touch == Touch::Reacts;
    }

    // Set by the object itself to have the level delete it at its next pass.
    bool removeFlag = false;
    // The object blocks creatures.
    bool solid = true;
    // A bomb explosion removes the object when its shape touches it.
    bool destructible = false;
    // Set by subclasses; skeleton-drawn objects choose their skeleton by it.
    std::string kind = "notSet";
    // Used only by the creature: it is lost, and it is not on the ground.
    bool lost = false;
    bool airborne = false;

protected:
    // Asks the engine by id to delete one of its entities: the scene tree may
    // have let it go already. Nothing without a messenger (engine shut down).
    static void deleteEngineEntity(std::uint32_t id);

private:
    void giveBox();

    enum class Touch : std::uint8_t { Unknown, Reacts, Inert };
    mutable Touch touch = Touch::Unknown;
};
