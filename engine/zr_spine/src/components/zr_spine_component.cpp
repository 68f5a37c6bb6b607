/*
 * Keeps an animated skeleton in step with its entity. init binds the records, registerComponent
 * requests the resource, and onResourceLoaded builds skeleton, stateData and state from it. From
 * then on updateSkeleton copies the entity's transform into the root bone and advances the
 * animations, while onMessage changes the same skeleton, state and timeScale. What the state
 * reports goes back to the entity as messages through the listener. Handlers of those messages run
 * inside these calls and may clear tracks or dispose of the skeleton, so playAnimation and
 * updateSkeleton look at skeleton again afterwards.
 */
#include "zr_spine/src/components/zr_spine_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"
#include "zr_spine/src/zr_spine.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_render/zr_render.h"

#include <zrspine/animation.h>
#include <zrspine/animation_state.h>
#include <zrspine/animation_state_data.h>
#include <zrspine/bone.h>
#include <zrspine/skeleton.h>
#include <zrspine/skeleton_data.h>

#include <cmath>

namespace {

constexpr const char* tag = "ZR_SPINE";
// 180 divided by pi: entities turn in radians, bones in degrees.
constexpr double degreesPerRadian = 57.29577951308232;
// Has to match the cases of onMessage: an id missing here is never listened for, and one missing
// there falls into its default and does nothing.
constexpr std::int32_t handledMessages[] = {ZR_MESSAGE_PLAY_ANIMATION, ZR_MESSAGE_SET_ANIMATION_SPEED,
                                            ZR_MESSAGE_CLEAR_ANIMATIONS, ZR_MESSAGE_SET_BONE,
                                            ZR_MESSAGE_SET_ATTACHMENT};

// Treats an argument that is present but unset like an absent one, so the readers below have a
// single null case. The result points into the message and must not outlive it.
const zr_PropertyValue* argumentValue(const zr_Message& message, zr_StringHash key) {
    const zr_MessageArgument* argument = message.findArgument(key);
    return argument && argument->value.set ? &argument->value : nullptr;
}

// A value of another type gives the fallback too, but an empty string that was really sent is
// returned as it is.
std::string readString(const zr_Message& message, zr_StringHash key, const std::string& fallback) {
    const zr_PropertyValue* value = argumentValue(message, key);
    return value && value->type == ZR_TYPE_STRING ? value->getValue<std::string>() : fallback;
}

// Numbers come as doubles, or as integers from code that builds its messages by hand.
bool readNumber(const zr_Message& message, zr_StringHash key, double& out) {
    const zr_PropertyValue* value = argumentValue(message, key);
    if (!value) {
        return false;
    }
    switch (value->type) {
    case ZR_TYPE_DOUBLE:
        out = value->getValue<double>();
        return true;
    case ZR_TYPE_INT:
        out = value->getValue<std::int32_t>();
        return true;
    case ZR_TYPE_UINT:
        out = value->getValue<std::uint32_t>();
        return true;
    // out stays untouched on every false return; readDouble depends on that.
    default:
        return false;
    }
}

// fallback doubles as the output variable: readNumber overwrites it only on success, so returning
// it covers both cases.
double readDouble(const zr_Message& message, zr_StringHash key, double fallback) {
    readNumber(message, key, fallback);
    return fallback;
}

// A number read into a float field, which keeps its value when the argument is absent.
void readInto(const zr_Message& message, zr_StringHash key, float& field) {
    double value = 0.0;
    if (readNumber(message, key, value)) {
        field = static_cast<float>(value);
    }
}

// Accepts a bool or a signed integer, where 0 is false and any other value true. Doubles and
// unsigned integers give the fallback.
bool readBool(const zr_Message& message, zr_StringHash key, bool fallback) {
    const zr_PropertyValue* value = argumentValue(message, key);
    if (!value) {
        return fallback;
    }
    if (value->type == ZR_TYPE_BOOL) {
        return value->getValue<bool>();
    }
    if (value->type == ZR_TYPE_INT) {
        return value->getValue<std::int32_t>() != 0;
    }
    return fallback;
}

// Maps a runtime event to the message that reports it. The result 0 means that nothing is to be
// sent, and the listener stops there.
std::int32_t messageFor(zrspine::EventType type) {
    switch (type) {
    case zrspine::EventType::Start:
        return ZR_MESSAGE_ANIMATION_START;
    case zrspine::EventType::End:
        return ZR_MESSAGE_ANIMATION_END;
    case zrspine::EventType::Complete:
        return ZR_MESSAGE_ANIMATION_COMPLETE;
    case zrspine::EventType::Event:
        return ZR_MESSAGE_ANIMATION_EVENT;
    case zrspine::EventType::Interrupt:
    case zrspine::EventType::Dispose:
        return 0; // nobody listens for these
    }
    ZR_LOG(4, tag, "Unknown event type '%d'.", static_cast<int>(type));
    return 0;
}

// Whether the entry is still current or queued on track 0.
bool stillQueued(const zrspine::AnimationState* state, const zrspine::TrackEntry* entry) {
    if (!state || !entry) {
        return false;
    }
    for (const zrspine::TrackEntry* queued = state->getCurrent(0); queued; queued = queued->next()) {
        if (queued == entry) {
            return true;
        }
    }
    return false;
}

} // namespace

zr_SpineComponent::zr_SpineComponent() {
    priority = 50;
}

zr_SpineComponent::~zr_SpineComponent() {
    disposeSkeleton();
}

std::string zr_SpineComponent::getType() {
    return "zr_SpineComponent";
}

void zr_SpineComponent::update() {}

// Must run before registerComponent: a resource that is already loaded calls onResourceLoaded from
// there, and that uses both records.
void zr_SpineComponent::init() {
    zr_GfxComponent::init();
    skeletonRecord = entity->bindRecord("spine_skeleton", static_cast<void*>(nullptr));
    skinRecord = entity->bindRecord("spine_skin", std::string());
}

void zr_SpineComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->addComponent(this);
    }
    // Listening starts before the resource is requested, so a handler of the skeleton-created
    // message can answer with a play message and reach this component even when the skeleton is
    // built during registration.
    listenOnEntity(true);
    zr_SpineResource* wanted = nullptr;
    zr_Resource::instance->getSpine(*entity->bindProperty("spine", std::string()), wanted);
    // Set before addCallback, which may call back into onResourceLoaded at once.
    resource = wanted;
    zr_Resource::addCallback(wanted, this); // a loaded resource builds the skeleton now
    zr_Spine::instance->addComponent(this);
}

// Leaves the skeleton module first, so no further step reaches the component. The module and the
// GFX manager are checked because they may already be gone.
void zr_SpineComponent::unregisterComponent() {
    if (zr_Spine* spine = zr_Spine::instance) {
        spine->removeComponent(this);
    }
    zr_Resource::removeCallback(resource, this);
    zr_EntityManager::instance->removeComponent(this);
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->removeComponent(this);
    }
    listenOnEntity(false);
}

// One list serves both directions, so whatever was listened for at registration is also dropped at
// the end.
void zr_SpineComponent::listenOnEntity(bool on) {
    for (const std::int32_t id : handledMessages) {
        if (on) {
            entity->listen(id, this);
        } else {
            entity->unlisten(id, this);
        }
    }
}

void zr_SpineComponent::draw(zr_Render* render) {
    render->drawSpine(this);
}

void zr_SpineComponent::onResourceLoadStarted(zr_BaseResource*) {}
void zr_SpineComponent::onResourceUnloaded(zr_BaseResource*) {}
void zr_SpineComponent::onResourceLoadFailed(zr_BaseResource*) {}

void zr_SpineComponent::onResourceUnload(zr_BaseResource*) {
    // The skeleton and its state were built on the resource's skeletonData and so go with it.
    // resource keeps its value; with a null skeleton, updateSkeleton and onMessage return early
    // until onResourceLoaded builds a new one.
    disposeSkeleton();
}

void zr_SpineComponent::onResourceLoaded(zr_BaseResource* loaded) {
    ZR_LOG(6, tag, "Resource post load");
    // A repeated load starts afresh: the old skeleton and state belong to the previous data, and
    // the record must not keep pointing at them if the new resource has no data.
    disposeSkeleton();
    resource = static_cast<zr_SpineResource*>(loaded);
    if (!resource->skeletonData) {
        return;
    }
    const zrspine::SkeletonData& data = *resource->skeletonData;

    ZR_LOG(6, tag, "Creating skeleton.");
    skeleton = std::make_unique<zrspine::Skeleton>(data);
    // The record holds a plain pointer and owns nothing; disposeSkeleton sets it back to null.
    skeletonRecord->bound(static_cast<void*>(nullptr)) = skeleton.get();

    ZR_LOG(6, tag, "Creating AnimationStateData.");
    stateData = std::make_unique<zrspine::AnimationStateData>(data);
    state = std::make_unique<zrspine::AnimationState>(*stateData);
    state->userData = entity;
    // The state calls this after it has finished changing, so a handler may
    // start or clear animations.
    state->listener = [this](zrspine::AnimationState& reporter, zrspine::EventType type, zrspine::TrackEntry* entry,
                             const zrspine::Event* event) {
        // Uses the event type to choose the message; interrupts, disposals and unknown types end
        // here.
        const std::int32_t id = messageFor(type);
        if (id == 0 || !entity) {
            return;
        }
        zr_Message message(id, false);
        message.addArgument("state", zr_PropertyValue(static_cast<void*>(&reporter)));
        message.addArgument("event", zr_PropertyValue(const_cast<void*>(static_cast<const void*>(event))));
        // This is the entry now current on the reporting entry's track, which need not be the
        // entry the event is about.
        message.addArgument("track", zr_PropertyValue(static_cast<void*>(reporter.getCurrent(entry->trackIndex()))));
        // Carries the loop flag as 1 or 0, not a number of finished loops.
        message.addArgument("loopCount", zr_PropertyValue(std::int32_t{entry->loop ? 1 : 0}));
        sendToEntity(message);
    };

    skeleton->setToSetupPose();
    skeleton->scaleX = 1.0f;
    skeleton->scaleY = -1.0f; // the skeleton's y axis points up, the scene's down
    timeScale = 1.0;
    if (const std::string& skin = skinRecord->bound(std::string()); !skin.empty()) {
        skeleton->setSkin(skin); // an unknown skin keeps the default one
    }
    const zrspine::Animation* start = data.findAnimation("default");
    if (!start) {
        start = data.findAnimation("animation");
    }
    if (start) {
        state->setAnimation(0, *start, true);
    }

    ZR_LOG(6, tag, "Updating pose.");
    // A step of zero seconds applies the start animation's first pose, so the world transforms are
    // already computed when the message below arrives.
    skeleton->update(0.0f);
    state->update(0.0f);
    state->apply(*skeleton);
    skeleton->updateWorldTransform();
    // Every placement writes the entity's scale into the root bone: keep the
    // root's own scale from the file in it.
    if (const zrspine::Bone* root = skeleton->rootBone()) {
        scale().x *= root->scaleX;
        scale().y *= root->scaleY;
    }

    ZR_LOG(6, tag, "Sending message 'ZR_MESSAGE_SPINE_SKELETON_CREATED'");
    // Sent last, when live() already holds, so a handler may play an animation or set a bone
    // straight away.
    sendToEntity(zr_Message(ZR_MESSAGE_SPINE_SKELETON_CREATED, false));
}

void zr_SpineComponent::disposeSkeleton() {
    // The reverse of the order of creation: state was built on stateData, so it has to go first.
    state.reset();
    stateData.reset();
    skeleton.reset();
    // The record is null until init has run, and the destructor may come before that.
    if (entity && skeletonRecord) {
        skeletonRecord->bound(static_cast<void*>(nullptr)) = nullptr;
    }
}

void zr_SpineComponent::updateSkeleton(float seconds, bool advance) {
    // The component is in the module's list from registration on, so steps arrive before the
    // resource has loaded and after it was unloaded.
    if (!resource || !skeleton || !state) {
        return;
    }
    skeleton->x = position().x;
    skeleton->y = position().y;
    if (zrspine::Bone* root = skeleton->rootBone()) {
        root->scaleX = scale().x;
        root->scaleY = scale().y;
        // The sign flips because the skeleton's y axis is mirrored against the scene's: an entity
        // rotation of pi / 2 becomes -90 degrees.
        root->rotation = static_cast<float>(-rotation() * degreesPerRadian);
    }
    if (!advance) {
        return; // placed only: the drawn pose changes at advances
    }
    // With a time scale of 0.5, a step of 1/30 second moves the animations on by 1/60.
    const float delta = static_cast<float>(timeScale) * seconds;
    skeleton->update(delta);
    state->update(delta);
    state->apply(*skeleton);
    // Sent between apply and updateWorldTransform on purpose: a bone that a handler sets now is no
    // longer overwritten by this step's animation and still enters this step's world transforms.
    sendToEntity(zr_Message(ZR_MESSAGE_SPINE_UPDATED, false));
    if (skeleton) { // a handler may have disposed of it
        skeleton->updateWorldTransform();
    }
}

bool zr_SpineComponent::live() const {
    return resource && resource->skeletonData && skeleton && state;
}

void zr_SpineComponent::onMessage(const zr_Message& message) {
    if (!live()) {
        return; // not replayed once the skeleton exists
    }
    switch (message.id) {
    case ZR_MESSAGE_PLAY_ANIMATION:
        playAnimation(message);
        break;
    case ZR_MESSAGE_CLEAR_ANIMATIONS:
        state->clearTracks();
        break;
    case ZR_MESSAGE_SET_ANIMATION_SPEED:
        // A missing or non-numeric "data" keeps the current speed.
        timeScale = readDouble(message, "data", timeScale);
        break;
    case ZR_MESSAGE_SET_BONE:
        setBone(message);
        break;
    case ZR_MESSAGE_SET_ATTACHMENT:
        setAttachment(message);
        break;
    default:
        break;
    }
}

// Starts or queues an animation on track 0. A looping current animation would never finish, so it
// is replaced at once; one that plays once is followed by the new one. An empty name means the
// current animation again, and "delay" counts only when queueing.
void zr_SpineComponent::playAnimation(const zr_Message& message) {
    std::string name = readString(message, "name", "");
    zrspine::TrackEntry* current = state->getCurrent(0);
    if (name.empty() && current) {
        name = current->animation().name();
    }
    if (const zrspine::Animation* animation = resource->skeletonData->findAnimation(name)) {
        const bool loop = readBool(message, "loop", true);
        zrspine::TrackEntry* entry = nullptr;
        if (current) {
            // Stored for this pair of animations before the new one is set or queued, so that the
            // mix is known by then.
            stateData->setMix(current->animation(), *animation,
                              static_cast<float>(readDouble(message, "mix", 0.1)));
            if (current->loop) {
                entry = state->setAnimation(0, *animation, loop);
            } else {
                entry = state->addAnimation(0, *animation, loop,
                                            static_cast<float>(readDouble(message, "delay", 0.0)));
            }
        } else {
            entry = state->setAnimation(0, *animation, loop);
        }
        if (stillQueued(state.get(), entry)) { // a start handler may have cleared it
            const float start = static_cast<float>(readDouble(message, "start", 0.0));
            // Wraps the start into the track's length: start 5 with trackEnd 2 gives 1. A trackEnd
            // of 0 is left out because fmod by zero gives NaN.
            const float time = entry->trackEnd != 0.0f ? std::fmod(start, entry->trackEnd) : 0.0f;
            entry->trackTime = time;
            // Equal to trackTime, so the entry begins here with no stretch of time already passed
            // behind it.
            entry->trackLast = time;
        }
    } else {
        ZR_LOG(4, tag, "Could not find animation '%s' in '%s'", name.c_str(), resource->name.c_str());
    }
    // Setting the animation reports to handlers, and one of them may have disposed of the
    // skeleton.
    if (!skeleton) {
        return;
    }
    // Speed and flips apply even when the animation was not found.
    timeScale = readDouble(message, "speed", timeScale);
    readInto(message, "flip_x", skeleton->scaleX);
    // These are scale factors, not switches. As scaleY starts at -1, a "flip_y" of -1 keeps the
    // skeleton upright and 1 turns it over; a bool is ignored.
    readInto(message, "flip_y", skeleton->scaleY);
}

// Overwrites the bone's local values, and arguments that are absent leave theirs alone. The next
// apply replaces whatever the playing animation sets itself, so a lasting change has to be sent
// again after each ZR_MESSAGE_SPINE_UPDATED.
void zr_SpineComponent::setBone(const zr_Message& message) {
    const std::string name = readString(message, "bone", "spine_bone_name");
    zrspine::Bone* bone = skeleton->findBone(name);
    if (!bone) {
        ZR_LOG(4, tag, "Could not find Bone '%s' in '%s' ", name.c_str(), resource->name.c_str());
        return;
    }
    readInto(message, "x", bone->x);
    readInto(message, "y", bone->y);
    readInto(message, "rotation", bone->rotation);
    readInto(message, "scaleX", bone->scaleX);
    readInto(message, "scaleY", bone->scaleY);
}

void zr_SpineComponent::setAttachment(const zr_Message& message) {
    // An empty name clears the slot; an unknown slot or attachment changes nothing.
    skeleton->setAttachment(readString(message, "slot", ""), readString(message, "attachment", ""));
}
