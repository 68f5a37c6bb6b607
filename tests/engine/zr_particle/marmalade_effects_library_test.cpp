/*
 * Checks how the particle library ties each shape of an effects file to an image resource and
 * counts its use. The fixture writes a resource list, starts the resource module and clears the
 * instance pointer afterwards; a test then writes the effects file and loads it. One test follows
 * the references up to the library's destruction, the other a load that fails half way.
 */
#include "zr_particle/marmalade_effects_library.h"
#include "zr_particle/marmalade_image.h"

#include "resource_test_support.h"

#include <zrfx/effect.h>
#include <zrfx/emitter.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Shapes of the effects file are image resources, named by the file name's last part.
class EffectsLibraryResources : public zr_test::ResourceFixture {
protected:
    void SetUp() override
    {
        writeList(R"(<GFX fileName="particles/puff.png" width="32" height="16"/>
                     <GFX fileName="star.png" width="8" height="8"/>)");
        zr_Resource::instance = &start();
    }
    void TearDown() override { zr_Resource::instance = nullptr; }
    void writeEffects(const std::string& shapes)
    {
        // The effect's particle uses shape index 1, so the shapes passed in should define that
        // index.
        folder.write("particles/data.xml", "<EFFECTS><SHAPES>" + shapes +
                                               R"(</SHAPES><EFFECT NAME="bark"><PARTICLE NAME="p"><SHAPE_INDEX>1</SHAPE_INDEX>
                                               </PARTICLE></EFFECT></EFFECTS>)");
    }
};

TEST_F(EffectsLibraryResources, ShapesHoldTheirImageResourceUntilTheLibraryGoes)
{
    // A full path with backslashes still finds the listed "particles/puff.png", since just
    // "puff.png" counts.
    writeEffects(R"(<IMAGE URL="C:\art\particles\puff.png" INDEX="1" WIDTH="32" HEIGHT="16"/>
                    <IMAGE URL="star.png" INDEX="2" WIDTH="8" HEIGHT="8"/>)");
    zr_GfxResource* puff = module->findGfx("puff.png");
    zr_GfxResource* star = module->findGfx("star.png");
    ASSERT_NE(puff, nullptr);
    {
        MarmaladeEffectsLibrary library;
        ASSERT_TRUE(library.load("particles/data.xml")) << library.lastError();
        ASSERT_EQ(library.images().size(), 2u);
        EXPECT_EQ(static_cast<MarmaladeImage*>(library.getImage(1))->resource(), puff);
        EXPECT_EQ(static_cast<MarmaladeImage*>(library.getImage(2))->resource(), star);
        EXPECT_EQ(puff->getReferences(), 1);
        EXPECT_EQ(library.getEffect("bark")->emitters().front()->shape(), library.getImage(1));
    }
    EXPECT_EQ(puff->getReferences(), 0) << "given back with the library";
    EXPECT_EQ(star->getReferences(), 0);
}

TEST_F(EffectsLibraryResources, AShapeThatIsNoImageResourceThrowsByName)
{
    // The first shape is found before the second one throws, so the count of 0 at the end shows
    // that no reference to it is left over from the failed load.
    writeEffects(R"(<IMAGE URL="puff.png" INDEX="1"/><IMAGE URL="particles/nothing.png" INDEX="2"/>)");
    MarmaladeEffectsLibrary library;
    try {
        library.load("particles/data.xml");
        FAIL() << "no throw";
    } catch (const std::runtime_error& error) {
        // The message carries the last part of the URL, without "particles/".
        EXPECT_STREQ(error.what(), "Couldn't load gfx resource nothing.png");
    }
    EXPECT_TRUE(library.images().empty()) << "the library is left as it was";
    EXPECT_EQ(module->findGfx("puff.png")->getReferences(), 0);
}

} // namespace
