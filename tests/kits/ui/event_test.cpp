#include "UiFixture.h"
#include "thread_time.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

using namespace zrui;

namespace {

using EventTest = UiFixture;

// Records "<name>:<phase>" for each event it hears and runs an optional action.
struct Recorder : EventListener {
    Recorder(std::vector<String>& log, String name) : log(log), name(std::move(name)) {}
    void ProcessEvent(Event& event) override {
        log.push_back(name + ":" + std::to_string(event.GetPhase()));
        if (action)
            action(event);
    }
    std::vector<String>& log;
    String name;
    std::function<void(Event&)> action;
};

TEST_F(EventTest, CaptureTargetBubbleOrderAndStopPropagation) {
    ElementDocument* doc = LoadBody("<div id='outer'><div id='inner'/></div>");
    Element* outer = doc->GetElementById("outer");
    Element* inner = doc->GetElementById("inner");
    std::vector<String> log;
    Recorder ctxCapture(log, "ctx-capture"), ctxBubble(log, "ctx"), docBubble(log, "doc"),
        outerCapture(log, "outer-capture"), outerBubble(log, "outer"), target(log, "inner"), other(log, "other");
    context->AddEventListener("ping", &ctxCapture, true);
    context->AddEventListener("ping", &ctxBubble);
    doc->AddEventListener("ping", &docBubble);
    outer->AddEventListener("ping", &outerCapture, true);
    outer->AddEventListener("ping", &outerBubble);
    inner->AddEventListener("ping", &target);
    inner->AddEventListener("pong", &other);

    EXPECT_TRUE(inner->DispatchEvent("ping", Dictionary(), true));
    EXPECT_EQ(log, (std::vector<String>{"ctx-capture:1", "outer-capture:1", "inner:2", "outer:4", "doc:4", "ctx:4"}));

    log.clear();
    outerBubble.action = [](Event& e) { e.StopPropagation(); };
    EXPECT_FALSE(inner->DispatchEvent("ping", Dictionary(), true));
    EXPECT_EQ(log, (std::vector<String>{"ctx-capture:1", "outer-capture:1", "inner:2", "outer:4"}));

    // Not interruptible: StopPropagation has no effect.
    log.clear();
    EXPECT_TRUE(inner->DispatchEvent("ping", Dictionary(), false));
    EXPECT_EQ(log.back(), "ctx:4");

    // Stopped in capture: the target never hears it.
    log.clear();
    outerCapture.action = [](Event& e) { e.StopPropagation(); };
    inner->DispatchEvent("ping", Dictionary(), true);
    EXPECT_EQ(log, (std::vector<String>{"ctx-capture:1", "outer-capture:1"}));

    // Removing listeners ends their calls; other event types never reached them.
    log.clear();
    outer->RemoveEventListener("ping", &outerCapture, true);
    outer->RemoveEventListener("ping", &outerBubble, false);
    inner->DispatchEvent("ping", Dictionary(), true);
    EXPECT_EQ(log, (std::vector<String>{"ctx-capture:1", "inner:2", "doc:4", "ctx:4"}));
}

TEST_F(EventTest, ParametersAndTargetReachListeners) {
    ElementDocument* doc = LoadBody("<div id='a'/>");
    Element* a = doc->GetElementById("a");
    std::vector<String> log;
    Recorder r(log, "doc");
    Element* seenTarget = nullptr;
    Element* seenCurrent = nullptr;
    String type;
    int i = 0;
    float f = 0;
    String s;
    r.action = [&](Event& e) {
        seenTarget = e.GetTargetElement();
        seenCurrent = e.GetCurrentElement();
        type = e.GetType();
        i = e.GetParameter<int>("i", -1);
        f = e.GetParameter<float>("f", -1);
        s = e.GetParameter<String>("s", "");
    };
    doc->AddEventListener("tween", &r);
    Dictionary parameters;
    parameters.Set("i", 3);
    parameters.Set("f", 2.5f);
    parameters.Set("s", "out");
    a->DispatchEvent("tween", parameters, false);
    EXPECT_EQ(seenTarget, a);
    EXPECT_EQ(seenCurrent, doc);
    EXPECT_EQ(type, "tween");
    EXPECT_EQ(i, 3);
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(s, "out");
}

TEST_F(EventTest, ListenersAddedOrRemovedDuringDispatch) {
    ElementDocument* doc = LoadBody("<div id='a'/>");
    Element* a = doc->GetElementById("a");
    std::vector<String> log;
    auto* first = new Recorder(log, "first");
    auto* second = new Recorder(log, "second");
    Recorder late(log, "late");
    // The first listener removes and destroys itself and the second, and adds a new one.
    first->action = [&](Event&) {
        a->RemoveEventListener("click", first);
        a->RemoveEventListener("click", second);
        a->AddEventListener("click", &late);
        delete second;
        delete first;
    };
    a->AddEventListener("click", first);
    a->AddEventListener("click", second);
    a->Click();
    EXPECT_EQ(log, (std::vector<String>{"first:2"}));
    log.clear();
    a->Click();
    EXPECT_EQ(log, (std::vector<String>{"late:2"}));
}

// A removal takes the first registration with the same event and phase; the others keep
// their order, also once the list is compacted.
TEST_F(EventTest, RemovingAListenerTakesItsFirstMatchingRegistrationOnly) {
    ElementDocument* doc = LoadBody("<div id='a'/>");
    Element* a = doc->GetElementById("a");
    std::vector<String> log;
    Recorder one(log, "one"), two(log, "two");
    std::vector<std::unique_ptr<Recorder>> others;
    a->AddEventListener("click", &one);
    a->AddEventListener("click", &two);
    a->AddEventListener("click", &one);
    a->AddEventListener("mousedown", &one);
    a->AddEventListener("click", &one, true);
    for (int i = 0; i < 8; ++i) {
        others.push_back(std::make_unique<Recorder>(log, "other"));
        a->AddEventListener("click", others.back().get());
    }
    a->RemoveEventListener("click", &one);
    a->RemoveEventListener("click", &two, true); // not registered so
    a->RemoveEventListener("scroll", &one);      // nor so
    for (auto& other : others)
        a->RemoveEventListener("click", other.get()); // enough to compact the list
    a->Click();
    EXPECT_EQ(log, (std::vector<String>{"two:2", "one:2", "one:2"}));
    log.clear();
    a->DispatchEvent("mousedown", Dictionary());
    EXPECT_EQ(log, (std::vector<String>{"one:2"}));
    a->RemoveEventListener("click", &one);
    a->RemoveEventListener("click", &one, true);
    a->RemoveEventListener("click", &two);
    log.clear();
    a->Click();
    EXPECT_TRUE(log.empty());
}

// Every element of a list that listens at the context's root leaves it when the list is torn
// down: each removal costs about the same however long the root's list is, whatever order
// the entries go in.
TEST_F(EventTest, RemovingARootListenerCostsAboutTheSameHoweverLongTheList) {
    // The time to remove 1,000 entries, in order or reversed, from the middle of a list
    // that holds `others` more listeners before and after them, half on each side.
    const auto removeFromAmong = [&](int others, bool reversed) {
        constexpr int entries = 1000;
        std::vector<String> log;
        std::vector<std::unique_ptr<Recorder>> before, removed, after;
        const auto add = [&](std::vector<std::unique_ptr<Recorder>>& into, int count) {
            for (int i = 0; i < count; ++i) {
                into.push_back(std::make_unique<Recorder>(log, "entry"));
                context->AddEventListener("tween", into.back().get());
            }
        };
        add(before, others / 2);
        add(removed, entries);
        add(after, others - others / 2);
        const double start = zr_test::threadSeconds();
        for (int i = 0; i < entries; ++i)
            context->RemoveEventListener("tween", removed[static_cast<std::size_t>(reversed ? entries - 1 - i : i)].get());
        const double took = zr_test::threadSeconds() - start;
        for (auto* side : {&before, &after})
            for (auto& listener : *side)
                context->RemoveEventListener("tween", listener.get());
        return took;
    };
    for (const bool reversed : {false, true}) {
        // The least of several runs: a busy machine still slows a run that shares its core.
        double alone = 1e9, among = 1e9;
        for (int run = 0; run < 5; ++run) {
            alone = std::min(alone, removeFromAmong(0, reversed));
            among = std::min(among, removeFromAmong(100'000, reversed));
        }
        std::cout << (reversed ? "reversed: " : "in order: ") << "1,000 removals alone " << alone * 1e3
                  << " ms, among 100,000 others " << among * 1e3 << " ms (ratio " << among / alone << ")\n";
        // The larger list's lookups miss the caches more, some three times as slow on a
        // busy machine; a search through the list for each removal, or a compaction of it,
        // passes a hundred times the entries.
        EXPECT_LT(among, std::max(alone, 1e-5) * 20) << (reversed ? "reversed: " : "in order: ") << alone << " s, "
                                                     << among << " s";
    }
}

TEST_F(EventTest, UnloadingADocumentFromItsOwnEventIsDeferred) {
    ElementDocument* doc = LoadBody("<div id='close'><p id='deep'>x</p></div>");
    Element* close = doc->GetElementById("close");
    std::vector<String> log;
    Recorder closer(log, "closer");
    Recorder after(log, "ctx");
    closer.action = [&](Event& e) {
        // What the engine does on a close click: drop its reference, unload, replace the markup.
        held.clear();
        doc->RemoveEventListener("click", &closer);
        doc->RemoveReference();
        context->UnloadDocument(doc);
        close->SetInnerRML("");
        EXPECT_EQ(e.GetTargetElement()->GetId(), "close");
    };
    doc->AddEventListener("click", &closer);
    context->AddEventListener("click", &after);
    close->Click();
    EXPECT_EQ(log, (std::vector<String>{"closer:4", "ctx:4"}));
    EXPECT_EQ(context->GetNumDocuments(), 0);
    // Still in the tree (hidden) until the next update, then gone.
    EXPECT_EQ(context->GetRootElement()->GetNumChildren(), 1);
    EXPECT_FALSE(doc->IsShown());
    context->Update();
    EXPECT_EQ(context->GetRootElement()->GetNumChildren(), 0);
    context->RemoveEventListener("click", &after);
}

TEST_F(EventTest, UnloadedDocumentsGoWhenTheContextGoes) {
    ElementDocument* doc = LoadBody("<div/>");
    held.clear();
    context->UnloadDocument(doc);
    doc->RemoveReference();
    context->UnloadDocument(doc); // twice: ignored
    EXPECT_EQ(context->GetNumDocuments(), 0);
}

// Records every OnChildAdd it hears, and (as "wrap") moves itself into a new div when placed.
struct Probe : Element {
    explicit Probe(const String& tag) : Element(tag) { SetWantsUpdates(true); }
    void OnChildAdd(Element* child) override {
        if (Log)
            Log->push_back(GetId() + "<" + (child->GetId().empty() ? child->GetTagName() : child->GetId()));
        if (GetTagName() == "wrap" && child == this && GetParentNode() && !GetParentNode()->IsClassSet("wrapper")) {
            Element* wrapper = GetOwnerDocument()->CreateElement("div");
            wrapper->SetClass("wrapper", true);
            Element* parent = GetParentNode();
            parent->AppendChild(wrapper);
            wrapper->RemoveReference();
            if (GetParentNode() != wrapper)
                wrapper->AppendChild(this);
            context = GetContext();
        }
        Element::OnChildAdd(child);
    }
    void OnUpdate() override { ++updates; }
    static inline std::vector<String>* Log = nullptr;
    Context* context = nullptr;
    int updates = 0;
};

TEST_F(EventTest, OnChildAddOrderAndSelfReparentingWhileParsed) {
    auto* instancer = new ElementInstancerGeneric<Probe>();
    Factory::RegisterElementInstancer("probe", instancer);
    Factory::RegisterElementInstancer("wrap", instancer);
    instancer->RemoveReference();
    std::vector<String> log;
    Probe::Log = &log;
    ElementDocument* doc = LoadBody("<probe id='a'><probe id='b'><probe id='c'/></probe></probe>");
    // Each element tells itself and then its ancestors, as it is appended.
    EXPECT_EQ(log, (std::vector<String>{"a<a", "b<b", "a<b", "c<c", "b<c", "a<c"}));

    log.clear();
    doc = LoadBody("<div id='list'><wrap id='w1'><p id='in'>x</p></wrap><wrap id='w2'/></div>", "wrap { width: 7px; }");
    Probe::Log = nullptr;
    Element* list = doc->GetElementById("list");
    ASSERT_EQ(list->GetNumChildren(), 2);
    for (int i = 0; i < 2; ++i) {
        Element* wrapper = list->GetChild(i);
        EXPECT_TRUE(wrapper->IsClassSet("wrapper"));
        ASSERT_EQ(wrapper->GetNumChildren(), 1);
        EXPECT_EQ(wrapper->GetChild(0)->GetId(), i == 0 ? "w1" : "w2");
        EXPECT_EQ(static_cast<Probe*>(wrapper->GetChild(0))->context, context);
    }
    // The moved element kept its children, parsed after it moved.
    EXPECT_EQ(doc->GetElementById("in")->GetParentNode()->GetId(), "w1");

    // An entry made for the document and filled before it is appended: its custom elements
    // already find their document, context and the document's style.
    XMLAttributes attributes;
    attributes.Set("class", String("fragment"));
    Element* entry = Factory::InstanceElement(list, "div", "div", attributes);
    entry->SetInnerRML("<wrap id='w3'/>");
    ASSERT_EQ(entry->GetNumChildren(), 1);
    EXPECT_TRUE(entry->GetChild(0)->IsClassSet("wrapper"));
    EXPECT_EQ(static_cast<Probe*>(entry->GetElementById("w3"))->context, context);
    EXPECT_EQ(entry->GetElementById("w3")->GetProperty("width")->ToString(), "7px");
    list->AppendChild(entry);
    entry->RemoveReference();
    EXPECT_EQ(list->GetNumChildren(), 3);

    // Update reaches every element of the context that wants it.
    context->Update();
    context->Update();
    EXPECT_EQ(static_cast<Probe*>(doc->GetElementById("w2"))->updates, 2);
}

// Records the frame each notice runs in; a quiet one keeps notices from its ancestors.
struct FrameProbe : Element {
    explicit FrameProbe(std::vector<std::pair<int, const void*>>& heard, int depth)
        : Element("div"), heard(heard), depth(depth) {}
    void OnChildAdd(Element* child) override {
        heard.emplace_back(depth, __builtin_frame_address(0));
        if (!quiet)
            Element::OnChildAdd(child);
    }
    void OnChildRemove(Element* child) override {
        heard.emplace_back(-depth, __builtin_frame_address(0));
        if (!quiet)
            Element::OnChildRemove(child);
    }
    std::vector<std::pair<int, const void*>>& heard;
    int depth;
    bool quiet = false;
};

TEST_F(EventTest, AncestorsAreToldInTurnWithoutGrowingTheStack) {
    std::vector<std::pair<int, const void*>> heard;
    std::vector<FrameProbe*> chain{new FrameProbe(heard, 0)};
    for (int depth = 1; depth <= 200; ++depth) {
        chain.push_back(new FrameProbe(heard, depth));
        chain[chain.size() - 2]->AppendChild(chain.back());
        chain.back()->RemoveReference();
    }
    for (bool removing : {false, true}) {
        heard.clear();
        auto* leaf = new FrameProbe(heard, 201);
        chain.back()->AppendChild(leaf);
        if (removing) {
            heard.clear();
            chain.back()->RemoveChild(leaf);
        }
        leaf->RemoveReference();
        // The leaf (on appending) and then every ancestor, nearest first, all from one frame.
        std::vector<int> depths, expected;
        for (int depth = removing ? 200 : 201; depth >= 0; --depth)
            expected.push_back(removing ? -depth : depth);
        bool oneFrame = true;
        for (const auto& [depth, frame] : heard) {
            depths.push_back(depth);
            oneFrame = oneFrame && frame == heard.front().second;
        }
        EXPECT_EQ(depths, expected);
        EXPECT_TRUE(oneFrame) << (removing ? "removing" : "appending");
    }
    // An override that does not run the base keeps the notice from the ancestors above it.
    chain[150]->quiet = true;
    heard.clear();
    auto* leaf = new FrameProbe(heard, 201);
    chain.back()->AppendChild(leaf);
    leaf->RemoveReference();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().first, 150);
    chain[0]->RemoveReference();
}

// A document taken out of the root by hand leaves the context, which then neither draws
// it nor touches it when it goes.
TEST_F(EventTest, ADocumentRemovedFromTheRootLeavesTheContext) {
    for (const bool unloaded : {false, true}) {
        SCOPED_TRACE(unloaded ? "unloaded first" : "shown");
        files.Add("ui/r.rml", "<rml><body><button id='b' style='tab-index: auto'/></body></rml>");
        ElementDocument* doc = context->LoadDocument("ui/r.rml");
        ASSERT_NE(doc, nullptr);
        doc->Show(ElementDocument::FOCUS);
        doc->GetElementById("b")->Focus();
        if (unloaded)
            context->UnloadDocument(doc);
        EXPECT_TRUE(context->GetRootElement()->RemoveChild(doc));
        EXPECT_EQ(context->GetNumDocuments(), 0);
        EXPECT_EQ(doc->GetContext(), nullptr);
        Element* focus = context->GetFocusElement();
        EXPECT_TRUE(!focus || focus == context->GetRootElement());
        doc->RemoveReference(); // gone now
        context->Update();
        context->Render();
    }
    Context* other = CreateContext("other", {10, 10});
    files.Add("ui/o.rml", "<rml><body><div/></body></rml>");
    ElementDocument* doc = other->LoadDocument("ui/o.rml");
    ASSERT_NE(doc, nullptr);
    other->GetRootElement()->RemoveChild(doc);
    doc->RemoveReference();
    other->RemoveReference(); // no use of the freed document
}

TEST_F(EventTest, CustomInstancersAndContextLifetime) {
    EXPECT_EQ(GetContext("main"), context);
    EXPECT_EQ(CreateContext("main", {1, 1}), nullptr);
    EXPECT_EQ(context->GetName(), "main");
    context->SetDimensions({960, 540});
    EXPECT_EQ(context->GetDimensions(), (Vector2i{960, 540}));
    // A context released by its holder leaves the registry.
    Context* other = CreateContext("other", {10, 10});
    other->RemoveReference();
    EXPECT_EQ(GetContext("other"), nullptr);
    // Shutdown releases contexts nobody released, with their documents.
    Context* leaked = CreateContext("leaked", {10, 10});
    files.Add("ui/l.rml", "<rml><body><div/></body></rml>");
    ElementDocument* doc = leaked->LoadDocument("ui/l.rml");
    ASSERT_NE(doc, nullptr);
    doc->RemoveReference();
}

TEST_F(EventTest, FocusMovesThroughDocumentsAndBlurs) {
    ElementDocument* doc = LoadBody("<button id='a'/><button id='b'/>");
    std::vector<String> log;
    Recorder focus(log, "focus"), blur(log, "blur");
    Element* a = doc->GetElementById("a");
    a->AddEventListener("focus", &focus);
    a->AddEventListener("blur", &blur);
    EXPECT_TRUE(a->Focus());
    EXPECT_EQ(context->GetFocusElement(), a);
    EXPECT_TRUE(doc->GetElementById("b")->Focus());
    EXPECT_FALSE(a->IsPseudoClassSet("focus"));
    EXPECT_EQ(log, (std::vector<String>{"focus:2", "blur:2"}));
    // Focus on a removed element passes to its document, not left dangling.
    doc->GetElementById("b")->GetParentNode()->RemoveChild(doc->GetElementById("b"));
    EXPECT_EQ(context->GetFocusElement(), doc);
    Element* loose = doc->CreateElement("button");
    EXPECT_FALSE(loose->Focus());
    loose->RemoveReference();
}

} // namespace

// Counts its updates; wants them from the start when told to.
struct Updated : Element {
    explicit Updated(const String& tag) : Element(tag) {}
    void OnUpdate() override {
        if (Order)
            Order->push_back(GetId());
        ++updates;
    }
    static inline std::vector<String>* Order = nullptr;
    int updates = 0;
};

// Among thousands of elements, the update reaches those that want it, in document order,
// wherever they are moved, and no others.
TEST_F(EventTest, UpdatesReachTheElementsThatWantThemWhereverTheyStand) {
    auto* instancer = new ElementInstancerGeneric<Updated>();
    Factory::RegisterElementInstancer("updated", instancer);
    instancer->RemoveReference();
    String items;
    for (int i = 0; i < 3000; ++i)
        items += "<div><updated id='u" + std::to_string(i) + "'/></div>";
    ElementDocument* doc = LoadBody("<div id='list'>" + items + "</div><div id='other'/>");
    const auto updated = [&](int i) { return static_cast<Updated*>(doc->GetElementById("u" + std::to_string(i))); };
    std::vector<String> order;
    Updated::Order = &order;
    context->Update();
    EXPECT_TRUE(order.empty()) << "no element wants updates";

    for (int i : {2999, 17, 1500})
        updated(i)->SetWantsUpdates(true);
    context->Update();
    EXPECT_EQ(order, (std::vector<String>{"u17", "u1500", "u2999"}));

    // Moved elsewhere, taken out of the tree and put back, with what it wants kept.
    Element* entry = updated(17)->GetParentNode();
    entry->AddReference();
    doc->GetElementById("list")->RemoveChild(entry);
    order.clear();
    context->Update();
    EXPECT_EQ(order, (std::vector<String>{"u1500", "u2999"}));
    doc->GetElementById("other")->AppendChild(entry);
    entry->RemoveReference();
    updated(2999)->SetWantsUpdates(false);
    updated(2999)->SetWantsUpdates(false);
    updated(1500)->SetWantsUpdates(true);
    order.clear();
    context->Update();
    EXPECT_EQ(order, (std::vector<String>{"u1500", "u17"}));

    updated(1500)->SetWantsUpdates(false);
    updated(17)->SetWantsUpdates(false);
    order.clear();
    context->Update();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(updated(0)->updates, 0);
    Updated::Order = nullptr;
}
