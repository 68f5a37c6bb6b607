/*
 * Tests the XML reader for particle effects by loading small documents through an effects library
 * and looking at what the library then holds. ReaderTest writes the text into a temporary working
 * folder, loads it into its own library and hands out effects by path. The accepted files cover
 * paths, attribute values and curves; for the refused ones the error text has to match and the
 * library has to stay empty. The last two tests play complete files through particle managers that
 * count sprites instead of drawing them.
 */
#include "zr_particle/pugi_xml_loader.h"

#include "engine_test_support.h"

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/effects_library.h>
#include <zrfx/emitter.h>
#include <zrfx/particle_manager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zrfx::Effect;
using zrfx::EffectCurve;
using zrfx::Emitter;
using zrfx::EmitterCurve;

// Supplies just the reader under test; the rest of the loading is left to the base class.
class FileLibrary : public zrfx::EffectsLibrary {
protected:
    std::unique_ptr<zrfx::XMLLoader> createReader() const override { return std::make_unique<PugiXMLLoader>(); }
};

// Loads one effects file written into a fresh working folder as "particles/data.xml".
class ReaderTest : public ::testing::Test {
protected:
    bool load(const std::string& content)
    {
        // The path is relative, so the load depends on the temporary folder still being the
        // working folder.
        dir.write("particles/data.xml", content);
        return library.load("particles/data.xml");
    }

    // The effect under the path, failing the test when it is missing.
    const Effect& effect(const std::string& path)
    {
        const Effect* found = library.getEffect(path);
        // A reference has to be returned even on failure, so a missing effect is reported without
        // ending the test, and an empty static one, which outlives the call, is handed out
        // instead.
        if (found == nullptr) {
            ADD_FAILURE() << "no effect " << path;
            static const Effect none;
            return none;
        }
        return *found;
    }

    zr_test::TempWorkingDir dir;
    FileLibrary library;
};

std::string effects(const std::string& body)
{
    return "<EFFECTS>" + body + "</EFFECTS>";
}

// A path is the folder's name, a slash and the effect's name; without a named folder it is the
// name alone. Parts of a super effect are filed beside it, so ring is "supers/ring" and not
// "supers/portal/ring".
TEST_F(ReaderTest, EffectsAreFiledByFolderAndNameFromEveryFolderAndTheRoot)
{
    ASSERT_TRUE(load(effects(R"(
        <FOLDER NAME="fx"><EFFECT NAME="bark"><PARTICLE NAME="cloud"/></EFFECT></FOLDER>
        <FOLDER NAME="supers"><SUPER_EFFECT NAME="portal"><EFFECT NAME="ring"/></SUPER_EFFECT></FOLDER>
        <FOLDER NAME="more"><EFFECT NAME="sleep"/></FOLDER>
        <FOLDER><EFFECT NAME="death"/></FOLDER>
        <EFFECT NAME="bark"/>
        <SUPER_EFFECT NAME="crown"><EFFECT NAME="glint"/></SUPER_EFFECT>)")));
    struct Case {
        const char* path;
        const char* why;
    };
    for (const Case c : {Case{"fx/bark", "folder/name"}, Case{"more/sleep", "a folder after one without effects"},
                         Case{"death", "a folder without a name"}, Case{"bark", "directly under the root"},
                         Case{"supers/portal", "a super effect in its folder"}, Case{"supers/ring", "its part"},
                         Case{"crown", "a super effect under the root"}}) {
        EXPECT_NE(library.getEffect(c.path), nullptr) << c.path << ": " << c.why;
    }
    // An emitter's path adds its own name to the effect's.
    EXPECT_NE(library.getEmitter("fx/bark/cloud"), nullptr);
    EXPECT_TRUE(effect("supers/portal").isSuperEffect());
    EXPECT_EQ(effect("supers/portal").parts().front()->path(), "supers/ring");
}

TEST_F(ReaderTest, APathReadTwiceKeepsTheLaterEffect)
{
    // Both read as "fx/bark"; the repeat is no error, and TYPE tells which one was kept.
    ASSERT_TRUE(load(effects(R"(
        <FOLDER NAME="fx"><EFFECT NAME="bark" TYPE="1"/></FOLDER>
        <FOLDER NAME="fx"><EFFECT NAME="bark" TYPE="2"/></FOLDER>)")));
    EXPECT_EQ(effect("fx/bark").settings().type, 2);
}

// Each level adds its name: effect fx/burst, emitter sparks, sub-effect trail, emitter smoke. The
// emitter lists its sub-effect, and the sub-effect points back to that same emitter object.
TEST_F(ReaderTest, EmitterAndSubEffectPathsNestUnderTheirOwners)
{
    ASSERT_TRUE(load(effects(R"(
        <FOLDER NAME="fx"><EFFECT NAME="burst">
          <PARTICLE NAME="sparks"><EFFECT NAME="trail"><PARTICLE NAME="smoke"/></EFFECT></PARTICLE>
        </EFFECT></FOLDER>)")));
    const Emitter* sparks = library.getEmitter("fx/burst/sparks");
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(sparks->subEffects().size(), 1u);
    EXPECT_EQ(sparks->subEffects().front()->path(), "fx/burst/sparks/trail");
    EXPECT_EQ(sparks->subEffects().front()->parentEmitter(), sparks);
    EXPECT_NE(library.getEmitter("fx/burst/sparks/trail/smoke"), nullptr);
}

TEST_F(ReaderTest, AttributeValuesHexBoolsWordsAndDefaults)
{
    // Whole numbers may be hexadecimal: "0x10" is 16, and " -0X2" is -2 in spite of the leading
    // blank, the sign and the capital X. Switches accept yes, no, True and digits. Particle a
    // gives two settings both as attribute and as child element, with different values, to show
    // which one wins.
    ASSERT_TRUE(load(effects(R"(
        <SHAPES>
          <IMAGE URL="fx\puff.png" WIDTH="32.5" HEIGHT="16" FRAMES="4" INDEX="0x3" MAX_RADIUS="9"/>
          <IMAGE URL="star.png" WIDTH="8" HEIGHT="8" INDEX="5"/>
        </SHAPES>
        <EFFECT NAME="values" TYPE="0x10" MAXGX=" -0X2" MAXGY="seven" EMITATPOINTS="yes" UNIFORM="no"
                HANDLE_CENTER="True" TRAVERSE_EDGE="0" ELLIPSE_ARC="12.5" EFFECT_LENGTH="1500" END_BEHAVIOUR="1">
          <ANIMATION_PROPERTIES FRAMES="3" LOOPED="1" ZOOM="1.5" SEED="0x20"/>
          <PARTICLE NAME="a" LOCK_ANGLE="1" ANGLE_TYPE="2" ANIMATION_DIRECTION="0" BLENDMODE="4">
            <SHAPE_INDEX>3</SHAPE_INDEX>
            <LOCKED_ANGLE VALUE="0"/>
            <ANGLE_TYPE VALUE="1"/>
          </PARTICLE>
          <PARTICLE NAME="b" ANIMATION_DIRECTION="-1"><SHAPE_INDEX>9</SHAPE_INDEX></PARTICLE>
          <PARTICLE NAME="c"/>
        </EFFECT>)")));
    const Effect& e = effect("values");
    const zrfx::EffectSettings& s = e.settings();
    EXPECT_EQ(s.type, 16);
    EXPECT_EQ(s.maxGX, -2);
    EXPECT_EQ(s.maxGY, 0) << "a word reads as 0";
    EXPECT_TRUE(s.emitAtPoints);
    EXPECT_FALSE(s.uniform);
    EXPECT_TRUE(s.handleCenter);
    EXPECT_FLOAT_EQ(s.ellipseArc, 12.5f);
    EXPECT_EQ(s.effectLength, 1500);
    EXPECT_EQ(s.endBehaviour, 1);
    EXPECT_EQ(s.frames, 3);
    EXPECT_TRUE(s.looped);
    EXPECT_EQ(s.nextAnimation, 1) << "the looped switch, read again";
    EXPECT_FLOAT_EQ(s.zoom, 1.5f);
    EXPECT_EQ(s.seed, 32);

    ASSERT_EQ(library.images().size(), 2u);
    const zrfx::AnimImage* puff = library.getImage(3);
    ASSERT_NE(puff, nullptr);
    // The URL is kept as written, backslash included.
    EXPECT_EQ(puff->fileName(), "fx\\puff.png");
    EXPECT_FLOAT_EQ(puff->width(), 32.5f);
    EXPECT_EQ(puff->framesCount(), 4);
    EXPECT_FLOAT_EQ(puff->maxRadius(), 9.0f);
    // An image without MAX_RADIUS gets half its diagonal: for 8 by 8 that is about 5.66, while
    // puff keeps its stated 9.
    EXPECT_FLOAT_EQ(library.getImage(5)->maxRadius(), 0.5f * std::hypot(8.0f, 8.0f)) << "unset radius";

    ASSERT_EQ(e.emitters().size(), 3u);
    const Emitter& a = *e.emitters()[0];
    EXPECT_FALSE(a.settings().lockAngle) << "the setting element overrides the attribute";
    // The attribute says 2, the child element says 1, and the element's value stands.
    EXPECT_EQ(a.settings().angleType, 1);
    EXPECT_EQ(a.settings().animationDirection, 1) << "0 becomes 1";
    EXPECT_EQ(a.settings().blendMode, 4);
    // SHAPE_INDEX 3 refers to the image's INDEX "0x3", so the lookup goes by that number and not
    // by position in the file: puff is the first image.
    EXPECT_EQ(a.shape(), puff);
    EXPECT_EQ(e.emitters()[1]->settings().animationDirection, -1);
    EXPECT_EQ(e.emitters()[1]->shape(), nullptr) << "no image has index 9";
    EXPECT_EQ(e.emitters()[2]->settings().animationDirection, 1) << "absent becomes 1";
    EXPECT_EQ(e.emitters()[2]->shape(), nullptr);
}

TEST_F(ReaderTest, CurvesTakeTheirNodesInFileOrderWithControlPoints)
{
    // The second AMOUNT key has two CURVE children that differ in each coordinate, so 500 and 8
    // can come only from the last one. The tag DIRECTION_VARIATIONOT feeds the
    // DirectionVariationOvertime curve. RED_OVERTIME and ALPHA_OVERTIME both carry a CURVE child,
    // and only the alpha key becomes a curve node.
    ASSERT_TRUE(load(effects(R"(
        <EFFECT NAME="curves">
          <AMOUNT FRAME="0" VALUE="1"/>
          <AMOUNT FRAME="1000" VALUE="3">
            <CURVE LEFT_CURVE_POINT_X="1" LEFT_CURVE_POINT_Y="2" RIGHT_CURVE_POINT_X="3" RIGHT_CURVE_POINT_Y="4"/>
            <CURVE LEFT_CURVE_POINT_X="500" LEFT_CURVE_POINT_Y="6" RIGHT_CURVE_POINT_X="1500" RIGHT_CURVE_POINT_Y="8"/>
          </AMOUNT>
          <GLOBAL_ZOOM FRAME="0" VALUE="2"/>
          <PARTICLE NAME="p">
            <EMISSION_RANGE FRAME="0" VALUE="45"/>
            <DIRECTION_VARIATIONOT FRAME="0.5" VALUE="0.25"/>
            <RED_OVERTIME FRAME="0" VALUE="10"><CURVE LEFT_CURVE_POINT_X="1" LEFT_CURVE_POINT_Y="1"/></RED_OVERTIME>
            <ALPHA_OVERTIME FRAME="0" VALUE="1"><CURVE LEFT_CURVE_POINT_X="0.1" LEFT_CURVE_POINT_Y="0.2"/></ALPHA_OVERTIME>
          </PARTICLE>
        </EFFECT>
        <EFFECT NAME="stretched"><STRETCH FRAME="0" VALUE="3"/><STRETCH FRAME="10" VALUE="4"/></EFFECT>)")));
    const Effect& e = effect("curves");
    const auto& amount = e.curve(EffectCurve::Amount).nodes();
    ASSERT_EQ(amount.size(), 2u);
    EXPECT_FALSE(amount[0].isCurve);
    EXPECT_TRUE(amount[1].isCurve);
    EXPECT_FLOAT_EQ(amount[1].leftCurvePointX, 500.0f) << "the last CURVE counts";
    EXPECT_FLOAT_EQ(amount[1].rightCurvePointY, 8.0f);
    EXPECT_FLOAT_EQ(e.curve(EffectCurve::GlobalZoom).nodes().at(0).value, 2.0f);
    // An effect without the element still gets a curve with content: one node of value 1 at frame
    // 0. When the file does give keys, as in "stretched", no extra node is added.
    const auto& stretch = e.curve(EffectCurve::Stretch).nodes();
    ASSERT_EQ(stretch.size(), 1u) << "no STRETCH: one node";
    EXPECT_FLOAT_EQ(stretch[0].frame, 0.0f);
    EXPECT_FLOAT_EQ(stretch[0].value, 1.0f);
    EXPECT_EQ(effect("stretched").curve(EffectCurve::Stretch).nodes().size(), 2u);

    const Emitter& p = *e.emitters().front();
    EXPECT_FLOAT_EQ(p.curve(EmitterCurve::EmissionRange).nodes().at(0).value, 45.0f);
    EXPECT_FLOAT_EQ(p.curve(EmitterCurve::DirectionVariationOvertime).nodes().at(0).frame, 0.5f);
    EXPECT_FALSE(p.curve(EmitterCurve::RedOvertime).nodes().at(0).isCurve) << "colour nodes take no control points";
    EXPECT_TRUE(p.curve(EmitterCurve::AlphaOvertime).nodes().at(0).isCurve);
    EXPECT_TRUE(p.curve(EmitterCurve::AlphaOvertime).compiled()) << "the library compiles what it loads";
}

// Files the game can meet: each fails with the reader's text, or loads with what makes sense.
TEST_F(ReaderTest, BadFilesGiveTheirErrorAndLeaveTheLibraryEmpty)
{
    struct Case {
        const char* name;
        const char* content; // null: no file at all
        // Compared as the start of the error text: the two cases that end in '#' leave the
        // position open, as it depends on where the parser stops.
        const char* error;
    };
    const std::vector<Case> cases{
        {"another root", "<PARTICLES><EFFECT NAME=\"bark\"/></PARTICLES>", "Root element <EFFECTS> is missing"},
        {"empty file", "", "Parsing error at #0 : No document element found"},
        {"missing file", nullptr, "Parsing error at #0 : No document element found"},
        {"truncated", "<EFFECTS><FOLDER NAME=\"fx\"><EFFECT NAME=\"ba", "Parsing error at #"},
        {"not XML", "particles, please", "Parsing error at #"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLibrary fresh;
        if (c.content != nullptr) {
            dir.write("particles/bad.xml", c.content);
        } else {
            // Deletes the file the case before wrote; with nothing there, remove returns false and
            // does not throw.
            std::filesystem::remove(dir.path() / "particles/bad.xml");
        }
        EXPECT_FALSE(fresh.load("particles/bad.xml"));
        // rfind with position 0 finds a match only at the very start, which makes it a starts-with
        // test.
        EXPECT_EQ(fresh.lastError().rfind(c.error, 0), 0u) << fresh.lastError();
        EXPECT_EQ(fresh.getEffect("bark"), nullptr);
        EXPECT_TRUE(fresh.images().empty());
    }
}

TEST_F(ReaderTest, UnknownElementsAndWordsForNumbersAreHarmless)
{
    // Elements with unknown names are skipped with what they contain, hence "hidden" is not filed.
    // Words and an empty text read as 0, and a width and height of 0 are accepted, so this image
    // loads under index 0.
    ASSERT_TRUE(load(effects(R"(
        <WHATEVER NAME="x"><EFFECT NAME="hidden"/></WHATEVER>
        <SHAPES><IMAGE URL="a.png" WIDTH="wide" HEIGHT="" FRAMES="many" INDEX="first"/><SPRITE/></SHAPES>
        <EFFECT NAME="odd" TYPE="area" EFFECT_LENGTH="long">
          <SPARKLE FRAME="0" VALUE="1"/>
          <AMOUNT FRAME="soon" VALUE="lots"/>
          <PARTICLE NAME="p" ONE_SHOT="maybe"><SHAPE_INDEX>none</SHAPE_INDEX><LIFE FRAME="x" VALUE="y"/></PARTICLE>
        </EFFECT>)")));
    EXPECT_EQ(library.getEffect("hidden"), nullptr) << "effects only in folders and under the root";
    const Effect& odd = effect("odd");
    EXPECT_EQ(odd.settings().type, 0);
    EXPECT_EQ(odd.settings().effectLength, 0);
    EXPECT_FLOAT_EQ(odd.curve(EffectCurve::Amount).nodes().at(0).value, 0.0f);
    EXPECT_FALSE(odd.emitters().front()->settings().oneShot);
    // The image's INDEX "first" is 0 as well, so "none" does find an image here.
    EXPECT_EQ(odd.emitters().front()->shape(), library.getImage(0)) << "'none' reads as index 0";
    EXPECT_FLOAT_EQ(library.getImage(0)->width(), 0.0f);
}

// Every real number the file gives, field by field: one that is not finite (it would put
// particles at positions, angles and sizes that are not finite) fails the whole load and says
// where, in which file; so does a curve value beyond the library's bound (their products would
// overflow) and a shape's width or height below a pixel (sizes are divided by it). Small values
// elsewhere, and 0 for "no size", are settings like any other.
TEST_F(ReaderTest, EachRealFieldRefusesANumberThatIsNotFiniteOrBeyondItsBound)
{
    // One place in a document where a real number stands, with what decides which values it
    // refuses. time marks a key's FRAME, and a nonempty curve marks a value with the limit of
    // 1000000; a control point's x has neither, so only numbers that are not finite are refused
    // there.
    struct Field {
        std::string body; // "@" stands for the value
        // Searched for as a part of the error text, so "fx/bark" also matches the longer path of
        // an emitter or sub-effect inside it.
        std::string named;
        bool divides;     // particle sizes are divided by it
        bool time = false; // a curve key's time: the curve is tabulated up to it
        std::string curve = {}; // a curve's value (key or control point), bounded: the curve's name
    };
    // Starts with fields outside curves: image sizes and radius, effect and super effect
    // attributes, the zoom and an emitter's FRAME. The last entry listed here puts a curve into a
    // sub-effect, to reach the check at that depth.
    std::vector<Field> fields{
        {R"(<SHAPES><IMAGE URL="a.png" WIDTH="@" HEIGHT="8" INDEX="3"/></SHAPES><EFFECT NAME="bark"/>)", "Shape 3",
         true},
        {R"(<SHAPES><IMAGE URL="a.png" WIDTH="8" HEIGHT="@" INDEX="3"/></SHAPES><EFFECT NAME="bark"/>)", "Shape 3",
         true},
        {R"(<SHAPES><IMAGE URL="a.png" WIDTH="8" HEIGHT="8" INDEX="3" MAX_RADIUS="@"/></SHAPES><EFFECT NAME="bark"/>)",
         "Shape 3", false},
        {R"(<FOLDER NAME="fx"><EFFECT NAME="bark" ELLIPSE_ARC="@"/></FOLDER>)", "fx/bark", false},
        {R"(<FOLDER NAME="fx"><SUPER_EFFECT NAME="all" ELLIPSE_ARC="@"/></FOLDER>)", "fx/all", false},
        {R"(<FOLDER NAME="fx"><SUPER_EFFECT NAME="all"><EFFECT NAME="ring" ELLIPSE_ARC="@"/></SUPER_EFFECT></FOLDER>)",
         "fx/ring", false},
        {R"(<FOLDER NAME="fx"><EFFECT NAME="bark"><ANIMATION_PROPERTIES ZOOM="@"/></EFFECT></FOLDER>)", "fx/bark",
         false},
        {R"(<FOLDER NAME="fx"><EFFECT NAME="bark"><PARTICLE NAME="p" FRAME="@"/></EFFECT></FOLDER>)", "fx/bark/p",
         false},
        {R"(<FOLDER NAME="fx"><EFFECT NAME="bark"><PARTICLE NAME="p"><EFFECT NAME="puff" ELLIPSE_ARC="@"/>)"
         R"(</PARTICLE></EFFECT></FOLDER>)",
         "fx/bark/p/puff", false},
        {R"(<FOLDER NAME="fx"><EFFECT NAME="bark"><PARTICLE NAME="p"><EFFECT NAME="puff"><LIFE FRAME="0" VALUE="@"/>)"
         R"(</EFFECT></PARTICLE></EFFECT></FOLDER>)",
         "fx/bark", false, false, "LIFE"},
    };
    // Each key of each curve: its time, its value and, but for the colours, its control points.
    const auto curveFields = [&](const std::string& name, const std::string& open, const std::string& close,
                                 bool controlPoints) {
        // Each key with whether it holds a value (not a time).
        std::vector<std::pair<std::string, bool>> keys{{"<" + name + R"( FRAME="@" VALUE="1"/>)", false},
                                                       {"<" + name + R"( FRAME="0" VALUE="@"/>)", true}};
        // Four more keys, one per control point coordinate. The _Y ones count as values and take
        // the limit; the _X ones do not.
        if (controlPoints) {
            for (const char* point : {"LEFT_CURVE_POINT_X", "LEFT_CURVE_POINT_Y", "RIGHT_CURVE_POINT_X",
                                      "RIGHT_CURVE_POINT_Y"}) {
                keys.push_back({"<" + name + R"( FRAME="0" VALUE="1"><CURVE )" + point + R"(="@"/></)" + name + ">",
                                std::string(point).ends_with("_Y")});
            }
        }
        for (const auto& [key, value] : keys) {
            // Only the first key has the placeholder in FRAME, so comparing with it marks the time
            // field. An empty curve name means that the value limit does not apply.
            fields.push_back({R"(<FOLDER NAME="fx"><EFFECT NAME="bark">)" + open + key + close + "</EFFECT></FOLDER>",
                              "fx/bark", false, key == keys.front().first, value ? name : ""});
        }
    };
    // Effect curves sit directly in the EFFECT element, so nothing is put around the key. Each
    // name yields six fields: time, value and four coordinates.
    for (const char* name : {"AMOUNT", "LIFE", "SIZEX", "SIZEY", "VELOCITY", "WEIGHT", "SPIN", "ALPHA",
                             "EMISSIONANGLE", "EMISSIONRANGE", "AREA_WIDTH", "AREA_HEIGHT", "ANGLE", "STRETCH",
                             "GLOBAL_ZOOM"}) {
        curveFields(name, "", "", true);
    }
    // LIFE and AMOUNT occur again here as emitter curves, inside a PARTICLE.
    for (const char* name :
         {"LIFE", "AMOUNT", "BASE_SPEED", "BASE_WEIGHT", "BASE_SIZE_X", "BASE_SIZE_Y", "BASE_SPIN", "SPLATTER",
          "LIFE_VARIATION", "AMOUNT_VARIATION", "VELOCITY_VARIATION", "WEIGHT_VARIATION", "SIZE_X_VARIATION",
          "SIZE_Y_VARIATION", "SPIN_VARIATION", "DIRECTION_VARIATION", "ALPHA_OVERTIME", "VELOCITY_OVERTIME",
          "WEIGHT_OVERTIME", "SCALE_X_OVERTIME", "SCALE_Y_OVERTIME", "SPIN_OVERTIME", "DIRECTION",
          "DIRECTION_VARIATIONOT", "FRAMERATE_OVERTIME", "STRETCH_OVERTIME", "GLOBAL_VELOCITY", "EMISSION_ANGLE",
          "EMISSION_RANGE"}) {
        curveFields(name, R"(<PARTICLE NAME="p">)", "</PARTICLE>", true);
    }
    for (const char* name : {"RED_OVERTIME", "GREEN_OVERTIME", "BLUE_OVERTIME"}) {
        curveFields(name, R"(<PARTICLE NAME="p">)", "</PARTICLE>", false);
    }

    const auto with = [](std::string body, const std::string& value) {
        // The body is a copy, so the field's template keeps its "@" for the next value. Just the
        // first "@" is replaced, so a template should hold one; with none, replace would throw
        // std::out_of_range.
        body.replace(body.find('@'), 1, value);
        return effects(body);
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.body);
        // Each into an empty library: a failed load leaves the library as it was.
        const auto loads = [&](const char* value) {
            FileLibrary fresh;
            dir.write("particles/data.xml", with(field.body, value));
            const bool loaded = fresh.load("particles/data.xml");
            if (!loaded) {
                // A refusal has to name the shape or effect, the curve if the field has one, and
                // the file, and must leave neither images nor effects behind.
                EXPECT_NE(fresh.lastError().find(field.named), std::string::npos) << fresh.lastError();
                if (!field.curve.empty()) {
                    EXPECT_NE(fresh.lastError().find(field.curve + " value of "), std::string::npos)
                        << fresh.lastError();
                }
                EXPECT_NE(fresh.lastError().find("particles/data.xml"), std::string::npos) << fresh.lastError();
                EXPECT_TRUE(fresh.images().empty()) << value;
                EXPECT_EQ(fresh.getEffect("fx/bark"), nullptr) << value;
                EXPECT_EQ(fresh.getEffect("bark"), nullptr) << value;
            }
            return loaded;
        };
        const bool bounded = !field.curve.empty();
        // 1e39 and -1e40 are beyond the largest float, about 3.4e38, so as floats they are
        // infinite and are refused in the same way as a written "inf".
        for (const char* value : {"inf", "-nan", "1e39", "-1e40"}) {
            EXPECT_FALSE(loads(value)) << value;
        }
        // Between -1 and 1 without being 0: refused for an image's width and height, accepted in
        // the other fields.
        for (const char* value : {"1e-38", "-1e-45", "0.5", "-0.999"}) {
            EXPECT_EQ(loads(value), !field.divides) << value;
        }
        // The ends and the middle of that gap are accepted in each field, sizes included; -1
        // passes because the magnitude counts.
        for (const char* value : {"0", "1", "-1"}) {
            EXPECT_TRUE(loads(value)) << value;
        }
        if (!field.time) { // times have a bound of their own, below
            // The limit itself is allowed, on both sides; 1.01e6 is the first value tried beyond
            // it.
            EXPECT_TRUE(loads("1e6"));
            EXPECT_TRUE(loads("-1e6"));
            EXPECT_EQ(loads("1.01e6"), !bounded);
        }
        // Also tried for times, where it is accepted: a huge negative time passes, and only the
        // positive one in the next check is refused.
        EXPECT_EQ(loads("-3e38"), !bounded);
        // A table up to that time would be too long.
        EXPECT_EQ(loads("3e38"), !field.time && !bounded);
    }
}

// The overflows an effects file could cause, each refused naming the field and its value.
TEST_F(ReaderTest, ValuesThatWouldOverflowASpriteAreRefusedByFieldAndValue)
{
    struct Case {
        std::string body;
        std::string error;
    };
    // These helpers build documents that differ in a single value, so the error can be traced to
    // it. Shapes have index 2, effect keys lie in fx/bark and emitter keys in fx/bark/p, which is
    // what the expected texts name.
    const auto shape = [](const char* width) {
        return std::string(R"(<SHAPES><IMAGE URL="a.png" WIDTH=")") + width +
               R"(" HEIGHT="8" INDEX="2"/></SHAPES><EFFECT NAME="bark"/>)";
    };
    const auto effectKey = [](const char* name, const char* value) {
        return std::string(R"(<FOLDER NAME="fx"><EFFECT NAME="bark"><)") + name + R"( FRAME="0" VALUE=")" + value +
               R"("/></EFFECT></FOLDER>)";
    };
    const auto emitterKey = [](const char* name, const char* value) {
        return std::string(R"(<FOLDER NAME="fx"><EFFECT NAME="bark"><PARTICLE NAME="p"><)") + name +
               R"( FRAME="0.5" VALUE=")" + value + R"("/></PARTICLE></EFFECT></FOLDER>)";
    };
    const std::string file = " in particles/data.xml";
    // The expected numbers show the fewest digits that still identify the float. 1.17549435e-38
    // becomes 1.1754944e-38; near 1000000 floats are 0.0625 apart, so -1000000.06 is held as
    // -1000000.0625 and prints as -1000000.06. 1e7 is written out, while 1e16 gets an exponent.
    const std::vector<Case> cases{
        // Sizes are divided by the shape's: a width just above the subnormal range made infinite scales.
        {shape("1.17549435e-38"), "Shape 2" + file + " has a width of 1.1754944e-38: sizes are 0 or at least 1"},
        {shape("1.2e-38"), "Shape 2" + file + " has a width of 1.2e-38: sizes are 0 or at least 1"},
        {shape("2e-38"), "Shape 2" + file + " has a width of 2e-38: sizes are 0 or at least 1"},
        {shape("1e-37"), "Shape 2" + file + " has a width of 1e-37: sizes are 0 or at least 1"},
        // Huge finite values: infinite rotations, positions and scales.
        {effectKey("SPIN", "1e38"), "Effect 'fx/bark'" + file + " has a SPIN value of 1e+38, beyond 1000000"},
        {emitterKey("VELOCITY_OVERTIME", "1e38"),
         "Effect 'fx/bark/p'" + file + " has a VELOCITY_OVERTIME value of 1e+38, beyond 1000000"},
        {emitterKey("VELOCITY_OVERTIME", "-1e38"),
         "Effect 'fx/bark/p'" + file + " has a VELOCITY_OVERTIME value of -1e+38, beyond 1000000"},
        {effectKey("GLOBAL_ZOOM", "1e38"), "Effect 'fx/bark'" + file + " has a GLOBAL_ZOOM value of 1e+38, beyond 1000000"},
        {effectKey("GLOBAL_ZOOM", "-1e38"),
         "Effect 'fx/bark'" + file + " has a GLOBAL_ZOOM value of -1e+38, beyond 1000000"},
        {effectKey("SIZEX", "3.4e38"), "Effect 'fx/bark'" + file + " has a SIZEX value of 3.4e+38, beyond 1000000"},
        {emitterKey("BASE_SPEED", "-3.4e38"),
         "Effect 'fx/bark/p'" + file + " has a BASE_SPEED value of -3.4e+38, beyond 1000000"},
        {emitterKey("SCALE_X_OVERTIME", "3.4e38"),
         "Effect 'fx/bark/p'" + file + " has a SCALE_X_OVERTIME value of 3.4e+38, beyond 1000000"},
        // Values just past a bound print with the digits that tell them from it; names that begin with a
        // vowel take "an".
        {shape("0.9999999"), "Shape 2" + file + " has a width of 0.9999999: sizes are 0 or at least 1"},
        {shape("0.00001"), "Shape 2" + file + " has a width of 1e-05: sizes are 0 or at least 1"},
        {emitterKey("BASE_SPEED", "1000001"),
         "Effect 'fx/bark/p'" + file + " has a BASE_SPEED value of 1000001, beyond 1000000"},
        {effectKey("AMOUNT", "-1000000.06"),
         "Effect 'fx/bark'" + file + " has an AMOUNT value of -1000000.06, beyond 1000000"},
        {emitterKey("ALPHA_OVERTIME", "1e7"),
         "Effect 'fx/bark/p'" + file + " has an ALPHA_OVERTIME value of 10000000, beyond 1000000"},
        {emitterKey("EMISSION_RANGE", "1e16"),
         "Effect 'fx/bark/p'" + file + " has an EMISSION_RANGE value of 1e+16, beyond 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        FileLibrary fresh;
        dir.write("particles/data.xml", effects(c.body));
        EXPECT_FALSE(fresh.load("particles/data.xml"));
        EXPECT_EQ(fresh.lastError(), c.error);
    }
}

// The kit's test file, read with this reader, plays.
TEST_F(ReaderTest, AnEffectsFileLoadsAndPlays)
{
    std::ifstream fixture(std::string(ZR_TEST_FIXTURE_DIR) + "/particles/effects.xml");
    std::stringstream content;
    // If the fixture file cannot be opened the text stays empty, and the load below fails with the
    // reader's message.
    content << fixture.rdbuf();
    ASSERT_TRUE(load(content.str())) << library.lastError();

    class Manager : public zrfx::ParticleManager {
    public:
        using zrfx::ParticleManager::ParticleManager;
        // Counts across all three effects, which share this manager.
        int drawn = 0;

    protected:
        void drawSprite(const zrfx::SpriteDraw&) override { ++drawn; }
    } manager(5000, 4);
    for (const char* path : {"fx/bark", "fx/burst", "fx/portal"}) {
        SCOPED_TRACE(path);
        // The effect that plays is a new one made from the library's and tied to the manager; the
        // library's own serves as the template.
        auto live = std::make_shared<Effect>(effect(path), manager);
        manager.addEffect(live);
    }
    // Thirty updates and then a single draw: the count is the number of sprites drawn at that
    // moment, not a sum over time.
    for (int i = 0; i < 30; ++i) {
        manager.update();
    }
    manager.drawParticles(0);
    EXPECT_GT(manager.drawn, 30);
}

// The data set's effects file: every effect the game plays is there and makes particles.
TEST(DataSetEffects, LoadAndPlay)
{
    zr_test::TempWorkingDir dir;
    // The library loads by relative path, so the working folder is moved to the data set for the
    // load alone. It goes back before the first assertion, because a failed ASSERT_TRUE leaves the
    // function at once.
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    FileLibrary library;
    const bool loaded = library.load("particles/data.xml");
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(loaded) << library.lastError();
    EXPECT_FALSE(library.images().empty());

    class Counter : public zrfx::ParticleManager {
    public:
        using zrfx::ParticleManager::ParticleManager;
        int drawn = 0;

    protected:
        void drawSprite(const zrfx::SpriteDraw&) override { ++drawn; }
    };
    for (const char* path : {"bark", "die", "sleep", "out_of_radius", "crown", "bigburst", "portal", "explosion",
                             "sparks"}) {
        SCOPED_TRACE(path);
        const Effect* effect = library.getEffect(path);
        ASSERT_NE(effect, nullptr);
        // One manager per effect, so an effect without particles cannot hide behind the sprites of
        // another.
        Counter manager(5000, 4);
        auto live = std::make_shared<Effect>(*effect, manager);
        // The layer set here has to be the one passed to drawParticles below.
        live->setLayer(0);
        manager.addEffect(live);
        for (int i = 0; i < 120; ++i) {
            manager.update();
            // Draws after each update, so an effect that has already ended by the last of the 120
            // updates still counts.
            manager.drawParticles(0);
        }
        EXPECT_GT(manager.drawn, 0) << "in two seconds";
    }
}

} // namespace
