#pragma once

#include "zr_editor/src/zr_editor_tool.h"

#include <cstdint>
#include <string>
#include <vector>

class zr_Entity;

// The in-game editor: owns a hidden "zr_editor" entity whose components pan and
// zoom the engine camera and pick bodies of physics world 99 (message
// ZR_MESSAGE_EDITOR_PICK). The toggle key hangs the entity under the scene root
// and takes it away again. Settings group "zr_editor": "toggle_key".
class zr_Editor {
public:
    // Needs zr_Persistence, the entity factory and the messenger; creates physics
    // world 99 when the physics module exists.
    zr_Editor();
    // Detaches and deletes the editor entity with its "node" entity and children.
    ~zr_Editor();
    zr_Editor(const zr_Editor&) = delete;
    zr_Editor& operator=(const zr_Editor&) = delete;

    // Toggles when the toggle key of player 0 was pressed in this step.
    void update();
    // Shows a hidden editor (under the root, camera following stopped) or hides a
    // shown one (off the tree, camera following nothing).
    void toggle();

    // Appends a tool unless one with its id is listed; a type without a creator
    // is asserted and added all the same.
    void addTool(const zr_EditorTool& tool);
    // Makes an entity of the first tool with the id the "node" entity's only child;
    // an unknown id does nothing.
    void selectTool(const std::string& id);
    // Queues the "node" entity's children for deletion and adopts the entity.
    void setToolEntity(zr_Entity* entity);

    zr_Entity* getEditorEntity() const { return editorEntity; }
    zr_Entity* getNode() const { return node; }
    const std::vector<zr_EditorTool>& getTools() const { return tools; }
    std::int32_t getToggleKey() const { return toggleKey; }

    // The physics world that picking looks in.
    static constexpr std::int32_t pickWorld = 99;

    // The one editor, null outside the engine's start-up and shut-down.
    static inline zr_Editor* instance = nullptr;

private:
    zr_Entity* node = nullptr; // owned by the editor entity
    std::vector<zr_EditorTool> tools;
    std::int32_t toggleKey = 21;
    zr_Entity* editorEntity = nullptr; // owned
};
