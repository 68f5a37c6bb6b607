/*
 * Holds the view position and writes the zoom straight into a pair that belongs to the renderer.
 * The constructor looks up the renderer once, so the renderer has to exist first for zooming to
 * have an effect. While an entity is followed, update() overwrites whatever setPosition() and
 * translate() left. Both ways of changing the zoom end in limitZoom().
 */
#include "zr_camera/zr_camera.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"
#include "zr_entity/src/zr_entity.h"

#include <cmath>

namespace {
const char* const group = "zr_camera";
}

zr_Camera::zr_Camera() {
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(group);
    if (zr_Render::instance) {
        zoom = &zr_Render::instance->zoom;
    }
    x = 0.0f;
    y = 0.0f;
    // Zooms are scale factors of the scene: beyond a hundred times either way
    // nothing of a level stays to be seen, and 0 would divide by nothing.
    constexpr double closest = 100.0;
    constexpr double farthest = 0.01;
    const double initialZoom = settings.loadValue(group, "zoom", 1.0, farthest, closest);
    if (zoom) {
        zoom->x = static_cast<float>(initialZoom);
        zoom->y = static_cast<float>(initialZoom);
    }
    scale = 1.0;
    maxZoom = settings.loadValue(group, "max_zoom", static_cast<double>(0.1f), farthest, closest);
    minZoom = settings.loadValue(group, "min_zoom", 10.0, farthest, closest);
    settings.freeGroup(group);
}

void zr_Camera::update() {
    if (!following || !followed) {
        return;
    }
    // Tested before `followed` is read: the record belongs to the entity, so the pointer is dead
    // once the handle has expired.
    if (followedEntity.expired()) {
        following = false;
        followed = nullptr;
        return;
    }
    const zr_Vector3& at = followed->bound(zr_Vector3{0, 0, 0});
    // The scene shifts against the entity: at (120, 40) the view position becomes (-120, -40). z
    // is not used.
    x = -at.x;
    y = -at.y;
}

void zr_Camera::setPosition(float newX, float newY) {
    x = newX;
    y = newY;
}

void zr_Camera::translate(float dx, float dy) {
    // Fractions are dropped per call, not collected: ten calls with 0.5 move nothing.
    x += std::trunc(dx);
    y += std::trunc(dy);
}

void zr_Camera::follow(zr_Entity* entity) {
    following = false;
    followed = nullptr;
    followedEntity.reset();
    if (entity) {
        following = true;
        followed = entity->bindRecord("position", zr_Vector3{0, 0, 0});
        followedEntity = entity->getWeakHandle();
    }
}

void zr_Camera::stopFollowing() {
    following = false;
}

// Callers check `zoom` for null first. With scale 1 and limits 0.1 and 10, a component of 25
// becomes 10 and one of 0.02 becomes 0.1.
void zr_Camera::limitZoom(float s) {
    const float upper = static_cast<float>(minZoom) / s;
    const float lower = static_cast<float>(maxZoom) / s;
    for (float* component : {&zoom->x, &zoom->y}) {
        if (*component >= upper) {
            *component = upper;
        }
        if (*component <= lower) {
            *component = lower;
        }
    }
}

void zr_Camera::setZoom(float newX, float newY) {
    if (!zoom) {
        return;
    }
    const float s = static_cast<float>(scale);
    zoom->x = newX * s;
    zoom->y = newY * s;
    limitZoom(s);
}

void zr_Camera::zoomBy(float dx, float dy) {
    const float s = static_cast<float>(scale);
    if (scale != 0.0) {
        dx *= s;
        dy *= s;
    }
    if (!zoom) {
        return;
    }
    zoom->x += dx;
    zoom->y += dy;
    limitZoom(s);
}

zr_Vector2 zr_Camera::getZoom() const {
    return zoom ? *zoom : zr_Vector2{1.0f, 1.0f};
}
