/*
 * Checks zr_rocket entities in both directions: clicks on elements that come out as messages, and
 * messages that change markup, move the focus, fill a container or close the page. The fixture
 * writes demo.rml and sets up the entity factory and manager; attaching an entity then loads its
 * document, and MessageLog records what a listener receives. Documents are looked up by the hash
 * of their id. A requested entity deletion is carried out only at the next zr_EntityManager
 * update, and several tests act in the time between.
 */
#include "rocket_test_support.h"

#include "zr_rocket/components/zr_rocket_container_component.h"
#include "zr_rocket/components/zr_rocket_creator.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_property/zr_property_map.h"
#include "zr_message/src/zr_messages.h"

namespace {

using zr_test::RocketFixture;

// Records messages sent to one object id.
class MessageLog : public zr_MessageListener {
public:
    // The destructor calls `owner` again, so the owner has to outlive the log. In these tests the
    // log is a local that ends before its entity is deleted.
    MessageLog(zr_MessageListener* owner, std::initializer_list<std::int32_t> ids) : owner(owner), ids(ids) {
        for (std::int32_t id : ids) {
            owner->listen(id, this);
        }
    }
    ~MessageLog() override {
        for (std::int32_t id : ids) {
            owner->unlisten(id, this);
        }
    }
    // Stores a copy, so a test can look at the message after the sender is done with it.
    void onMessage(const zr_Message& message) override { messages.push_back(message); }

    // "<id> key=value ..." for the string arguments, "event" as "event".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const zr_Message& m : messages) {
            std::string line = std::to_string(m.id);
            // The keys are tried in this fixed order, so a line does not depend on the order in
            // which the sender added its arguments. Absent keys leave no trace in it.
            for (const char* key : {"id", "tag", "type", "event"}) {
                if (const zr_MessageArgument* a = m.findArgument(key)) {
                    line += " ";
                    line += key;
                    if (a->value.type == ZR_TYPE_STRING) {
                        line += "=" + a->value.getValue<std::string>();
                    }
                }
            }
            out.push_back(line);
        }
        return out;
    }

    zr_MessageListener* owner;
    std::vector<std::int32_t> ids;
    std::vector<zr_Message> messages;
};

class RocketComponentTest : public RocketFixture {
protected:
    RocketComponentTest() {
        // The factory and its creator have to stand before the first create(), and demo.rml has to
        // be on disk before attach(), because that loads the document.
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_EntityFactory::instance->registerCreator(new zr_RocketCreator);
        zr_EntityManager::instance = new zr_EntityManager;
        writeDocument("demo.rml", "<div id='window'><p>old</p></div>"
                                  "<button id='start'>Start</button><div id='plain'>div</div>"
                                  "<div id='locked' class='em1_5 disabled'>locked</div>"
                                  "<div id='container'><p id='first'>first</p></div>");
    }
    ~RocketComponentTest() override {
        // The manager goes before the factory, the reverse of the setup. Base destructors run
        // after this one, so the members of RocketFixture still exist here.
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_EntityFactory::instance;
        zr_EntityFactory::instance = nullptr;
    }
    // A "zr_rocket" entity with the given properties, attached under the root.
    zr_Entity* attach(const zr_PropertyMap& properties = {}) {
        zr_Entity* entity = zr_EntityFactory::instance->create("zr_rocket", properties);
        zr_EntityManager::instance->getRoot()->addChild(entity);
        return entity;
    }
    // Looks the document up on each call instead of keeping a pointer, because a reload puts a new
    // document object in its place. The document must be loaded; an element id it does not contain
    // gives null.
    zrui::Element* element(const char* document, const char* id) {
        return rocket->getDocument(zr_StringHash(document).GetHash())->GetElementById(id);
    }
};

TEST_F(RocketComponentTest, CreatorDefaultsAndTheDocumentId) {
    // Without properties the creator falls back on demo.rml, and the file name also serves as the
    // document id.
    zr_Entity* entity = attach();
    EXPECT_TRUE(rocket->isDocumentLoaded(zr_StringHash("demo.rml").GetHash()));
    EXPECT_EQ(entity->getProperty("zr_rocket.document").getValue<std::string>(), "demo.rml");
    EXPECT_TRUE(entity->getProperty("zr_rocket.screenspace").getValue<bool>());
    EXPECT_EQ(entity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 50}));
    EXPECT_EQ(entity->countComponents("zr_rocket"), 1u);

    writeDocument("maps.rml", "<p>maps</p>");
    zr_PropertyMap byFile;
    byFile["zr_rocket.file"] = zr_PropertyValue("maps.rml");
    zr_Entity* maps = attach(byFile);
    EXPECT_EQ(maps->getProperty("zr_rocket.document").getValue<std::string>(), "maps.rml");

    // The copy keeps the file and adds an id of its own, so maps.rml is loaded a second time, now
    // under the hash of "second maps", while its source stays ui/maps.rml.
    zr_PropertyMap both = byFile;
    both["zr_rocket.document"] = zr_PropertyValue("second maps");
    attach(both);
    EXPECT_TRUE(rocket->isDocumentLoaded(zr_StringHash("second maps").GetHash()));
    EXPECT_EQ(rocket->getDocument(zr_StringHash("second maps").GetHash())->GetSourceURL(), "ui/maps.rml");
}

TEST_F(RocketComponentTest, ClicksBecomeMessagesInOrder) {
    zr_Entity* entity = attach();
    // 40553 is ZR_MESSAGE_UI_BUTTON. It comes between the other two and only for the button; the
    // plain div gives just those two.
    MessageLog log(entity, {ZR_MESSAGE_UI_EVENT, ZR_MESSAGE_UI_CLICK, ZR_MESSAGE_UI_BUTTON});

    element("demo.rml", "start")->Click();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"40552 id=start tag=button event", "40553 id=start event",
                                                     "40551 id=start tag=button type=click event"}));
    for (const zr_Message& m : log.messages) {
        EXPECT_TRUE(m.propagate);
    }
    log.messages.clear();
    element("demo.rml", "plain")->Click();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"40552 id=plain tag=div event", "40551 id=plain tag=div type=click event"}));
    log.messages.clear();
    // This element carries two classes, so "disabled" has to be found within the class list;
    // comparing the whole attribute would let the click through.
    element("demo.rml", "locked")->Click();
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(RocketComponentTest, APressAndReleaseWithinOneStepClicksTheButtonOnce) {
    writeDocument("quick.rml", "<button id='go' style='display: block; width: 200px; height: 50px'>Go</button>");
    zr_PropertyMap properties;
    properties["zr_rocket.file"] = zr_PropertyValue("quick.rml");
    zr_Entity* entity = attach(properties);
    MessageLog log(entity, {ZR_MESSAGE_UI_BUTTON});
    rocket->update(); // lays the document out
    const zrui::Element* go = element("quick.rml", "go");
    // The pointer on the button's centre, in the framework's centre-origin units.
    platform->mouse = {go->GetAbsoluteLeft() + go->GetOffsetWidth() / 2 - platform->screen.x / 2,
                       go->GetAbsoluteTop() + go->GetOffsetHeight() / 2 - platform->screen.y / 2};
    // Press and release are queued for the same update, so the button is up again by its end and
    // reading only the final state would miss the press. The second update shows that the click is
    // not repeated.
    platform->buttonEvents = {{vexl::mouse::Left, true}, {vexl::mouse::Left, false}};
    rocket->update();
    rocket->update();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"40553 id=go event"}));
}

TEST_F(RocketComponentTest, ClicksReachTheChildrenWhenNobodyListensOnTheEntity) {
    zr_Entity* entity = attach();
    auto* child = new zr_Entity("zr_node");
    entity->addChild(child);
    // Nothing listens on the entity itself. A click on the plain div gives two messages, and both
    // have to arrive at the child.
    MessageLog log(child, {ZR_MESSAGE_UI_CLICK, ZR_MESSAGE_UI_EVENT});
    element("demo.rml", "plain")->Click();
    EXPECT_EQ(log.messages.size(), 2u);
}

TEST_F(RocketComponentTest, ClosingDeletesOnlyTheEntityOfThatDocument) {
    zr_Entity* entity = attach();
    // The id is noted now because the pointer must not be used once the manager has carried out
    // the deletion.
    const std::uint32_t entityId = entity->id;
    // The test counts on 12345 differing from the hash of demo.rml: the entity has to survive the
    // update that follows.
    zr_Messenger::instance->broadcast(zr_Message(ZR_MESSAGE_UI_DOCUMENT_CLOSED, false)
                                          .addArgument("document", zr_PropertyValue(std::uint32_t{12345})));
    zr_EntityManager::instance->update();
    ASSERT_NE(zr_EntityManager::instance->findEntityById(entityId, zr_EntityManager::instance->getRoot()), nullptr);

    zr_Messenger::instance->broadcast(
        zr_Message(ZR_MESSAGE_UI_DOCUMENT_CLOSED, false)
            .addArgument("document", zr_PropertyValue(zr_StringHash("demo.rml").GetHash())));
    EXPECT_FALSE(rocket->isDocumentLoaded(zr_StringHash("demo.rml").GetHash())) << "unloaded at once";
    zr_EntityManager::instance->update();
    EXPECT_EQ(zr_EntityManager::instance->findEntityById(entityId, zr_EntityManager::instance->getRoot()), nullptr);
}

// A page replaced by a new page of its own file (a menu shown again): the old
// entity's deletion, carried out at the next update, leaves the new page loaded.
TEST_F(RocketComponentTest, APageReplacedByOneOfItsOwnFileKeepsTheNewOne) {
    zr_Entity* old = attach();
    old->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    // Both entities now use the hash of demo.rml as their document id. Unloading by that id alone
    // when the old entity goes would take the new page away with it.
    attach();
    zr_EntityManager::instance->update();
    EXPECT_TRUE(rocket->isDocumentLoaded(zr_StringHash("demo.rml").GetHash()));
}

TEST_F(RocketComponentTest, SetRmlAndFocusWithDefaultsAndUnknownIds) {
    zr_Entity* entity = attach();
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false).addArgument("rml", zr_PropertyValue("<p id='new'>new</p>")));
    EXPECT_NE(element("demo.rml", "new"), nullptr) << "\"window\" by default";
    // Markup replaces what the element holds, and a missing "rml" counts as empty text, so the
    // paragraph set just before disappears.
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false));
    EXPECT_EQ(element("demo.rml", "window")->GetNumChildren(), 0) << "no rml empties it";
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false)
                            .addArgument("id", zr_PropertyValue("plain"))
                            .addArgument("rml", zr_PropertyValue("<span id='inner'>x</span>")));
    EXPECT_NE(element("demo.rml", "inner"), nullptr);

    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_FOCUS, false).addArgument("id", zr_PropertyValue("start")));
    EXPECT_EQ(rocket->getContext()->GetFocusElement(), element("demo.rml", "start"));
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_FOCUS, false));
    EXPECT_EQ(rocket->getContext()->GetFocusElement(), element("demo.rml", "window"));

    // Unknown elements are noted and ignored.
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false).addArgument("id", zr_PropertyValue("nothing")));
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_FOCUS, false).addArgument("id", zr_PropertyValue("nothing")));
    EXPECT_EQ(rocket->getContext()->GetFocusElement(), element("demo.rml", "window"));
}

TEST_F(RocketComponentTest, RequestsActOnTheReloadedDocumentAndSurviveAGoneOne) {
    zr_Entity* entity = attach();
    zrui::ElementDocument* before = rocket->getDocument(zr_StringHash("demo.rml").GetHash());
    // The reload builds a new document object, and listeners on the old one are lost with it. The
    // entity has to find the document by its id again and listen for clicks on the new one.
    rocket->reloadDocuments();
    zrui::ElementDocument* after = rocket->getDocument(zr_StringHash("demo.rml").GetHash());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false).addArgument("rml", zr_PropertyValue("<p id='new'>n</p>")));
    EXPECT_NE(after->GetElementById("new"), nullptr);
    {
        // The inner block ends this log before the update below deletes the entity, which the
        // log's destructor still calls. A count of exactly 1 also shows that the listener was not
        // added twice.
        MessageLog log(entity, {ZR_MESSAGE_UI_CLICK});
        after->GetElementById("plain")->Click();
        EXPECT_EQ(log.messages.size(), 1u) << "the click listener was applied again";
    }

    // Deletion requested, not yet carried out: a reload must not fail.
    entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    // The entity still exists here and is only marked for deletion, so it is there for the reload
    // and the focus request. Nothing is compared afterwards; getting through these calls is the
    // test.
    rocket->reloadDocuments();
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_FOCUS, false));
    zr_EntityManager::instance->update();
}

// --- the container component

class RocketContainerTest : public RocketComponentTest {
protected:
    zr_Entity* attachWithContainer(const std::string& fragment) {
        // The property names the fragment relative to the ui folder. File, property and container
        // component are all in place before the entity joins the tree.
        dir.write("ui/entry.rml", fragment);
        zr_Entity* entity = zr_EntityFactory::instance->create("zr_rocket", {});
        entity->setProperty("zr_rocket.fragment", zr_PropertyValue("entry.rml"));
        entity->addComponent(new zr_RocketContainerComponent);
        zr_EntityManager::instance->getRoot()->addChild(entity);
        return entity;
    }
    // Leaves out "id" and "container", which then default to 0 and to the element "container".
    // Tests add them where they matter.
    static zr_Message fill(const char* data) {
        return zr_Message(ZR_MESSAGE_UI_CONTAINER_FILL, false).addArgument("data", zr_PropertyValue(data));
    }
    // id:content of each child of the container.
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        zrui::Element* container = element("demo.rml", "container");
        for (int i = 0; i < container->GetNumChildren(); ++i) {
            zrui::Element* child = container->GetChild(i);
            out.push_back(child->GetId() + ":" + child->GetInnerRML());
        }
        return out;
    }
};

TEST(RocketContainerTemplate, ReplacesPlaceholders) {
    struct Case {
        const char* fragment;
        const char* data;
        const char* result;
    };
    // Items are applied one after another to the text so far. In the third row, a turns "%a%-%b%"
    // into "%b%-%b%", and b then makes it "B-B". In the second, the inserted "%name%" is not
    // searched again by its own item. In the row with x, y and z the data after C++ unescaping
    // reads a:x\;y\:z;b:2, so only the bare ';' before b separates items.
    const Case cases[] = {
        {"%name% and %name%", "name:A", "A and A"},
        {"<%name%>", "name:%name%", "<%name%>"},          // its own placeholder: inserted once, no loop
        {"%a%-%b%", "a:%b%;b:B", "B-B"},                  // a later item searches earlier values
        {"%a%", "a:1;", "1"},                             // a final ';' gives no item
        {"%a% %b%", "a:1;;b:2", "1 2"},                   // an empty item is skipped
        {"%a% %b%", "a;b:2", "%a% 2"},                    // an item without ':' is skipped
        {"%a%", "a:1:2", "1"},                            // further parts are ignored
        {"%A% %a%", "a:x", "%A% x"},                      // case matters
        {"plain", "", "plain"},
        {"%a%|%b%", "a:x\\;y\\:z;b:2", "x;y:z|2"},    // escaped separators stay in the value
        {"%a%", "a:&amp\\;\\\\", "&amp;\\"},           // an escaped backslash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(zr_RocketContainerComponent::fillTemplate(c.fragment, c.data), c.result);
    }
}

TEST_F(RocketContainerTest, FillsAppendEntriesInOrderAndReplayAfterAReload) {
    zr_Entity* entity = attachWithContainer("<span>%name%</span>");
    entity->sendMessage(fill("name:One"));
    // Ids are shown as unsigned 32-bit numbers, so -1 appears as 4294967295, which is 2 to the
    // power of 32 minus 1. The fill before it names no id and gets 0.
    entity->sendMessage(fill("name:Two").addArgument("id", zr_PropertyValue(std::int32_t{-1})));
    entity->sendMessage(fill("name:Three").addArgument("id", zr_PropertyValue(std::int32_t{3})));
    const std::vector<std::string> expected = {"first:first", "0:<span>One</span>", "4294967295:<span>Two</span>",
                                               "3:<span>Three</span>"};
    EXPECT_EQ(entries(), expected);
    // Child 0 is the paragraph from demo.rml itself, so child 1 is the first entry: a div of class
    // "fragment" around the filled-in text.
    EXPECT_EQ(element("demo.rml", "container")->GetChild(1)->GetClassNames(), "fragment");
    EXPECT_EQ(element("demo.rml", "container")->GetChild(1)->GetTagName(), "div");

    // Another document's reload is not ours.
    zr_Messenger::instance->broadcast(zr_Message(ZR_MESSAGE_UI_DOCUMENTS_RELOADED, false)
                                          .addArgument("document", zr_PropertyValue(zr_StringHash("other"))));
    EXPECT_EQ(entries(), expected);

    dir.write("ui/entry.rml", "<em>%name%</em>"); // edits take effect at the reload
    // The entries vanish with the old document. The recorded fills are then repeated in their
    // order with the fragment file read anew, so span becomes em and no entry appears twice.
    rocket->reloadDocuments();
    EXPECT_EQ(entries(), (std::vector<std::string>{"first:first", "0:<em>One</em>", "4294967295:<em>Two</em>",
                                                   "3:<em>Three</em>"}));
}

TEST_F(RocketContainerTest, MissingContainersAndEmptyFragmentsAreSurvived) {
    zr_Entity* entity = attachWithContainer("");
    // A container the document does not have gets no entry, while an empty fragment still gives an
    // entry with empty content. That leaves a single "0:", the one for y.
    entity->sendMessage(fill("name:x").addArgument("container", zr_PropertyValue("nowhere")));
    entity->sendMessage(fill("name:y"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"first:first", "0:"}));

    // A document that is not loaded keeps the request for the next reload.
    entity->sendMessage(zr_Message(ZR_MESSAGE_UI_CONTAINER_UNUSED, false));
    rocket->unloadDocument(zr_StringHash("demo.rml").GetHash());
    entity->sendMessage(fill("name:z"));
    // Loading under the same id lets the entity find its document again. The fill for z was sent
    // while none was loaded and appears once reloadDocuments() repeats the fills.
    rocket->loadDocument(zr_StringHash("demo.rml").GetHash(), "demo.rml");
    rocket->reloadDocuments();
    EXPECT_EQ(entries(), (std::vector<std::string>{"first:first", "0:", "0:"}));
}

} // namespace
