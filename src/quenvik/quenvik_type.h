#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "math/vector2d.h"

class TiXmlNode;

// One row of a kind's animation table.
struct QuenvikAnimation {
    std::int32_t frames = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A creature kind as read from its kind file: the values every creature of
// that kind shares. Kept by value in the game's map of kinds; creatures point
// at their map entry, so changes to it reach them all.
class QuenvikType {
public:
    // A kind with the default values, standing in the plain kind's body box
    // (64 by 112 above the feet).
    QuenvikType();
    // Defaults, then the kind file "xml/" + fileName ("quenviks/fat.xml").
    // Throws std::runtime_error "Konnte XML Datei nicht laden: " + fileName when
    // the file is missing, empty or malformed.
    explicit QuenvikType(const std::string& fileName);

    // Every member to its default, except collisionOffset, which only the constructors reset.
    void setDefaults();
    // Applies one node of a kind document and, recursively, its children.
    void parseElement(const TiXmlNode* node);

    std::string name;
    double move_speed = 1.0;
    double jump_height = 30.0;
    double fall_speed = 2.0;
    bool auto_jump = false;
    bool walks_trough_wall = false;
    bool resistant_to_spikes = false;
    // Radius of the creature's physics circle.
    float size = 0.3f;
    std::int32_t collisionWidth = 32;
    std::int32_t collisionHeight = 64;
    // Level score for rescuing a creature of this kind that is not a leader.
    std::int32_t points = 10;
    // Indexed by the creature's animation state number.
    std::array<QuenvikAnimation, 11> animations{};
    // Ids into the sound manager's effect table.
    std::int32_t jump1Sound = 1;
    std::int32_t jump2Sound = 2;
    std::int32_t jump4Sound = 3;
    std::int32_t dieSound = 5;
    std::int32_t barkSound = 51;
    std::int32_t goalSound = 4;
    std::int32_t water_collision = 2;
    Vector2d collisionOffset;
    bool unlimited_breath = false;
    // Jump sounds of a leader waiting for the sound manager; not in the file.
    std::int32_t pendingJumpSounds = 0;

private:
    void applyAttributes(const TiXmlNode* element);
    void applyAnimations(const TiXmlNode* element);

    // The kind file being read, named in the line of a value out of range; empty for a document handed in.
    std::string sourceFile;
};
