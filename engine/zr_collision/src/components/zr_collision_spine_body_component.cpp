/*
 * Builds one polygon fixture for each bounding box attached to a Spine skeleton. Unlike the other
 * kinds it makes nothing when the body is created, but waits for the message that the skeleton
 * exists. createGeometry() then reads the skeleton pointer from the entity and needs the body to
 * be there already. Boxes with an unsuitable number of vertices or a bad shape are logged and
 * skipped one by one.
 */
#include "zr_collision/src/components/zr_collision_spine_body_component.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_shape_check.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <zrspine/bone.h>
#include <zrspine/bounding_box_attachment.h>
#include <zrspine/skeleton.h>
#include <zrspine/slot.h>

namespace {
constexpr const char* tag = "ZR_COLLISION";
constexpr zr_FixtureDefaults spineBodyDefaults{static_cast<double>(0.8f), 0.0, 1.0, false};
// Two numbers, x and y, per vertex: with Box2D's usual limit of 8 vertices this is 16.
constexpr std::size_t maxNumbers = 2 * b2_maxPolygonVertices;
} // namespace

std::string zr_CollisionSpineBodyComponent::getType() {
    return "zr_CollisionSpineBodyComponent";
}

void zr_CollisionSpineBodyComponent::init() {
    zr_CollisionComponent::init();
    // Null stands for "no skeleton yet", which createGeometry() takes as nothing to do.
    entity->bindProperty("spine_skeleton", static_cast<void*>(nullptr));
}

void zr_CollisionSpineBodyComponent::registerListeners() {
    entity->listen(ZR_MESSAGE_SPINE_SKELETON_CREATED, this);
}

void zr_CollisionSpineBodyComponent::unregisterListeners() {
    entity->unlisten(ZR_MESSAGE_SPINE_SKELETON_CREATED, this);
}

void zr_CollisionSpineBodyComponent::onMessage(const zr_Message& message) {
    zr_CollisionComponent::onMessage(message);
    if (message.id == ZR_MESSAGE_SPINE_SKELETON_CREATED) {
        createGeometry();
    }
}

void zr_CollisionSpineBodyComponent::createGeometry() {
    ZR_LOG(6, tag, "Creating collision gemoetry from spine skeleton.");
    zr_PropertyValue& record = entity->getProperty("spine_skeleton");
    // Set and type are checked first, since the stored pointer is cast without any further test.
    auto* skeleton = record.set && record.type == ZR_TYPE_VOID
                         ? static_cast<zrspine::Skeleton*>(record.getValue<void*>())
                         : nullptr;
    if (!skeleton || !skeleton->rootBone() || !getBody()) {
        return;
    }
    const b2FixtureDef definition = fixtureDefinition(spineBodyDefaults);
    const float ppm = zr_Collision::currentPixelPerMeter();
    for (const auto& slot : skeleton->slots()) {
        const zrspine::Attachment* attachment = slot->attachment();
        if (!attachment) {
            continue;
        }
        ZR_LOG(6, tag, "Creating collision gemoetry for slot '%s'.", slot->data().name.c_str());
        // Only after this test is the static_cast below valid.
        if (attachment->type() != zrspine::AttachmentType::BoundingBox) {
            continue;
        }
        const auto& box = static_cast<const zrspine::BoundingBoxAttachment&>(*attachment);
        // Counts numbers, not vertices: 10 means 5 points.
        const std::size_t n = box.worldVerticesLength;
        // Has to come before computeWorldVertices(), which writes `n` numbers into an array of
        // `maxNumbers`.
        if (n > maxNumbers) {
            ZR_LOG(4, tag, "Too much vertices to create physics representation");
            continue;
        }
        // Six numbers are three vertices, the fewest that enclose an area.
        if (n < 6) {
            ZR_LOG(3, tag, "Not enough vertices to create physics representation");
            continue;
        }
        float world[maxNumbers];
        // Takes the pose of the slot's bone at this moment; the fixture does not follow later
        // animation.
        box.computeWorldVertices(*slot, world);
        b2Vec2 points[b2_maxPolygonVertices];
        const int count = static_cast<int>(n / 2);
        for (int i = 0; i < count; ++i) {
            points[i].Set(world[2 * i] / ppm, world[2 * i + 1] / ppm);
        }
        std::string problem;
        if (!zr_ShapeCheck::polygon(points, count, problem)) {
            ZR_LOG(3, tag, "Skipping bounding box '%s': %s.", attachment->name().c_str(), problem.c_str());
            continue;
        }
        b2PolygonShape shape;
        shape.Set(points, count);
        // The attachment's name is the tag, so a contact can tell which box was hit.
        addFixture(definition, shape, newFixtureData(attachment->name().c_str()));
    }
}
