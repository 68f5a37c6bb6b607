#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "object/entity.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_property/zr_property_value.h"
#include "zr_property/zr_string_hash.h"
#include "zr_property/zr_vector.h"

class zr_Entity;

// A level object drawn by an animated skeleton. The skeleton lives in an engine
// entity of type "zr_spine" under the scene root, chosen from the object's kind,
// standing at the bottom centre of the object's box at a fixed depth.
// Subclasses drive it with messages to engineEntity.
class SpineEntity : public Entity, public zr_MessageListener {
public:
    // Builds the skeleton entity for the kind (see createSkeleton). Width and
    // height are kept; the shape keeps its size until setSize. Frame count,
    // offsets and animation speed are accepted and not used.
    SpineEntity(const std::string& kind, const std::string& variant, std::int32_t frames, std::int32_t xOffset,
                std::int32_t yOffset, std::int32_t width, std::int32_t height, double animationSpeed, double depth);
    // For classes that share this base virtually: logs a complaint and builds
    // no skeleton entity. Every level object passes its kind through the other one.
    SpineEntity();
    // Hands the skeleton entity to the scene tree for deletion.
    ~SpineEntity() override;

    // Writes the tint into the skeleton entity's "colour".
    void step() override;
    // Nothing: the engine draws the skeleton.
    void draw() override;
    // Moves the object and its shape; the skeleton goes to (x + width / 2, y + height, depth).
    void setPosition(double x, double y) override;
    // Nothing.
    void onCollision(Quenvik* creature) override;
    // ZR_MESSAGE_DELETE_ENTITY on the skeleton entity: it is forgotten.
    void onMessage(const zr_Message& message) override;

    // Replaces the skeleton entity by a new one for the kind. The table gives the
    // skeleton and, for some kinds, a skin in place of the variant. Throws
    // std::runtime_error "Es gibt keine Spine Datei fuer das Objekt: " + kind for
    // a kind it does not know.
    void createSkeleton(const std::string& kind, const std::string& variant);
    // Whether the table has a skeleton for the kind (else createSkeleton throws).
    static bool hasSkeleton(const std::string& kind);

    // The skeleton's "scale" and "rotation" (radians); without a skeleton entity
    // the setters do nothing and the getters give (1, 1) and 0.
    void setScale(float x, float y);
    zr_Vector2 getScale() const;
    void setRotation(double rotation);
    double getRotation() const;
    // (width, height).
    std::pair<float, float> getSize() const;

    // Opaque white at construction; its lowest byte is the alpha.
    std::uint32_t tint = 0xFFFFFFFFu;
    // The "zr_spine" entity, owned by the scene tree; null when there is none.
    zr_Entity* engineEntity = nullptr;
    // The z of the skeleton's position, which chooses its drawing band.
    double depth = 0.0;

protected:
    // Asks the skeleton entity, when there is one, to play the animation; the
    // further arguments ("speed", "delay", "flip_x", ...) follow "name" and "loop".
    void playAnimation(const std::string& name, bool loop,
                       const std::vector<std::pair<zr_StringHash, zr_PropertyValue>>& more = {});

    // Stops listening to the skeleton entity, sends it ZR_MESSAGE_DELETE_ENTITY
    // and forgets it.
    void releaseSkeleton();

private:
    void forgetSkeleton();

    // Records of the skeleton entity's properties; they last as long as it does.
    zr_PropertyValue* positionRecord = nullptr;
    zr_PropertyValue* rotationRecord = nullptr;
    zr_PropertyValue* colourRecord = nullptr;
    zr_PropertyValue* scaleRecord = nullptr;
};
