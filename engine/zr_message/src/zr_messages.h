#pragma once

#include <cstdint>

// Message ids of the engine and the game. Argument keys are the zr_StringHash of
// the names given.
constexpr std::int32_t ZR_MESSAGE_DELETE_ENTITY = 20000;          // delete at the next manager update
constexpr std::int32_t ZR_MESSAGE_ENTITY_DELETED = 20001;         // propagated just before deletion
constexpr std::int32_t ZR_MESSAGE_APPLY_IMPULSE = 20105;          // "impulse" (2-vector)
constexpr std::int32_t ZR_MESSAGE_APPLY_FORCE = 20106;            // "impulse" (2-vector)
constexpr std::int32_t ZR_MESSAGE_SET_COLLISION_MASK = 20110;     // "data" (int; absent: all bits)
constexpr std::int32_t ZR_MESSAGE_SET_COLLISION_CATEGORY = 20111; // "data" (int; absent: all bits)
constexpr std::int32_t ZR_MESSAGE_SET_BODY_ACTIVE = 20200;        // "data" (bool; absent: true)
constexpr std::int32_t ZR_MESSAGE_RESET_POSITION = 20500;
constexpr std::int32_t ZR_MESSAGE_RESET_VELOCITY = 20501;
constexpr std::int32_t ZR_MESSAGE_CONTACT_BEGIN = 30000;          // "self", "other", "contact"
constexpr std::int32_t ZR_MESSAGE_CONTACT_END = 30001;            // "self", "other", "contact"
constexpr std::int32_t ZR_MESSAGE_COLLISION_BODY_CREATED = 30100;
constexpr std::int32_t ZR_MESSAGE_PLAY_ANIMATION = 40000;         // "name", "loop", "mix", "delay", "speed", "start", "flip_x", "flip_y"
constexpr std::int32_t ZR_MESSAGE_CLEAR_ANIMATIONS = 40001;
constexpr std::int32_t ZR_MESSAGE_SET_ANIMATION_SPEED = 40002;    // "data" (double)
constexpr std::int32_t ZR_MESSAGE_ANIMATION_COMPLETE = 40020;
constexpr std::int32_t ZR_MESSAGE_ANIMATION_END = 40021;
constexpr std::int32_t ZR_MESSAGE_ANIMATION_EVENT = 40022;
constexpr std::int32_t ZR_MESSAGE_ANIMATION_START = 40023;
constexpr std::int32_t ZR_MESSAGE_SPINE_SKELETON_CREATED = 40050;
constexpr std::int32_t ZR_MESSAGE_SPINE_UPDATED = 40051;
constexpr std::int32_t ZR_MESSAGE_SET_BONE = 40052;               // "bone", "x", "y", "rotation", "scaleX", "scaleY"
constexpr std::int32_t ZR_MESSAGE_SET_ATTACHMENT = 40053;         // "slot", "attachment"
constexpr std::int32_t ZR_MESSAGE_UI_EVENT = 40551;               // "id", "tag", "type", "event"
constexpr std::int32_t ZR_MESSAGE_UI_CLICK = 40552;               // "id", "tag", "event"
constexpr std::int32_t ZR_MESSAGE_UI_BUTTON = 40553;              // "id", "event"
constexpr std::int32_t ZR_MESSAGE_UI_SET_RML = 40560;             // "id" (default "window"), "rml"
constexpr std::int32_t ZR_MESSAGE_UI_CONTAINER_FILL = 40561;      // "container", "id", "data"
constexpr std::int32_t ZR_MESSAGE_UI_CONTAINER_UNUSED = 40563;
constexpr std::int32_t ZR_MESSAGE_UI_FOCUS = 40564;               // "id" (default "window")
constexpr std::int32_t ZR_MESSAGE_UI_DOCUMENT_CLOSED = 40590;     // "document" (unsigned)
constexpr std::int32_t ZR_MESSAGE_UI_DOCUMENTS_RELOADED = 40591;  // "document" (hash of "all")
constexpr std::int32_t ZR_MESSAGE_EDITOR_PICK = 40600;
constexpr std::int32_t ZR_MESSAGE_PARTICLE_AMOUNT = 41000;        // "amount", "angle", "alpha"
constexpr std::int32_t ZR_MESSAGE_AUDIO = 42000;
constexpr std::int32_t ZR_MESSAGE_PAUSE = 50010;
constexpr std::int32_t ZR_MESSAGE_RESUME = 50011;
