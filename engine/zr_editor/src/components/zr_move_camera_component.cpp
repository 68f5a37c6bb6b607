/*
 * Reads held keys once per update and turns them into a camera shift and a zoom change. The
 * amounts are fixed per update and not scaled by elapsed time, so the speed follows the update
 * rate.
 */
#include "zr_editor/src/components/zr_move_camera_component.h"

#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_camera/zr_camera.h"

namespace {
constexpr float panStep = 10.0f;
constexpr float zoomStep = 0.05f;
} // namespace

std::string zr_MoveCameraComponent::getType() {
    return "zr_movecameracomponent";
}

void zr_MoveCameraComponent::update() {
    zr_Input* input = zr_Input::instance;
    zr_Camera* camera = zr_Camera::instance;
    if (!input || !camera) {
        return;
    }
    auto down = [input](zr_Key key) { return static_cast<float>(input->getDown(key, 0)); };
    // Opposite keys cancel out: where getDown gives 1 for a held key, up alone yields 10, down
    // alone -10 and both together 0.
    const float dy = panStep * down(zr_DPadUp) - panStep * down(zr_DPadDown);
    const float dx = panStep * down(zr_DPadLeft) - panStep * down(zr_DPadRight);
    if (dx != 0.0f || dy != 0.0f) {
        camera->translate(dx, dy);
    }
    const float z = zoomStep * down(zr_ShoulderLUp) - zoomStep * down(zr_ShoulderRUp);
    // The same amount goes into both arguments; it is 0 when neither shoulder key is held.
    camera->zoomBy(z, z);
}

void zr_MoveCameraComponent::registerComponent() {
    if (zr_Camera* camera = zr_Camera::instance) {
        camera->stopFollowing();
    }
    zr_EntityManager::instance->addComponent(this);
}

void zr_MoveCameraComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_MoveCameraComponent::init() {}
