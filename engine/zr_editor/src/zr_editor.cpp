/*
 * Keeps one editor entity for the editor's whole life; showing and hiding only attach it to the
 * scene root or detach it. Its paused flag doubles as the hidden state, set by the constructor and
 * flipped by toggle. Tools go from the list that addTool fills through selectTool and the factory
 * to the node entity, which holds the current tool's entity.
 */
#include "zr_editor/src/zr_editor.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_editor/src/zr_editor_creator.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_log/zr_assert.h"
#include "zr_camera/zr_camera.h"
#include "zr_persistence/zr_persistence.h"

#include <algorithm>

namespace {
const std::string settingsGroup = "zr_editor";
} // namespace

zr_Editor::zr_Editor() {
    if (zr_Collision* physics = zr_Collision::instance) {
        physics->createWorld(pickWorld);
    }

    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(settingsGroup);
    // Replaces the member's initial value. The upper bound is zr_KeysLast - 1 because zr_KeysLast
    // itself is outside the accepted range.
    toggleKey =
        settings.loadValue<std::int32_t>(settingsGroup, "toggle_key", zr_KeyStart, zr_KeyFirst, zr_KeysLast - 1);
    settings.freeGroup(settingsGroup);

    zr_EntityFactory& factory = *zr_EntityFactory::instance;
    // The factory can outlive an editor, so the creator may already be registered when another
    // editor is built.
    if (!factory.hasCreator("zr_editor")) {
        factory.registerCreator(new zr_EditorCreator);
    }
    editorEntity = factory.create("zr_editor", zr_PropertyMap());
    // Marks the editor as hidden, so the first toggle shows it.
    editorEntity->setPaused(true);

    // Without a parent the editor entity's components are initialised but do
    // not run until the editor is shown.
    node = new zr_Entity("node");
    editorEntity->addChild(node);
}

zr_Editor::~zr_Editor() {
    // The entity's destructor detaches it from the root and takes its subtree.
    delete editorEntity;
}

void zr_Editor::update() {
    zr_Input* input = zr_Input::instance;
    // A value that is not a number counts as pressed.
    if (input && !(input->getPressed(toggleKey, 0) == 0.0)) {
        toggle();
    }
}

void zr_Editor::toggle() {
    const bool* paused = editorEntity->getPausedStorage();
    // A missing paused flag counts as hidden and leads to the show branch.
    if (!paused || *paused) {
        if (zr_EntityManager* manager = zr_EntityManager::instance) {
            manager->getRoot()->addChild(editorEntity);
        }
        editorEntity->setPaused(false);
    } else {
        if (zr_Entity* parent = editorEntity->getParent()) {
            // Only detaches; the entity stays owned by the editor and can be shown again.
            parent->removeChild(editorEntity);
        }
        if (zr_Camera* camera = zr_Camera::instance) {
            camera->follow(nullptr);
        }
        editorEntity->setPaused(true);
    }
}

void zr_Editor::addTool(const zr_EditorTool& tool) {
    ZR_ASSERT("ZR_EDITOR", zr_EntityFactory::instance->hasCreator(tool.id), "No Creator for Tool %s available",
              tool.id.c_str());
    const bool listed =
        std::any_of(tools.begin(), tools.end(), [&](const zr_EditorTool& other) { return other.id == tool.id; });
    // Only the id is compared: a second tool with a listed id is dropped, even if its name or
    // properties differ.
    if (!listed) {
        tools.push_back(tool);
    }
}

void zr_Editor::selectTool(const std::string& id) {
    const auto found =
        std::find_if(tools.begin(), tools.end(), [&](const zr_EditorTool& tool) { return tool.id == id; });
    if (found == tools.end()) {
        return;
    }
    setToolEntity(zr_EntityFactory::instance->create(found->id, found->properties));
}

void zr_Editor::setToolEntity(zr_Entity* entity) {
    // The old children must go first; after addChild this call would take the new entity too.
    node->deleteChildren();
    node->addChild(entity);
}
