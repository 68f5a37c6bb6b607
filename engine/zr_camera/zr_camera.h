#pragma once

#include "zr_property/zr_vector.h"

#include <memory>

class zr_Entity;
class zr_PropertyValue;

// The engine's camera: the scene position of the view, the zoom (kept in the
// renderer, written only here) with its limits, and optionally an entity whose
// position the view follows. Settings group "zr_camera": "zoom", "min_zoom",
// "max_zoom".
class zr_Camera {
public:
    // Reads the settings and writes "zoom" (default 1.0) unlimited into the
    // renderer's pair; without a renderer there is no zoom to set.
    zr_Camera();
    zr_Camera(const zr_Camera&) = delete;
    zr_Camera& operator=(const zr_Camera&) = delete;

    // Once per step: while following, the position becomes minus the followed
    // entity's position; a destroyed entity ends the following.
    void update();

    void setPosition(float x, float y);
    zr_Vector2 getPosition() const { return {x, y}; }
    // Moves by dx and dy, each truncated toward zero first (1.9 moves by 1).
    void translate(float dx, float dy);

    // Follows the entity's "position" (created (0, 0, 0) when missing or unset)
    // until the entity is destroyed; null stops following.
    void follow(zr_Entity* entity);
    // Stops following; the followed position is kept.
    void stopFollowing();

    // The pair becomes (x, y) times the scale, each limited to
    // [max_zoom / scale, min_zoom / scale]; the lower limit wins when they cross.
    void setZoom(float x, float y);
    // Adds (dx, dy) times the scale to the pair, limited like setZoom.
    void zoomBy(float dx, float dy);
    // The renderer's pair; (1, 1) without a renderer.
    zr_Vector2 getZoom() const;

    // The one camera, null outside the engine's start-up and shut-down.
    static inline zr_Camera* instance = nullptr;

private:
    void limitZoom(float s);

    float x = 0.0f;
    float y = 0.0f;
    zr_Vector2* zoom = nullptr; // the renderer's pair, not owned
    std::weak_ptr<zr_Entity> followedEntity;
    zr_PropertyValue* followed = nullptr; // its "position" record, read at every update
    bool following = false;
    double minZoom = 10.0; // the largest zoom value allowed (the farthest view)
    double maxZoom = 0.1;  // the smallest zoom value allowed (the closest view)
    double scale = 1.0;
};
