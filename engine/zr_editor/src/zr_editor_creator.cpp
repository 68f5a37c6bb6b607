/*
 * Prepares an editor entity: position, scale and colour are bound before the camera component and
 * then the picking component are added, so the picking component's init meets an existing
 * "position".
 */
#include "zr_editor/src/zr_editor_creator.h"

#include "zr_editor/src/components/zr_editor_component.h"
#include "zr_editor/src/components/zr_move_camera_component.h"
#include "zr_entity/src/zr_entity.h"

void zr_EditorCreator::create(zr_Entity* entity) {
    entity->bindProperty("position", zr_Vector3{100.0f, 100.0f, 50.0f});
    entity->bindProperty("scale", zr_Vector2{1.0f, 1.0f});
    entity->bindProperty("colour", std::uint32_t{0x88888888});
    entity->addComponent(new zr_MoveCameraComponent);
    entity->addComponent(new zr_EditorComponent);
}

std::string zr_EditorCreator::createsType() {
    return "zr_editor";
}
