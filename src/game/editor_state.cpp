/*
 * Creates a Map, forwards drawing to it, and destroys it here, where its type is complete.
 */
#include "game/editor_state.h"

#include "map/map.h"

EditorState::EditorState() : GameState(editor), map(std::make_unique<Map>()) {}

EditorState::~EditorState() = default;

void EditorState::draw() { map->draw(); }
