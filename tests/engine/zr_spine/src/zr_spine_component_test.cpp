/*
 * Drives a skeleton entity through the engine's messages and checks what happens to the skeleton,
 * its animation state and the messages sent back. A component gets its skeleton only once the
 * resource has loaded, so most tests begin with a helper that creates the entity, attaches a
 * recorder, adds it to the tree and runs the load queue. From then on messages go in through the
 * entity and time moves by calling the module's update. The later tests cover the gaps: before
 * loading, after unloading, and for a resource that was never declared.
 */
#include "spine_fixture.h"

#include "zr_message/src/zr_messages.h"

#include <zrspine/animation.h>
#include <zrspine/animation_state.h>
#include <zrspine/attachment.h>
#include <zrspine/region_attachment.h>
#include <zrspine/skeleton.h>

#include <gtest/gtest.h>

namespace {

using zr_test::MessageRecorder;

class SpineComponentTest : public zr_test::SpineFixture {
protected:
    // The module has to exist before an entity enters the tree, because components register with
    // it there.
    SpineComponentTest() { startSpine(); }

    // A loaded critter whose messages the recorder hears from the start.
    zr_Entity* loadedSkeleton(zr_PropertyMap properties = {}) {
        properties["spine"] = zr_PropertyValue("critter");
        zr_Entity* entity = factory().create("zr_spine", properties);
        // Listening starts before the entity enters the tree. If the resource is already loaded,
        // the skeleton is built inside addChild and its messages would otherwise be missed.
        recorder.listenOn(entity, {ZR_MESSAGE_ANIMATION_START, ZR_MESSAGE_ANIMATION_END,
                                   ZR_MESSAGE_ANIMATION_COMPLETE, ZR_MESSAGE_ANIMATION_EVENT,
                                   ZR_MESSAGE_SPINE_SKELETON_CREATED, ZR_MESSAGE_SPINE_UPDATED});
        root()->addChild(entity);
        loadSkeleton();
        // These pointers are shortcuts for the tests. They go stale once the entity is deleted or
        // its resource reloaded, and calling this helper again refreshes them.
        component = componentOf(entity);
        skeleton = component->getSkeleton();
        state = component->getAnimationState();
        return entity;
    }
    // Arguments are matched by name, so a test passes just those it cares about and the component
    // must cope without the rest.
    void play(zr_Entity* entity, std::vector<std::pair<const char*, zr_PropertyValue>> arguments) {
        zr_Message message(ZR_MESSAGE_PLAY_ANIMATION, false);
        for (auto& [name, value] : arguments) {
            message.addArgument(name, value);
        }
        entity->sendMessage(message);
    }
    std::string currentName() const { return currentNameOf(component); }
    static std::string currentNameOf(const zr_SpineComponent* spine) {
        // Track 0 is where the component plays its animations. It has no entry after the
        // animations are cleared, hence the check for null.
        const zrspine::TrackEntry* current = spine->getAnimationState()->getCurrent(0);
        return current ? current->animation().name() : "";
    }
    // One update is a sixtieth of a second of engine time, so 30 steps make half a second.
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            zr_Spine::instance->update();
        }
    }

    MessageRecorder recorder;
    zr_SpineComponent* component = nullptr;
    zrspine::Skeleton* skeleton = nullptr;
    zrspine::AnimationState* state = nullptr;
};

TEST_F(SpineComponentTest, BuildsTheSkeletonWhenTheResourceArrives) {
    zr_Entity* entity = loadedSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(entity->getProperty("spine_skeleton").getValue<void*>(), skeleton);
    EXPECT_EQ(skeleton->scaleX, 1.0f);
    EXPECT_EQ(skeleton->scaleY, -1.0f);
    EXPECT_EQ(currentName(), "default");
    EXPECT_TRUE(state->getCurrent(0)->loop);
    // The root's own scale from the file is kept in the entity's scale.
    EXPECT_EQ(entity->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{2.0f, 0.5f}));
    // The start comes first because the default animation is set while the skeleton is still being
    // built. Whoever hears the created message finds it already playing.
    EXPECT_EQ(recorder.ids, (std::vector<std::int32_t>{ZR_MESSAGE_ANIMATION_START, ZR_MESSAGE_SPINE_SKELETON_CREATED}));

    // A second component of the loaded resource builds its skeleton while it registers.
    zr_Entity* second = factory().create("zr_spine", zr_PropertyMap("spine", zr_PropertyValue("critter")));
    MessageRecorder created;
    created.listenOn(second, {ZR_MESSAGE_SPINE_SKELETON_CREATED});
    root()->addChild(second);
    EXPECT_EQ(created.ids, (std::vector<std::int32_t>{ZR_MESSAGE_SPINE_SKELETON_CREATED}));
    EXPECT_NE(componentOf(second)->getSkeleton(), nullptr);
}

// The critter has a "spotted" skin that swaps the head picture and no "striped" one. An unknown
// skin must leave the default skin's head in place rather than an empty slot. In the second round
// the resource is already loaded, so the skeleton is built as soon as the entity is added.
TEST_F(SpineComponentTest, ASkinIsSetWhenTheSkeletonHasIt) {
    for (const char* skin : {"spotted", "striped"}) {
        SCOPED_TRACE(skin);
        zr_Entity* entity = loadedSkeleton(zr_PropertyMap("spine_skin", zr_PropertyValue(skin)));
        const auto* head = dynamic_cast<const zrspine::RegionAttachment*>(skeleton->findSlot("head")->attachment());
        ASSERT_NE(head, nullptr);
        const bool known = std::string(skin) == "spotted";
        EXPECT_EQ(head->rendererObject(), zr_Resource::instance->findGfx(known ? "head_alt.png" : "head.png"));
        delete entity;
    }
}

// The speed stays at 1.0 and the default animation plays, so neither message was stored for later.
// A sender has to wait for the created message.
TEST_F(SpineComponentTest, MessagesBeforeTheSkeletonAreIgnoredAndNotReplayed) {
    zr_Entity* entity = addSkeleton();
    play(entity, {{"name", zr_PropertyValue("jump")}, {"speed", zr_PropertyValue(3.0)}});
    entity->sendMessage(zr_Message(ZR_MESSAGE_SET_ANIMATION_SPEED, false).addArgument("data", zr_PropertyValue(2.0)));
    loadSkeleton();
    component = componentOf(entity);
    state = component->getAnimationState();
    EXPECT_EQ(currentName(), "default");
    EXPECT_EQ(component->getTimeScale(), 1.0);
}

TEST_F(SpineComponentTest, PlayAnimationRestartsReplacesAndQueues) {
    zr_Entity* entity = loadedSkeleton();
    play(entity, {{"name", zr_PropertyValue("walk")}, {"start", zr_PropertyValue(0.25)}});
    const zrspine::TrackEntry* walk = state->getCurrent(0);
    EXPECT_EQ(currentName(), "walk");
    // Both times move to the start point, so the skipped quarter second does not count as played
    // and its events do not fire.
    EXPECT_EQ(walk->trackTime, 0.25f);
    EXPECT_EQ(walk->trackLast, 0.25f);

    play(entity, {}); // no name: the current one again, mixed over 0.1 s
    EXPECT_EQ(currentName(), "walk");
    // Playing the current animation again makes a new track entry instead of rewinding the old
    // one, which is what lets the two be mixed. The earlier start of 0.25 is not remembered.
    EXPECT_NE(state->getCurrent(0), walk);
    EXPECT_TRUE(state->getCurrent(0)->loop);
    EXPECT_FLOAT_EQ(state->getCurrent(0)->mixDuration, 0.1f);
    EXPECT_EQ(state->getCurrent(0)->trackTime, 0.0f);

    // The walk loops and would never end, so waiting for it makes no sense and the jump takes over
    // straight away.
    play(entity, {{"name", zr_PropertyValue("jump")}, {"loop", zr_PropertyValue(false)}}); // replaces at once
    EXPECT_EQ(currentName(), "jump");
    EXPECT_FALSE(state->getCurrent(0)->loop);

    play(entity, {{"name", zr_PropertyValue("walk")}}); // behind the non-looping jump
    EXPECT_EQ(currentName(), "jump");
    const zrspine::TrackEntry* queued = state->getCurrent(0)->next();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->animation().name(), "walk");
    // The jump lasts 0.5 s and the mix 0.1 s, so the walk begins at 0.4 s and is fully blended in
    // as the jump ends. The 30 steps below cover 0.5 s and so pass that point.
    EXPECT_FLOAT_EQ(queued->delay, 0.5f - 0.1f); // as the jump ends, less the mix
    steps(30);
    EXPECT_EQ(currentName(), "walk");
}

// The name is looked up separately from the other arguments: "dance" does not exist and the
// default keeps playing, yet speed and flip take effect.
TEST_F(SpineComponentTest, SpeedAndFlipsApplyEvenForAnUnknownAnimation) {
    zr_Entity* entity = loadedSkeleton();
    play(entity, {{"name", zr_PropertyValue("dance")}, {"speed", zr_PropertyValue(2.0)},
                  {"flip_x", zr_PropertyValue(-1.0)}});
    EXPECT_EQ(currentName(), "default");
    EXPECT_EQ(component->getTimeScale(), 2.0);
    EXPECT_EQ(skeleton->scaleX, -1.0f);
    EXPECT_EQ(skeleton->scaleY, -1.0f);
    // Giving one flip leaves the other as it was, so x stays at -1 from the message before.
    play(entity, {{"flip_y", zr_PropertyValue(1.0)}});
    EXPECT_EQ(skeleton->scaleX, -1.0f);
    EXPECT_EQ(skeleton->scaleY, 1.0f);

    entity->sendMessage(zr_Message(ZR_MESSAGE_SET_ANIMATION_SPEED, false).addArgument("data", zr_PropertyValue(0.5)));
    EXPECT_EQ(component->getTimeScale(), 0.5);
    entity->sendMessage(zr_Message(ZR_MESSAGE_CLEAR_ANIMATIONS, false));
    EXPECT_EQ(state->getCurrent(0), nullptr);
}

TEST_F(SpineComponentTest, SetBoneChangesTheNamedBoneOrSpineBoneName) {
    zr_Entity* entity = loadedSkeleton();
    entity->sendMessage(zr_Message(ZR_MESSAGE_SET_BONE, false).addArgument("x", zr_PropertyValue(7.0)));
    const zrspine::Bone& marked = *skeleton->findBone("spine_bone_name");
    // Only x was sent; y and the rotation keep the values from the file. With no bone named, the
    // message falls to the bone that is literally called "spine_bone_name".
    EXPECT_EQ((std::array{marked.x, marked.y, marked.rotation}), (std::array{7.0f, 6.0f, 0.0f}));

    entity->sendMessage(zr_Message(ZR_MESSAGE_SET_BONE, false)
                            .addArgument("bone", zr_PropertyValue("body"))
                            .addArgument("rotation", zr_PropertyValue(45.0))
                            .addArgument("scaleX", zr_PropertyValue(2.0))
                            .addArgument("scaleY", zr_PropertyValue(3.0)));
    const zrspine::Bone& body = *skeleton->findBone("body");
    // The position 0, 20 was not in the message and stays, while the rotation and both scales are
    // replaced.
    EXPECT_EQ((std::array{body.x, body.y, body.rotation, body.scaleX, body.scaleY}),
              (std::array{0.0f, 20.0f, 45.0f, 2.0f, 3.0f}));

    entity->sendMessage(zr_Message(ZR_MESSAGE_SET_BONE, false).addArgument("bone", zr_PropertyValue("wing")));
    EXPECT_EQ(body.rotation, 45.0f); // logged, nothing changes
}

TEST_F(SpineComponentTest, SetAttachmentEmptiesOrChangesASlot) {
    zr_Entity* entity = loadedSkeleton();
    const zrspine::Slot& head = *skeleton->findSlot("head");
    // Sends the change and then reports what the head slot holds, even when the message names
    // another slot. That is how the failing calls below show that the head was left alone.
    auto attach = [&](const char* slot, const char* attachment) {
        entity->sendMessage(zr_Message(ZR_MESSAGE_SET_ATTACHMENT, false)
                                .addArgument("slot", zr_PropertyValue(slot))
                                .addArgument("attachment", zr_PropertyValue(attachment)));
        return head.attachment() ? head.attachment()->name() : std::string("(none)");
    };
    EXPECT_EQ(attach("head", "head_alt"), "head_alt");
    EXPECT_EQ(attach("head", "nose"), "head_alt"); // the skin lacks it
    EXPECT_EQ(attach("neck", "head"), "head_alt");
    EXPECT_EQ(attach("head", ""), "(none)");
}

TEST_F(SpineComponentTest, UpdatedIsSentAfterEveryAdvance) {
    // The setting is read when the module is made, so the one from the constructor has to be
    // replaced. This happens before any entity exists, as components would stay registered with
    // the deleted module.
    delete zr_Spine::instance;
    startSpine("30");
    loadedSkeleton();
    std::vector<bool> heard;
    for (int step = 0; step < 4; ++step) {
        // Also drops the start and created messages from loading, which would otherwise sit in
        // front of the first step's.
        recorder.ids.clear();
        steps(1);
        heard.push_back(std::count(recorder.ids.begin(), recorder.ids.end(), ZR_MESSAGE_SPINE_UPDATED) == 1);
    }
    // At 30 updates a second and 60 steps a second the skeleton advances on every second step, and
    // a step without an advance must stay silent.
    EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
}

TEST_F(SpineComponentTest, AnimationReportsArriveInOrderAndAHandlerMayStartAnother) {
    zr_Entity* entity = loadedSkeleton();
    std::vector<std::string> heard;
    // Installed after loading, so the start of the default animation has already been sent and is
    // missing from the list below.
    recorder.onHeard = [&](const zr_Message& message) {
        if (message.id == ZR_MESSAGE_SPINE_UPDATED) {
            return;
        }
        // Pointers travel through messages as void*, so the receiver has to know the type behind
        // each argument name.
        const auto* track = static_cast<zrspine::TrackEntry*>(message.findArgument("track")->value.getValue<void*>());
        EXPECT_EQ(message.findArgument("state")->value.getValue<void*>(), state);
        const bool withEvent = message.findArgument("event")->value.getValue<void*>() != nullptr;
        // The event argument is present in every report but holds a pointer for event messages
        // alone; for the others it is null.
        EXPECT_EQ(withEvent, message.id == ZR_MESSAGE_ANIMATION_EVENT);
        heard.push_back(std::to_string(message.id) + " " + track->animation().name() + " " +
                        std::to_string(message.findArgument("loopCount")->value.getValue<std::int32_t>()));
        if (message.id == ZR_MESSAGE_ANIMATION_EVENT) {
            // Starting another animation from a report is safe: its own reports follow.
            play(entity, {{"name", zr_PropertyValue("jump")}, {"loop", zr_PropertyValue(false)}});
        }
    };
    steps(60); // 1 s: the blink at 0.5 s starts the jump, which ends at 1.0 s
    // The jump's start follows the event whose handler asked for it, instead of being sent in the
    // middle of that report. The jump lasts 0.5 s from the 0.5 s mark, so its completion falls on
    // the last of the 60 steps.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "40022 default 1", // the blink
                         "40023 jump 0",    // the jump starts
                         "40021 jump 1",    // the default ends once mixed out (0.1 s); the track shows the jump
                         "40020 jump 0",    // the jump completes
                     }));
}

TEST_F(SpineComponentTest, InterruptionsDisposalsAndUnknownReportsSendNothing) {
    loadedSkeleton();
    recorder.ids.clear();
    zrspine::TrackEntry* current = state->getCurrent(0);
    ASSERT_NE(current, nullptr);
    for (const auto type : {zrspine::EventType::Interrupt, zrspine::EventType::Dispose,
                            static_cast<zrspine::EventType>(42)}) {
        // Calls the listener directly, as these kinds are hard to provoke one at a time. The value
        // 42 stands for a kind the component does not know, which it must ignore just like the two
        // it leaves out on purpose.
        state->listener(*state, type, current, nullptr);
    }
    EXPECT_TRUE(recorder.ids.empty());
}

TEST_F(SpineComponentTest, UnloadingDisposesOfTheSkeletonAndALoadBuildsANewOne) {
    zr_Entity* entity = loadedSkeleton();
    // Without this the loop below, which runs the queue until it is empty, would reach the page
    // texture and need a window.
    zr_test::givePageASizeOnlySprite("gfx/critter.png");
    zr_SpineResource* resource = component->getResource();
    zr_Resource::instance->reloadSpine(resource);
    // The skeleton is gone as soon as the reload is asked for, not when the new data arrives. The
    // entity's property is cleared with it, so nobody reads a dangling pointer from there.
    EXPECT_EQ(component->getSkeleton(), nullptr);
    EXPECT_EQ(entity->getProperty("spine_skeleton").getValue<void*>(), nullptr);
    play(entity, {{"name", zr_PropertyValue("walk")}}); // ignored again
    // A step in the gap must get past a component that is registered but has no skeleton.
    steps(1);

    recorder.ids.clear();
    while (zr_Resource::instance->getQueueSize() != 0) {
        zr_Resource::instance->update();
    }
    // Asked from the component again, because the fixture's skeleton and state members still point
    // at the disposed objects. The same goes for the name below, which is read through the
    // component.
    ASSERT_NE(component->getSkeleton(), nullptr);
    EXPECT_EQ(entity->getProperty("spine_skeleton").getValue<void*>(), component->getSkeleton());
    EXPECT_EQ(recorder.ids.back(), ZR_MESSAGE_SPINE_SKELETON_CREATED);
    EXPECT_EQ(currentNameOf(component), "default");

    // Leaving the tree is enough to unregister; the entity is still alive while both lists are
    // checked. Once removed, it no longer belongs to the tree and has to be deleted by hand.
    root()->removeChild(entity); // leaves the module and the resource's listeners
    EXPECT_TRUE(zr_Spine::instance->getComponents().empty());
    EXPECT_TRUE(resource->callbacks.empty());
    delete entity;
}

TEST_F(SpineComponentTest, AnUndeclaredSkeletonLeavesTheComponentEmpty) {
    // The message is printed while the entity is being added, so the capture has to surround that
    // call.
    testing::internal::CaptureStdout();
    zr_Entity* entity = addSkeleton("nobody");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Couldn't load spine resource nobody"), std::string::npos);
    EXPECT_EQ(zr_Resource::instance->getQueueSize(), 0);
    play(entity, {{"name", zr_PropertyValue("walk")}});
    // Messages and steps go on reaching the component, which stays empty and does nothing with
    // them.
    steps(2);
    EXPECT_EQ(componentOf(entity)->getSkeleton(), nullptr);
}

} // namespace
