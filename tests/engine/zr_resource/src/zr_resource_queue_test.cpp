/*
 * Tests the loading queue for skeletons, which does one stage of work per update(): the first
 * announces the start, the second delivers the data and takes the entry off the queue. The fixture
 * writes skeleton files and a resource list to a folder, then starts the module. The tests request
 * skeletons, step or drain the queue, and compare queue sizes, resource state and a journal of
 * listener calls. Listeners in a test append to one shared journal, so its order is the order of
 * the calls.
 */
#include "resource_test_support.h"

#include "zr_resource/src/loader/zr_spine_resource_loader.h"

#include <zrspine/attachment_loader.h>
#include <zrspine/skeleton_data.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using zr_test::JournalListener;

class LoadQueueTest : public zr_test::ResourceFixture {
protected:
    LoadQueueTest() {
        for (const char* name : {"a", "b", "c"}) {
            writeSkeleton(std::string("spine/") + name);
        }
        writeList(R"(<SPINE fileName="spine/a"/><SPINE fileName="spine/b"/><SPINE fileName="spine/c"/>
                     <SPINE fileName="spine/broken"/><SPINE fileName="spine/dressed"/>)");
        // Ends inside the bones array, so parsing fails.
        folder.write("spine/broken.json", R"({"bones": [{"name": "root"}, )");
        // Well-formed, but the skin puts an attachment into slot s. Unless a test sets its own
        // attachment loader, the load fails on that attachment and not on the parse.
        folder.write("spine/dressed.json", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
            "skins": [{"name": "default", "attachments": {"s": {"hat": {"width": 4, "height": 4}}}}]})");
        start();
    }

    // getSpine() counts a reference and queues a load unless one is pending or done. The listener
    // is added before the next update(), so it still hears the start of a fresh load. A null
    // listener is ignored.
    zr_SpineResource* request(const char* name, JournalListener* listener = nullptr) {
        zr_SpineResource* skeleton = nullptr;
        EXPECT_TRUE(module->getSpine(name, skeleton));
        zr_Resource::addCallback(skeleton, listener);
        return skeleton;
    }
};

TEST_F(LoadQueueTest, LoadsOneStagePerStepInRequestOrder) {
    JournalListener listener(journal, "l");
    zr_SpineResource* a = request("a", &listener);
    zr_SpineResource* b = request("b", &listener);
    zr_SpineResource* c = request("c", &listener);

    // Sizes are taken before the first update and after each one. An entry leaves only with its
    // second stage: 3 at first, still 3 once a has started, 2 once a is loaded, and 0 after six
    // updates.
    EXPECT_EQ(drain(), (std::vector<int>{3, 3, 2, 2, 1, 1, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started a", "l.loaded a", "l.started b", "l.loaded b",
                                                 "l.started c", "l.loaded c"}));
    for (zr_SpineResource* skeleton : {a, b, c}) {
        EXPECT_TRUE(skeleton->loaded);
        ASSERT_TRUE(skeleton->skeletonData);
        EXPECT_EQ(skeleton->skeletonData->bones.size(), 1u);
        EXPECT_EQ(skeleton->getReferences(), 1);
    }
}

TEST_F(LoadQueueTest, DataArrivesInTheSecondStep) {
    zr_SpineResource* a = request("a");
    module->update();
    EXPECT_FALSE(a->skeletonData);
    EXPECT_FALSE(a->loaded);
    module->update();
    EXPECT_TRUE(a->skeletonData);
    EXPECT_TRUE(a->loaded);
}

TEST_F(LoadQueueTest, SecondRequestBeforeTheLoadIsDropped) {
    JournalListener listener(journal, "l");
    zr_SpineResource* a = request("a", &listener);
    EXPECT_EQ(request("a"), a);
    EXPECT_EQ(module->getQueueSize(), 1);
    module->update();
    request("a"); // in progress: still a duplicate
    // One update has already run, so a single step is left: 1 before it, 0 after it. A second
    // entry for a would make this longer.
    EXPECT_EQ(drain(), (std::vector<int>{1, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started a", "l.loaded a"}));
    // A dropped request still counts as a user: three calls of getSpine(), three references.
    EXPECT_EQ(a->getReferences(), 3);
    request("a"); // loaded: nothing to queue
    EXPECT_EQ(module->getQueueSize(), 0);
}

TEST_F(LoadQueueTest, LateListenersHearOnlyWhatIsLeft) {
    zr_SpineResource* a = request("a");
    module->update();
    JournalListener between(journal, "between");
    zr_Resource::addCallback(a, &between);
    // The start was announced before this listener came, and it is not repeated for it.
    EXPECT_TRUE(journal.empty());
    module->update();
    EXPECT_EQ(journal, (std::vector<std::string>{"between.loaded a"}));

    JournalListener after(journal, "after");
    // On a resource that is already loaded, addCallback() reports the load at once, without
    // waiting for an update.
    zr_Resource::addCallback(a, &after);
    zr_Resource::addCallback(a, &after); // kept once, told again
    zr_Resource::addCallback(a, nullptr);
    zr_Resource::addCallback(nullptr, &after);
    EXPECT_EQ(journal, (std::vector<std::string>{"between.loaded a", "after.loaded a", "after.loaded a"}));
    EXPECT_EQ(a->callbacks.size(), 2u);
    zr_Resource::removeCallback(a, &between);
    EXPECT_EQ(a->callbacks, (std::vector<zr_ResourceCallbackInterface*>{&after}));
}

TEST_F(LoadQueueTest, UnreadableSkeletonThrowsThenFails) {
    const struct {
        const char* name;
        const char* error;
        // Queued behind the failing skeleton. It differs per round because one that the first
        // round had loaded would not be queued again.
        const char* next;
    } cases[] = {
        {"broken", "Could not parse JSON spine/broken.json", "b"},
        {"dressed", "No attachment loader for attachment 'hat'", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        JournalListener listener(journal, "l");
        zr_SpineResource* skeleton = request(c.name, &listener);
        request(c.next);
        try {
            module->update();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        // The entry outlives the exception: this update reports the failure and only then drops
        // it, so the size falls from 2 to 1.
        module->update();
        EXPECT_EQ(journal, (std::vector<std::string>{std::string("l.started ") + c.name,
                                                     std::string("l.failed ") + c.name}));
        EXPECT_FALSE(skeleton->loaded);
        EXPECT_FALSE(skeleton->skeletonData);
        EXPECT_EQ(module->getQueueSize(), 1); // the next load goes on
        drain();
        // The listener ends with this round while the skeleton lives on, so its pointer has to be
        // taken out first.
        zr_Resource::removeCallback(skeleton, &listener);
    }
}

TEST_F(LoadQueueTest, SkeletonWhoseDataArrivedMeanwhileFinishesUntouched) {
    JournalListener listener(journal, "l");
    zr_SpineResource* a = request("a", &listener);
    // Set before the first update. Both stages still run and tell the listener, but the pointer
    // compared below proves that the data was not replaced.
    a->skeletonData = std::make_unique<zrspine::SkeletonData>();
    const zrspine::SkeletonData* data = a->skeletonData.get();
    EXPECT_EQ(drain(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started a", "l.loaded a"}));
    EXPECT_TRUE(a->loaded);
    EXPECT_EQ(a->skeletonData.get(), data);
}

TEST_F(LoadQueueTest, ReloadTellsListenersAndQueuesTheLoadAgain) {
    JournalListener listener(journal, "l");
    zr_SpineResource* a = request("a", &listener);
    drain();
    journal.clear();
    module->reloadSpine(a);
    EXPECT_FALSE(a->skeletonData);
    EXPECT_FALSE(a->loaded);
    EXPECT_EQ(drain(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"l.unload a", "l.unloaded a", "l.started a", "l.loaded a"}));
    EXPECT_TRUE(a->skeletonData);
}

TEST_F(LoadQueueTest, ReloadAllReloadsOnlyWhatIsLoaded) {
    JournalListener listener(journal, "l");
    request("b", &listener);
    request("a", &listener);
    drain();
    request("c", &listener); // queued, not loaded: nothing to reload
    journal.clear();
    module->reloadAll();
    // a comes before b although b was requested first, so reloading does not follow the order of
    // requests.
    EXPECT_EQ(journal, (std::vector<std::string>{"l.unload a", "l.unloaded a", "l.unload b", "l.unloaded b"}));
    // c was already waiting and the two reloaded skeletons join it, which makes three loads of two
    // steps each.
    EXPECT_EQ(drain(), (std::vector<int>{3, 3, 2, 2, 1, 1, 0}));
}

TEST_F(LoadQueueTest, AttachmentLoaderFromTheSkeletonModuleIsUsed) {
    class Refusing : public zrspine::AttachmentLoader {
    public:
        std::unique_ptr<zrspine::Attachment> createAttachment(zrspine::Skin&, zrspine::AttachmentType,
                                                              const std::string&, const std::string&) override {
            return nullptr; // leaves the attachment out
        }
    };
    zr_SpineResourceLoader::setAttachmentLoaderFactory([] { return std::make_unique<Refusing>(); });
    zr_SpineResource* dressed = request("dressed");
    drain();
    // The factory is set on the class, not on this module, so it is cleared again once the load is
    // through.
    zr_SpineResourceLoader::setAttachmentLoaderFactory({});
    ASSERT_TRUE(dressed->skeletonData);
    // The slot stays although its attachment was left out.
    EXPECT_EQ(dressed->skeletonData->slots.size(), 1u);
}

TEST_F(LoadQueueTest, ShutDownMidLoadTellsNobody) {
    JournalListener listener(journal, "l");
    request("a", &listener);
    request("b", &listener);
    module->update();
    journal.clear();
    // a is between its two stages and b still waits. Neither gets a failed or unloaded call.
    module.reset();
    EXPECT_TRUE(journal.empty());
}

} // namespace
