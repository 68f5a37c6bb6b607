/*
 * Turns a press of touch 0 into a pick message. An update takes the touch from screen to scene
 * coordinates, then to metres, and asks the physics module which component lies there. The result
 * is reported by message only; nothing here changes the picked entity.
 */
#include "zr_editor/src/components/zr_editor_component.h"

#include "zr_collision/src/components/zr_collision_component.h"
#include "zr_collision/src/zr_aabb_query_one.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_editor/src/zr_editor.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_render/zr_render.h"

namespace {
// Half the side of the query box, which is therefore 0.002 m wide and high around the touched
// point.
constexpr float pickHalfSize = 0.001f; // metres
} // namespace

std::string zr_EditorComponent::getType() {
    return "zr_editorcomponent";
}

void zr_EditorComponent::update() {
    zr_Input* input = zr_Input::instance;
    zr_Render* render = zr_Render::instance;
    zr_Collision* physics = zr_Collision::instance;
    if (!input || !render || !physics) {
        return;
    }
    const zr_Touch touch = input->getTouch(0);
    if (!touch.pressed) {
        return;
    }
    const zr_Vector2 scene = render->screenToWorld(touch.x, touch.y);
    const auto pixelPerMeter = static_cast<float>(physics->getPixelPerMeter());
    // Scene units become metres here: at 32 pixels per metre, a scene x of 64 gives 2.
    const float x = scene.x / pixelPerMeter;
    const float y = scene.y / pixelPerMeter;
    ZR_LOG(7, "ZR_EDITOR", "Clicked point '%f : %f'", x, y);

    zr_AABBQueryOne query;
    // The corner with the larger coordinates is passed first, then the smaller one.
    physics->queryAABB(&query, x + pickHalfSize, y + pickHalfSize, x - pickHalfSize, y - pickHalfSize,
                       zr_Editor::pickWorld);
    if (!query.component || !query.component->entity) {
        return;
    }
    zr_Entity* picked = query.component->entity;
    zr_Entity* parent = picked->getParent();
    // The message names the parent, so a body whose entity has none cannot be picked.
    if (!parent) {
        return;
    }
    ZR_LOG(6, "ZR_EDITOR", "Clicked entity with id '%d'", static_cast<int>(parent->id));
    // Sent through the entity with the body, though the argument is its parent. The parent travels
    // as a void pointer, so a listener has to cast it back to zr_Entity.
    picked->sendMessage(zr_Message(ZR_MESSAGE_EDITOR_PICK, false)
                            .addArgument("entity", zr_PropertyValue(static_cast<void*>(parent))));
}

void zr_EditorComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
}

void zr_EditorComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_EditorComponent::init() {
    position = entity->bindRecord("position", zr_Vector3{0.0f, 0.0f, 0.0f});
}
