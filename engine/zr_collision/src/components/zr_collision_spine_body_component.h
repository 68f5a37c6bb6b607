#pragma once

#include "zr_collision/src/components/zr_collision_component.h"

// One polygon fixture per bounding-box attachment of the entity's skeleton
// ("spine_skeleton", a zrspine::Skeleton), made when the skeleton exists
// (ZR_MESSAGE_SPINE_SKELETON_CREATED) from the attachments' world vertices.
class zr_CollisionSpineBodyComponent : public zr_CollisionComponent {
public:
    std::string getType() override;
    void registerListeners() override;
    void unregisterListeners() override;
    void init() override;
    void onMessage(const zr_Message& message) override;
    void createGeometry();
};
