// The editor over the real input, camera, renderer (recording sink, 1280 x 720
// at zoom 1: screen (640, 360) is scene (0, 0)) and physics modules. Each step
// runs the modules in the engine's order.
#include "zr_editor/src/zr_editor.h"

#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_editor/src/components/zr_editor_component.h"
#include "zr_editor/src/components/zr_move_camera_component.h"
#include "zr_entity/src/zr_ientity_creator.h"
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_camera/zr_camera.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"
#include "zr_render/zr_render.h"

#include "engine_fixture.h"
#include "render_test_support.h"

#include <vexl/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Keys = std::map<int, double>;

// Keeps every message it hears on its entity.
class PickRecorder : public zr_Component {
public:
    std::string getType() override { return "PickRecorder"; }
    void update() override {}
    // Listening on the entity itself means that a pick sent to another entity is not heard here,
    // which lets the tests tell two boxes apart.
    void registerListeners() override { entity->listen(ZR_MESSAGE_EDITOR_PICK, this); }
    void unregisterListeners() override { entity->unlisten(ZR_MESSAGE_EDITOR_PICK, this); }
    void registerComponent() override {}
    void unregisterComponent() override {}
    void init() override {}
    // The message is copied, so the tests can look at its arguments after the sender is done with
    // it.
    void onMessage(const zr_Message& message) override { heard.push_back(message); }

    std::vector<zr_Message> heard;
};

// "marker": an entity whose journal component reports its deletion.
class MarkerCreator : public zr_IEntityCreator {
public:
    // The journal is held by reference and must outlive the creator and the components it makes.
    explicit MarkerCreator(std::vector<std::string>& journal) : journal(journal) {}
    // The name is read once, here, so it has to be on the entity before the creator runs. A tool's
    // property map must therefore be applied first, or the journal would not show "first.deleted".
    void create(zr_Entity* entity) override {
        entity->addComponent(new zr_test::JournalComponent(journal, entity->getProperty("name").getValue<std::string>()));
    }
    std::string createsType() override { return "marker"; }

    std::vector<std::string>& journal;
};

// Owns the modules through their static instance pointers: start() builds them, step() runs them
// and the destructor takes them down. A test calls start() before any of the accessors, which
// dereference those pointers unchecked.
class EditorGl : public zr_test::EngineFixture {
protected:
    // One window serves the whole suite, while the modules are built anew for each test.
    static void SetUpTestSuite() { vexl::showWindow("editor", 320, 180, false, {16, 9}, {16, 9}); }
    static void TearDownTestSuite() { vexl::destroyWindow(); }

    // The editor goes first, while the tree its entity may hang in still exists. Each pointer is
    // cleared after its delete because step() tests one of them and the next test starts from
    // null. A test may delete the editor earlier, since deleting null does nothing.
    ~EditorGl() override {
        delete zr_Editor::instance;
        zr_Editor::instance = nullptr;
        delete zr_Camera::instance;
        zr_Camera::instance = nullptr;
        delete zr_EntityManager::instance; // the bodies go before the physics module
        zr_EntityManager::instance = nullptr;
        delete zr_Input::instance;
        zr_Input::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        delete zr_Render::instance;
        zr_Render::instance = nullptr;
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }

    // settings: group name to the body of its file.
    void start(const std::map<std::string, std::string>& settings = {}) {
        // The files must be there before the modules are built, which take their settings as they
        // start. The group "zr_editor", for example, becomes zr_persistence/zr_editor.xml with the
        // body wrapped in a Persistence element.
        for (const auto& [group, body] : settings) {
            dir.write("zr_persistence/" + group + ".xml", "<Persistence>" + body + "</Persistence>");
        }
        // Persistence comes first so that the others find their settings, and the editor last
        // because its pick world lives in zr_Collision.
        zr_Persistence::instance = new zr_Persistence;
        zr_Render::instance = new zr_Render(std::make_unique<zr_test::RecordingSink>());
        zr_Collision::instance = new zr_Collision;
        zr_Input::instance = new zr_Input;
        zr_Camera::instance = new zr_Camera;
        zr_Editor::instance = new zr_Editor;
    }

    zr_Editor& editor() { return *zr_Editor::instance; }
    zr_Camera& camera() { return *zr_Camera::instance; }
    zr_Entity* editorEntity() { return editor().getEditorEntity(); }
    // Shown needs both: the entity hangs below the root and is not paused. A half-done switch
    // therefore counts as hidden.
    bool shown() { return editorEntity()->getParent() == root() && !editorEntity()->getProperty("paused").getValue<bool>(); }

    // One engine step with exactly these keys of player 0 down and touch 0 as given.
    void step(const Keys& keys = {}, const zr_Input::TouchRecord& touch = {}) {
        zr_Input& input = *zr_Input::instance;
        for (int key = 0; key < zr_KeysLast; ++key) {
            input.previous[0][key] = input.current[0][key];
            const auto found = keys.find(key);
            input.current[0][key] = found == keys.end() ? 0.0 : found->second;
        }
        input.previousTouches[0] = input.touches[0];
        input.touches[0] = touch;
        // The editor runs last, so a toggle press is acted on after the entities and the camera
        // have had their turn. What it shows or hides has its effect on them from the next step.
        zr_Collision::instance->update();
        manager().update();
        camera().update();
        // One test deletes the editor and goes on stepping.
        if (zr_Editor::instance) {
            zr_Editor::instance->update();
        }
    }

    // A box of half size 20 at the scene position in the physics world, with a
    // recorder, under a parent entity below the root.
    PickRecorder* addBox(float x, float y, std::int32_t world, zr_Entity*& parent) {
        parent = new zr_Entity("holder");
        root()->addChild(parent);
        auto* box = new zr_Entity("box");
        box->setProperty("position", zr_PropertyValue(zr_Vector3{x, y, 0}));
        box->setProperty("vertices", zr_PropertyValue(zr_Vector2List{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}));
        box->setProperty("b2_world", zr_PropertyValue(world));
        box->setProperty("b2body_type", zr_PropertyValue(std::int32_t{0}));
        box->addComponent(new zr_CollisionPolygonComponent);
        auto* recorder = new PickRecorder;
        box->addComponent(recorder);
        // The box joins the live tree last, when its position, vertices and world are set, so the
        // polygon component finds them as the entity is registered.
        parent->addChild(box);
        return recorder;
    }

    static zr_Input::TouchRecord touchAt(int x, int y) { return {x, y, true, 1}; }

    zr_test::TempWorkingDir dir;
};

// Hidden means outside the tree and paused, yet the editor's entity, its two components, its tool
// node and its physics world are already there from the start.
TEST_F(EditorGl, StartsHiddenWithItsEntityWorldAndDefaultKey) {
    start();
    EXPECT_EQ(editor().getToggleKey(), zr_KeyStart);
    EXPECT_NE(zr_Collision::instance->getWorld(zr_Editor::pickWorld), nullptr);
    EXPECT_TRUE(factory().hasCreator("zr_editor"));

    zr_Entity* entity = editorEntity();
    EXPECT_EQ(entity->getType(), "zr_editor");
    EXPECT_EQ(entity->getParent(), nullptr);
    EXPECT_TRUE(entity->getProperty("paused").getValue<bool>());
    EXPECT_EQ(entity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{100, 100, 50}));
    EXPECT_EQ(entity->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 1}));
    EXPECT_EQ(entity->getProperty("colour").getValue<std::uint32_t>(), 0x88888888u);
    std::vector<std::string> types;
    for (const auto& [id, component] : entity->getComponents()) {
        types.push_back(component->getType());
    }
    EXPECT_EQ(types, (std::vector<std::string>{"zr_movecameracomponent", "zr_editorcomponent"}));
    ASSERT_EQ(entity->getChildren().size(), 1u);
    EXPECT_EQ(entity->getChildren()[0], editor().getNode());
    EXPECT_EQ(editor().getNode()->getType(), "node");

    step();
    EXPECT_TRUE(manager().getUpdateList().empty()) << "hidden, the components do not run";
}

// The toggle key picks an entry of the key state, so a number past its end would read outside the
// array. The setting 99 is held at zr_KeySelect instead.
TEST_F(EditorGl, AToggleKeyBeyondTheKeysIsHeldAtTheLast) {
    start({{"zr_editor", "<toggle_key>99</toggle_key>"}});
    EXPECT_EQ(editor().getToggleKey(), zr_KeySelect);
}

TEST_F(EditorGl, TheToggleKeyShowsAndHidesOnPressNotHold) {
    start({{"zr_editor", "<toggle_key>13</toggle_key>"}});
    ASSERT_EQ(editor().getToggleKey(), zr_Key1);

    struct Case {
        Keys keys;
        bool shown;
    };
    const std::vector<Case> cases = {
        {{{zr_KeyStart, 1.0}}, false}, // not the configured key
        {{{zr_Key1, 1.0}}, true},      // pressed
        {{{zr_Key1, 1.0}}, true},      // held
        {{{zr_Key1, 0.5}}, true},      // still held, another value
        {{}, true},                    // released
        {{{zr_Key1, -1.0}}, false},    // pressed again, either direction
        {{}, false},
        {{{zr_Key1, 1.0}}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        step(cases[i].keys);
        EXPECT_EQ(shown(), cases[i].shown);
    }
    // The last case showed the editor at the end of its step, so one more step is needed before
    // its components are in the update list.
    step();
    EXPECT_EQ(manager().getUpdateList().size(), 2u) << "shown, both components run";
    // Deleting the module while shown takes the entity off the tree.
    delete zr_Editor::instance;
    zr_Editor::instance = nullptr;
    EXPECT_TRUE(root()->getChildren().empty());
    step();
    EXPECT_TRUE(manager().getUpdateList().empty());
}

// Following puts the camera at the negated position of its target, so a hero at (30, 40) gives
// (-30, -40). Showing the editor must break that link, or the next update would undo what the keys
// did.
TEST_F(EditorGl, CameraKeysPanAndZoomWhileShownAndFollowingStops) {
    start();
    auto* hero = new zr_Entity("hero");
    hero->setProperty("position", zr_PropertyValue(zr_Vector3{30, 40, 0}));
    root()->addChild(hero);
    camera().follow(hero);
    step();
    ASSERT_EQ(camera().getPosition(), (zr_Vector2{-30, -40}));

    step({{zr_KeyStart, 1.0}});
    // The hero moves after the step that shows the editor. Within that step the camera updates
    // before the editor and could still follow.
    hero->getProperty("position").getValue<zr_Vector3>() = {500, 500, 0};
    step();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{-30, -40})) << "showing stops the camera following";

    struct Case {
        Keys keys;
        zr_Vector2 move;
        float zoom;
    };
    // A full key moves the camera 10 units a step and a half-pressed one 5, so right at 0.5 gives
    // -5. The camera shifts the scene, hence right and down are negative. A shoulder key changes
    // the zoom by 0.05, and two opposite ones sum to nothing.
    const std::vector<Case> cases = {
        {{{zr_DPadUp, 1.0}, {zr_DPadLeft, 1.0}}, {10, 10}, 1.0f},
        {{{zr_DPadDown, 1.0}, {zr_DPadRight, 0.5}}, {-5, -10}, 1.0f},
        {{{zr_DPadUp, 1.0}, {zr_DPadDown, 1.0}, {zr_DPadRight, 1.0}}, {-10, 0}, 1.0f}, // opposite keys cancel
        {{{zr_DPadLeft, 1.0}, {zr_DPadRight, 1.0}}, {0, 0}, 1.0f},
        {{{zr_DPadUp, 3.0}}, {0, 10}, 1.0f},      // key values are limited to 1
        {{{zr_ShoulderLUp, 1.0}}, {0, 0}, 1.05f},
        {{{zr_ShoulderRUp, 1.0}}, {0, 0}, 0.95f},
        {{{zr_ShoulderLUp, 1.0}, {zr_ShoulderRUp, 1.0}}, {0, 0}, 1.0f},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Zoom starts at 1 for each case, whereas the position runs on from case to case and is
        // compared as a difference.
        camera().setZoom(1.0f, 1.0f);
        const zr_Vector2 before = camera().getPosition();
        step(cases[i].keys);
        EXPECT_EQ(camera().getPosition().x - before.x, cases[i].move.x);
        EXPECT_EQ(camera().getPosition().y - before.y, cases[i].move.y);
        // 1.05 and 0.95 have no exact float form, so the zoom gets a tolerance; the moves are
        // whole numbers and compare exactly.
        EXPECT_FLOAT_EQ(camera().getZoom().x, cases[i].zoom);
        EXPECT_FLOAT_EQ(camera().getZoom().y, cases[i].zoom);
    }

    const zr_Vector2 moved = camera().getPosition();
    // The start key was up in the last case, so this is a new press and hides the editor.
    step({{zr_KeyStart, 1.0}});
    ASSERT_FALSE(shown());
    step({{zr_DPadUp, 1.0}});
    hero->getProperty("position").getValue<zr_Vector3>() = {-500, -500, 0};
    step();
    EXPECT_EQ(camera().getPosition(), moved) << "hidden, the camera stays where the keys moved it";
}

// Screen (840, 460) less the centre (640, 360) is scene (200, 100), or 2 m by 1 m at this scale.
// The box reaches 0.2 m to each side of that point. Dividing by 200 would give 1 m by 0.5 m,
// outside it.
TEST_F(EditorGl, APressedTouchPicksABodyOfWorld99ForItsEntity) {
    // At 100 scene units a metre; a division by the default 200 would miss.
    start({{"zr_collision", "<pixel_per_meter>100</pixel_per_meter>"}});
    zr_Entity* holder = nullptr;
    zr_Entity* otherHolder = nullptr;
    PickRecorder* picked = addBox(200, 100, zr_Editor::pickWorld, holder);
    // The second box is placed where the last case presses, but in world 0, so a pick that
    // searched the wrong world would be heard by its recorder.
    PickRecorder* elsewhere = addBox(-200, -100, 0, otherHolder);
    step();

    // Hidden: nothing is picked.
    step({}, touchAt(840, 460));
    // Releases the touch, so that the presses below are new ones.
    step();
    EXPECT_TRUE(picked->heard.empty());

    step({{zr_KeyStart, 1.0}});
    step(); // the components join the update list
    struct Case {
        zr_Input::TouchRecord touch;
        std::size_t heard;
    };
    // The recorder's count is a running total. (855, 475) is scene (215, 115), inside the box that
    // spans 180 to 220 and 80 to 120; (900, 460) is scene (260, 100), outside it.
    const std::vector<Case> cases = {
        {touchAt(840, 460), 1},  // pressed on the box (scene (200, 100))
        {touchAt(845, 465), 1},  // held: no second pick
        {{}, 1},                 // released
        {touchAt(855, 475), 2},  // pressed near its corner
        {{}, 2},
        {touchAt(900, 460), 2},  // pressed beside it
        {{}, 2},
        {touchAt(440, 260), 2},  // pressed on the box of world 0
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        step({}, cases[i].touch);
        EXPECT_EQ(picked->heard.size(), cases[i].heard);
    }
    EXPECT_TRUE(elsewhere->heard.empty());
    // Stops the test here when nothing was heard, since reading heard[0] of an empty vector is
    // undefined.
    ASSERT_FALSE(picked->heard.empty());
    const zr_Message& message = picked->heard[0];
    EXPECT_EQ(message.id, ZR_MESSAGE_EDITOR_PICK);
    EXPECT_FALSE(message.propagate);
    const zr_MessageArgument* argument = message.findArgument("entity");
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->value.getValue<void*>(), holder) << "the parent of the body's entity";
}

// A tool is known by its id. Adding the same id again changes nothing, and selecting it again
// builds a new entity from the entry listed first.
TEST_F(EditorGl, ToolsAreListedOnceAndASecondToolReplacesTheFirst) {
    start();
    factory().registerCreator(new MarkerCreator(journal));

    testing::internal::CaptureStdout();
    // A tool without a creator is reported on standard output yet still listed, as entry 0 below.
    // The capture covers this one call so that other output cannot satisfy the check.
    editor().addTool({"nothing", "No creator", {}});
    const std::string assertion = testing::internal::GetCapturedStdout();
    EXPECT_NE(assertion.find("No Creator for Tool nothing available"), std::string::npos) << assertion;
    editor().addTool({"marker", "First", zr_PropertyMap("name", zr_PropertyValue("first"))});
    editor().addTool({"marker", "Second", zr_PropertyMap("name", zr_PropertyValue("second"))});
    ASSERT_EQ(editor().getTools().size(), 2u);
    EXPECT_EQ(editor().getTools()[0].id, "nothing");
    EXPECT_EQ(editor().getTools()[1].name, "First");

    editor().selectTool("missing");
    EXPECT_TRUE(editor().getNode()->getChildren().empty());

    editor().selectTool("marker");
    zr_Entity* first = editor().getNode()->getChildren().at(0);
    editor().selectTool("marker");
    ASSERT_EQ(editor().getNode()->getChildren().size(), 1u);
    // The replaced entity has left the node but is not freed until the next update, so its address
    // cannot have been reused and comparing the pointers is meaningful.
    EXPECT_NE(editor().getNode()->getChildren()[0], first);
    EXPECT_EQ(editor().getNode()->getChildren()[0]->getProperty("name").getValue<std::string>(), "first");
    manager().update();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first.deleted"), 1) << "the older one goes at the next update";

    auto* own = new zr_Entity("own");
    // An entity made by the caller takes the same place as one built by a tool. The one it
    // replaces also bears the name "first", which brings the count to two.
    editor().setToolEntity(own);
    manager().update();
    ASSERT_EQ(editor().getNode()->getChildren().size(), 1u);
    EXPECT_EQ(editor().getNode()->getChildren()[0], own);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first.deleted"), 2);
}

} // namespace
