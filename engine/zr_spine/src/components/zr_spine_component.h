#pragma once

#include "zr_entity/src/zr_gfx_component.h"
#include "zr_resource/src/zr_resource_callback_interface.h"

#include <memory>
#include <string>

struct zr_SpineResource;
namespace zrspine {
class AnimationState;
class AnimationStateData;
class Skeleton;
}

// Shows its entity as an animated skeleton of the skeleton resource named by
// "spine". Once the resource has loaded it builds the skeleton (publishing it in
// "spine_skeleton") and its animation state, sends ZR_MESSAGE_SPINE_SKELETON_CREATED
// and plays "default" (else "animation"). The skeleton module places it every
// step at the entity's "position", "rotation" (radians) and "scale" and
// advances it at its rate (ZR_MESSAGE_SPINE_UPDATED after each advance).
// Answers ZR_MESSAGE_PLAY_ANIMATION, ZR_MESSAGE_CLEAR_ANIMATIONS,
// ZR_MESSAGE_SET_ANIMATION_SPEED, ZR_MESSAGE_SET_BONE and ZR_MESSAGE_SET_ATTACHMENT
// once the skeleton exists (ignoring them before), and reports the animation
// state's starts, ends, completions and events to the entity as 40023, 40021,
// 40020 and 40022 after the state has finished changing.
class zr_SpineComponent : public zr_GfxComponent, public zr_ResourceCallbackInterface {
public:
    zr_SpineComponent();
    // Disposes of the skeleton.
    ~zr_SpineComponent() override;

    void onMessage(const zr_Message& message) override;
    std::string getType() override;
    // Nothing: the skeleton module drives the component.
    void update() override;
    // The graphics binding, then "spine_skeleton" (null) and "spine_skin" (empty).
    void init() override;
    // Joins the entity manager, the GFX manager and the skeleton module, listens
    // on the entity and asks for the skeleton resource (building the skeleton at
    // once when it is already loaded).
    void registerComponent() override;
    void unregisterComponent() override;
    void draw(zr_Render* render) override;

    void onResourceLoadStarted(zr_BaseResource* resource) override;
    void onResourceUnload(zr_BaseResource* resource) override;
    void onResourceLoaded(zr_BaseResource* resource) override;
    void onResourceUnloaded(zr_BaseResource* resource) override;
    void onResourceLoadFailed(zr_BaseResource* resource) override;

    // Places the skeleton; when advance is set, moves its animations on by
    // seconds times the time scale and recomputes the world transforms.
    void updateSkeleton(float seconds, bool advance);
    // Frees the animation state and the skeleton; "spine_skeleton" holds null.
    void disposeSkeleton();

    // Null until the resource has loaded.
    zrspine::Skeleton* getSkeleton() const { return skeleton.get(); }
    zrspine::AnimationState* getAnimationState() const { return state.get(); }
    zr_SpineResource* getResource() const { return resource; }
    double getTimeScale() const { return timeScale; }

private:
    bool live() const;
    void playAnimation(const zr_Message& message);
    void setBone(const zr_Message& message);
    void setAttachment(const zr_Message& message);
    void listenOnEntity(bool on);

    zr_SpineResource* resource = nullptr;
    zr_PropertyValue* skeletonRecord = nullptr; // the entity's "spine_skeleton"
    std::unique_ptr<zrspine::Skeleton> skeleton;
    std::unique_ptr<zrspine::AnimationStateData> stateData;
    std::unique_ptr<zrspine::AnimationState> state;
    double timeScale = 1.0;
    zr_PropertyValue* skinRecord = nullptr; // the entity's "spine_skin"
};
