/*
 * Loads effect files through an EffectsLibrary and checks what can be looked up afterwards, what a
 * failed load leaves behind, and that loaded effects play. TestLibrary supplies the file reader
 * and the shape images, so no picture is decoded: its image notes the file name and reports
 * success. An effect got from the library serves as a template: playing it means building a live
 * Effect from it for a manager, adding that and stepping the manager. The counts and paths
 * expected here mirror the fixture files and must change with them.
 */
#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/effects_library.h>
#include <zrfx/emitter.h>

#include "recording_manager.h"
#include "test_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zrfx {
namespace {

using test::RecordingManager;

const std::string kFixture = std::string(ZR_TEST_FIXTURE_DIR) + "/particles/effects.xml";

// Records every picture the library asks for.
class RecordingImage : public AnimImage {
public:
    explicit RecordingImage(std::vector<std::string>& loaded) : loaded_(loaded) {}
    bool loadPicture(const char* fileName) override
    {
        loaded_.emplace_back(fileName);
        return true;
    }

private:
    // Refers to the library's loadedPictures, so an image must not use it in its destructor:
    // members of the derived library are gone before those of its base class.
    std::vector<std::string>& loaded_;
};

class TestLibrary : public EffectsLibrary {
public:
    // Mutable because makeImage is const, yet hands out a writable reference to this list.
    mutable std::vector<std::string> loadedPictures;

protected:
    std::unique_ptr<XMLLoader> createReader() const override { return std::make_unique<test::TestReader>(); }
    std::unique_ptr<AnimImage> makeImage() const override
    {
        return std::make_unique<RecordingImage>(loadedPictures);
    }
};

TEST(EffectsLibrary, LoadsShapesEffectsEmittersAndSuperEffectsByPath)
{
    TestLibrary library;
    library.setLookupFrequency(30);
    ASSERT_TRUE(library.load(kFixture));

    // Names arrive as the file spells them, backslash or slash, in load order; the numbers 3 and 7
    // used below are shape indices, not positions in this list.
    EXPECT_EQ(library.loadedPictures, (std::vector<std::string>{"particles\\puff.png", "particles/star.png"}));
    ASSERT_NE(library.getImage(3), nullptr);
    EXPECT_FLOAT_EQ(library.getImage(3)->width(), 32.0f);
    EXPECT_EQ(library.getImage(7)->framesCount(), 4);
    EXPECT_EQ(library.getImage(5), nullptr);

    Effect* bark = library.getEffect("fx/bark");
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->emitters().size(), 1u);
    EXPECT_EQ(library.getEmitter("fx/bark/cloud"), bark->emitters().front().get());
    EXPECT_EQ(bark->emitters().front()->shape(), library.getImage(3));
    EXPECT_TRUE(bark->emitters().front()->curve(EmitterCurve::AlphaOvertime).compiled());
    ASSERT_NE(library.getEffect("fx/burst/sparks/trail"), nullptr) << "a carried effect has its own path";
    EXPECT_NE(library.getEmitter("fx/burst/sparks/trail/smoke"), nullptr);

    Effect* portal = library.getEffect("fx/portal");
    ASSERT_NE(portal, nullptr);
    EXPECT_TRUE(portal->isSuperEffect());
    EXPECT_EQ(portal->parts().size(), 2u);
    EXPECT_EQ(library.getEffect("nothing"), nullptr);
}

TEST(EffectsLibrary, AFileThatCannotBeReadLeavesTheLibraryAsItWas)
{
    TestLibrary library;
    ASSERT_TRUE(library.load(kFixture));
    EXPECT_FALSE(library.load(std::string(ZR_TEST_FIXTURE_DIR) + "/particles/missing.xml"));
    EXPECT_NE(library.getEffect("fx/bark"), nullptr);
    EXPECT_EQ(library.images().size(), 2u);
}

TEST(EffectsLibrary, AMalformedCurveFailsTheLoadAndLeavesTheLibraryAsItWas)
{
    TestLibrary library;
    ASSERT_TRUE(library.load(kFixture));
    const std::string bad = std::string(ZR_TEST_FIXTURE_DIR) + "/particles/bad_curve.xml";
    EXPECT_FALSE(library.load(bad));
    // The error has to name both the effect with the bad curve and the file, so that whoever edits
    // the file can find the spot.
    EXPECT_NE(library.lastError().find("fx/forever"), std::string::npos) << library.lastError();
    EXPECT_NE(library.lastError().find(bad), std::string::npos) << library.lastError();
    EXPECT_EQ(library.getEffect("fx/fine"), nullptr) << "nothing of the bad file is kept";
    EXPECT_NE(library.getEffect("fx/bark"), nullptr);
    EXPECT_EQ(library.images().size(), 2u);

    TestLibrary fresh;
    EXPECT_FALSE(fresh.load(bad));
    EXPECT_EQ(fresh.getEffect("fx/fine"), nullptr);
    // A failed load must not spoil the library: the next good one succeeds and clears the error
    // text.
    EXPECT_TRUE(fresh.load(kFixture));
    EXPECT_TRUE(fresh.lastError().empty());
}

TEST(EffectsLibrary, ALaterEffectWithTheSamePathReplacesTheEarlier)
{
    TestLibrary library;
    auto first = std::make_unique<Effect>();
    first->setPath("fx/bark");
    auto emitter = std::make_unique<Emitter>();
    emitter->setPath("fx/bark/old");
    first->addEmitter(std::move(emitter));
    library.addEffect(std::move(first));
    auto second = std::make_unique<Effect>();
    second->setPath("fx/bark");
    // Taken before the move, which leaves second null; it tells the new effect from the old one
    // under the same path.
    Effect* secondPointer = second.get();
    library.addEffect(std::move(second));
    EXPECT_EQ(library.getEffect("fx/bark"), secondPointer);
    EXPECT_EQ(library.getEmitter("fx/bark/old"), nullptr) << "the replaced effect's emitters are gone";
}

TEST(EffectsLibrary, EffectsFromTheFilePlay)
{
    TestLibrary library;
    ASSERT_TRUE(library.load(kFixture));
    RecordingManager manager(5000, 4);

    // bark: 60 particles a second living 510 ms, moving right at 120 units a second.
    auto bark = std::make_shared<Effect>(*library.getEffect("fx/bark"), manager);
    bark->setPosition(10, 20);
    bark->setLayer(1);
    manager.addEffect(bark);
    manager.run(60);
    auto sprites = manager.drawLayer(1);
    // An update is 16.67 ms, so a life of 510 ms spans 30.6 of them: particles aged 0 to 30
    // updates are alive, 31 in all, and the oldest has moved 30 times.
    ASSERT_EQ(sprites.size(), 31u);
    EXPECT_NEAR(sprites.back().x, 10.0f, 1e-3) << "the newest has not moved yet";
    EXPECT_NEAR(sprites.front().x, 10.0f + 30 * 2.0f, 1e-2) << "the oldest moved 2 units an update";
    EXPECT_NEAR(sprites.front().y, 20.0f, 1e-3);
    EXPECT_FLOAT_EQ(sprites.front().handleX, 16.0f);
    EXPECT_LT(sprites.front().alpha, sprites.back().alpha) << "fading over its life";
    EXPECT_LT(sprites.front().red, sprites.back().red);

    // burst: one shot of 25 sparks, each carrying a smoke trail.
    auto burst = std::make_shared<Effect>(*library.getEffect("fx/burst"), manager);
    manager.addEffect(burst);
    manager.update();
    EXPECT_EQ(burst->particleCount(), 25);
    manager.run(2);
    EXPECT_EQ(burst->particleCount(), 50) << "every spark's trail puffs once in its first two updates";
    EXPECT_TRUE(burst->isDying());

    // portal: its two parts run separately.
    auto portal = std::make_shared<Effect>(*library.getEffect("fx/portal"), manager);
    portal->setLayer(3);
    manager.addEffect(portal);
    // The two parts are counted on the layer given to the super effect before it was added; the
    // super effect itself is not counted.
    EXPECT_EQ(manager.effectCount(3), 2);
}

} // namespace
} // namespace zrfx
