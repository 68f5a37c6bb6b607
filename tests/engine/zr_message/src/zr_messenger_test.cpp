/*
 * Exercises message delivery through recorders that write into one shared log, so the order of
 * calls across listeners can be compared as a list. A recorder serves both as an object that
 * messages are sent to and as a listener. Object registrations are filed under the object's id and
 * the message id, global ones under the message id alone. The tests cover duplicate registrations,
 * passing on to children, nested sends, changes to a list during delivery, lists left by ended
 * objects, and copying of arguments.
 */
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_message/src/zr_messenger.h"

#include "engine_fixture.h"

#include <functional>

namespace {

constexpr std::int32_t PING = 7;

// Records each message it receives as "<name>:<id>" and can run a hook first.
class Recorder : public zr_MessageListener {
public:
    Recorder(std::vector<std::string>& log, std::string name, std::vector<zr_MessageListener*> children = {})
        : log(log), name(std::move(name)), children(std::move(children)) {}
    // The log entry is made before the hook runs, so whatever the hook sends shows up after it.
    void onMessage(const zr_Message& message) override {
        log.push_back(name + ":" + std::to_string(message.id));
        if (hook) {
            hook(message);
        }
    }
    std::vector<zr_MessageListener*> getChildListeners() override { return children; }

    std::vector<std::string>& log;
    std::string name;
    std::vector<zr_MessageListener*> children;
    std::function<void(const zr_Message&)> hook;
};

class MessengerTest : public zr_test::EngineFixture {
protected:
    using Log = std::vector<std::string>;
    Log log;
};

// A pair registered twice is called twice. On an object, unlisten takes out one registration,
// whereas unlistenGlobal takes out both at once.
TEST_F(MessengerTest, DoubleRegistrationAndRemoval) {
    Recorder object(log, "object");
    Recorder listener(log, "l");
    object.listen(PING, &listener);
    object.listen(PING, &listener);
    object.sendMessage(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"l:7", "l:7"}));

    object.unlisten(PING, &listener); // only the first of the two
    log.clear();
    object.sendMessage(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"l:7"}));

    zr_MessageListener::listenGlobal(PING, &listener);
    zr_MessageListener::listenGlobal(PING, &listener);
    zr_MessageListener::unlistenGlobal(PING, &listener); // both
    log.clear();
    messenger().broadcast(zr_Message(PING, true));
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(messenger().listenerCount(PING), 0u);
}

TEST_F(MessengerTest, RecordRegistrationFreeBroadcastAndTheReservedOperation) {
    Recorder object(log, "object");
    Recorder listener(log, "l");
    // A registration can also be made from a record; unlisten below finds it by the same object,
    // message and listener.
    messenger().addEntityListener(zr_Messenger::EntityListener{object.id, PING, &listener});
    object.sendMessage(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"l:7"}));
    object.unlisten(PING, &listener); // the same registration as listen makes
    EXPECT_EQ(messenger().entityListenerCount(object.id, PING), 0u);

    zr_MessageListener::listenGlobal(PING, &listener);
    log.clear();
    zr_broadcast(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"l:7"}));

    testing::internal::CaptureStdout();
    messenger().unimplemented();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(messenger().listenerCount(PING), 1u) << "registrations stay";
    // The object's list for PING is empty by now but still exists: the count above is 0 while
    // hasEntityList stays true.
    EXPECT_TRUE(messenger().hasEntityList(object.id, PING));
}

TEST_F(MessengerTest, RemovalMatchesListenersById) {
    Recorder object(log, "object");
    Recorder a(log, "a");
    Recorder b(log, "b");
    object.listen(PING, &a);
    object.listen(PING, &b);
    // b was registered last, so removing it shows that the listener is matched rather than the
    // front entry dropped.
    object.unlisten(PING, &b);
    object.sendMessage(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"a:7"}));
    object.unlisten(PING + 1, &a); // no list under that key: nothing
    EXPECT_FALSE(messenger().hasEntityList(object.id, PING + 1));
}

TEST_F(MessengerTest, PropagationStopsAtTheFirstListenerOnEachPath) {
    // parent -> {first (listens; its child would too), second (silent) -> grandchild (listens)}
    Recorder grandchildOfFirst(log, "g1");
    Recorder first(log, "first", {&grandchildOfFirst});
    Recorder grandchildOfSecond(log, "g2");
    Recorder second(log, "second", {&grandchildOfSecond});
    Recorder parent(log, "parent", {&first, &second});
    for (Recorder* r : {&grandchildOfFirst, &first, &grandchildOfSecond, &second, &parent}) {
        r->listen(0, r); // as entities do, to carry propagation
    }
    first.listen(PING, &first);
    grandchildOfFirst.listen(PING, &grandchildOfFirst);
    grandchildOfSecond.listen(PING, &grandchildOfSecond);

    // parent has no list for PING, so the message goes to its children. first has one and ends
    // that path, which keeps g1 silent; second has none, so its child g2 is asked.
    parent.sendMessage(zr_Message(PING, true));
    EXPECT_EQ(log, (Log{"first:7", "g2:7"}));

    log.clear();
    parent.sendMessage(zr_Message(PING, false));
    EXPECT_EQ(log, Log{});
}

TEST_F(MessengerTest, AnEmptiedListStillBlocksPropagation) {
    Recorder child(log, "child");
    Recorder parent(log, "parent", {&child});
    parent.listen(0, &parent);
    child.listen(PING, &child);
    parent.listen(PING, &parent);
    // The removal leaves an empty list behind, and the list's existence, not its content, decides
    // whether children are tried: child stays silent.
    parent.unlisten(PING, &parent);
    parent.sendMessage(zr_Message(PING, true));
    EXPECT_EQ(log, Log{});
    EXPECT_TRUE(messenger().hasEntityList(parent.id, PING));
}

// The lists of an ended object go only when nothing is registered under its id
// any more; a listener still registered there keeps them and is still called.
TEST_F(MessengerTest, AnEndedObjectsListsGoOnlyWhenEmpty) {
    // Declared outside the block so that it is still alive when it is called after second has
    // ended.
    Recorder outsider(log, "outsider");
    std::uint32_t emptied = 0;
    std::uint32_t watched = 0;
    {
        Recorder first(log, "first");
        first.listen(PING, &first);
        first.listen(0, &first);
        first.unlisten(PING, &first);
        first.unlisten(0, &first);
        emptied = first.id;
        Recorder second(log, "second");
        second.listen(PING, &second);
        second.listen(PING + 1, &outsider);
        // Only the PING list is emptied; outsider remains under PING + 1. That one registration
        // keeps both lists of second, the empty one included, while first ends with two empty
        // lists and loses them.
        second.unlisten(PING, &second);
        watched = second.id;
    }
    EXPECT_FALSE(messenger().hasEntityList(emptied, PING));
    EXPECT_FALSE(messenger().hasEntityList(emptied, 0));
    EXPECT_TRUE(messenger().hasEntityList(watched, PING));
    // The object is gone, so the message is sent by its saved id.
    messenger().send(zr_Message(PING + 1, false), watched);
    EXPECT_EQ(log, Log{"outsider:8"});
    // With this the last registration under the ended object's id goes while outsider still
    // exists.
    messenger().removeEntityListener(watched, PING + 1, &outsider);
}

TEST_F(MessengerTest, NobodyListening) {
    Recorder lonely(log, "lonely");
    lonely.sendMessage(zr_Message(PING, true));
    lonely.sendMessage(zr_Message(PING, false));
    messenger().broadcast(zr_Message(PING + 1, false));
    EXPECT_EQ(log, Log{});
}

TEST_F(MessengerTest, ReentrantSendIsDeliveredInFullFirst) {
    Recorder object(log, "object");
    Recorder a(log, "a");
    Recorder b(log, "b");
    object.listen(PING, &a);
    object.listen(PING, &b);
    object.listen(PING + 1, &a);
    object.listen(PING + 1, &b);
    // The check on the id stops the recursion: a receives PING + 1 too and would otherwise send it
    // again without end.
    a.hook = [&](const zr_Message& m) {
        if (m.id == PING) {
            object.sendMessage(zr_Message(PING + 1, false));
        }
    };
    object.sendMessage(zr_Message(PING, false));
    // a:7 is logged, its hook sends 8 to a and b, and only then does the outer delivery go on to
    // b.
    EXPECT_EQ(log, (Log{"a:7", "a:8", "b:8", "b:7"}));
}

TEST_F(MessengerTest, HandlersMayChangeTheListBeingDelivered) {
    Recorder object(log, "object");
    Recorder a(log, "a");
    auto doomed = std::make_unique<Recorder>(log, "doomed");
    Recorder late(log, "late");
    object.listen(PING, &a);
    object.listen(PING, doomed.get());
    // a takes doomed out and destroys it, and adds late, in the middle of the delivery.
    a.hook = [&](const zr_Message&) {
        // The condition makes the change happen once. unlisten needs the listener, so it comes
        // before reset.
        if (doomed) {
            object.unlisten(PING, doomed.get());
            doomed.reset();
            object.listen(PING, &late);
        }
    };
    object.sendMessage(zr_Message(PING, false));
    // The running delivery calls neither the removed listener nor the one added during it; late
    // gets its first message from the next send.
    EXPECT_EQ(log, (Log{"a:7"}));
    log.clear();
    object.sendMessage(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"a:7", "late:7"}));
    EXPECT_EQ(messenger().entityListenerCount(object.id, PING), 2u);

    // The same for broadcasts: a listener that removes itself and the next one.
    Recorder x(log, "x");
    Recorder y(log, "y");
    zr_MessageListener::listenGlobal(PING, &x);
    zr_MessageListener::listenGlobal(PING, &y);
    // x ends up registered again after removing both, so the final count is 1, yet the new entry
    // is not called in this broadcast.
    x.hook = [&](const zr_Message&) {
        zr_MessageListener::unlistenGlobal(PING, &x);
        zr_MessageListener::unlistenGlobal(PING, &y);
        zr_MessageListener::listenGlobal(PING, &x);
    };
    log.clear();
    messenger().broadcast(zr_Message(PING, false));
    EXPECT_EQ(log, (Log{"x:7"}));
    EXPECT_EQ(messenger().listenerCount(PING), 1u);
}

TEST_F(MessengerTest, ArgumentsAreCopiedAndFoundByKey) {
    // Two arguments share the key "data" and both are kept; lookup returns the first, 3. An
    // argument without a value is still found, with set false, unlike a missing key, which gives
    // nullptr.
    const zr_Message message = zr_Message(PING, true)
                                   .addArgument("data", zr_PropertyValue(std::int32_t{3}))
                                   .addArgument("empty", zr_PropertyValue())
                                   .addArgument("data", zr_PropertyValue(std::int32_t{4}));
    EXPECT_EQ(message.id, PING);
    EXPECT_TRUE(message.propagate);
    ASSERT_EQ(message.arguments.size(), 3u);
    EXPECT_EQ(message.findArgument("data")->value.getValue<std::int32_t>(), 3);
    ASSERT_NE(message.findArgument("empty"), nullptr);
    EXPECT_FALSE(message.findArgument("empty")->value.set);
    EXPECT_EQ(message.findArgument("missing"), nullptr);

    zr_Message builder(PING, false);
    const zr_Message copy = builder.addArgument("text", zr_PropertyValue("abc"));
    // The change is made in the builder after the copy was taken, so it would show in copy if they
    // shared the string.
    builder.arguments[0].value.getValue<std::string>() = "changed";
    EXPECT_EQ(copy.findArgument("text")->value.getValue<std::string>(), "abc");
}

TEST_F(MessengerTest, IdsAreUniqueAndCountUp) {
    Recorder a(log, "a");
    Recorder b(log, "b");
    // A copy takes the next id instead of a's; registrations are filed by id, so a shared one
    // would mix the two objects' lists.
    const Recorder copy(a);
    EXPECT_LT(a.id, b.id);
    EXPECT_LT(b.id, copy.id);
}

} // namespace
