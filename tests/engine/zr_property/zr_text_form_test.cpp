/*
 * Checks the text form of property values in both directions, through the traits in
 * zr_Object::traits. Writing picks the trait by the value's own type number and appends to a
 * buffer, while reading picks it by a requested type and replaces what the value held. The two
 * directions are not exact opposites: reals are written with one decimal, and pointers have no
 * text at all. Reading accepts more than writing produces, such as exponents, missing vector
 * components and trailing characters.
 */
#include "zr_property/zr_number_text.h"
#include "zr_property/zr_object.h"
#include "zr_property/zr_object_trait.h"
#include "zr_property/zr_property_value.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class TextFormTest : public ::testing::Test {
protected:
    // The buffer starts without content because toString appends to it. The result is returned by
    // value, so it does not depend on the local buffer.
    static std::string write(const zr_PropertyValue& value) {
        std::string buffer;
        return zr_Object::traits[value.type]->toString(value, buffer);
    }
    // Starts from an unset value, so the type and data seen afterwards come from fromString alone.
    static zr_PropertyValue read(std::uint32_t type, const std::string& text) {
        zr_PropertyValue value;
        zr_Object::traits[type]->fromString(value, text);
        return value;
    }

    zr_test::ScopedTraits traits;
};

TEST_F(TextFormTest, WrittenForms) {
    // Reals are rounded to one decimal and never use an exponent: 2.96 becomes 3.0, and -0.04
    // rounds to zero but keeps its sign. Vector components are joined by colons. Each point of a
    // list is followed by a blank, the last one too. A hash is written as a decimal number, here
    // 0xefd7d9be as 4023900606, and not as the name.
    const struct {
        zr_PropertyValue value;
        const char* text;
    } cases[] = {
        {zr_PropertyValue(std::int32_t{42}), "42"},
        {zr_PropertyValue(std::int32_t{-7}), "-7"},
        {zr_PropertyValue(4000000000u), "4000000000"},
        {zr_PropertyValue(true), "1"},
        {zr_PropertyValue(false), "0"},
        {zr_PropertyValue(0.333), "0.3"},
        {zr_PropertyValue(10.0), "10.0"},
        {zr_PropertyValue(2.96), "3.0"},
        {zr_PropertyValue(3.14159), "3.1"},
        {zr_PropertyValue(1234567.0), "1234567.0"},
        {zr_PropertyValue(-0.04), "-0.0"},
        {zr_PropertyValue(1e20), "100000000000000000000.0"},
        {zr_PropertyValue("with: colons and blanks "), "with: colons and blanks "},
        {zr_PropertyValue(zr_Vector2{1, -2.5f}), "1.0:-2.5"},
        {zr_PropertyValue(zr_Vector3{1, 2.5f, 50}), "1.0:2.5:50.0"},
        {zr_PropertyValue(zr_Vector4{1, 2, 3, 4}), "1.0:2.0:3.0:4.0"},
        {zr_PropertyValue(static_cast<void*>(nullptr)), ""},
        {zr_PropertyValue(zr_Vector2List{{1, 2}, {3, 4}}), "1.0:2.0 3.0:4.0 "},
        {zr_PropertyValue(zr_Vector2List{}), ""},
        {zr_PropertyValue(zr_StringHash("position")), "4023900606"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write(c.value), c.text) << "type " << c.value.type;
    }
}

TEST_F(TextFormTest, ToStringAppendsToTheCallersBuffer) {
    const zr_PropertyValue value(std::int32_t{5});
    // Existing text is kept, so a caller can put a prefix such as "0:" in front and let several
    // traits extend one buffer. The pointer trait adds nothing and leaves "9:" as it was.
    std::string buffer = "0:";
    EXPECT_EQ(zr_Object::traits[ZR_TYPE_INT]->toString(value, buffer), "0:5");
    EXPECT_EQ(buffer, "0:5");

    const zr_PropertyValue pointer(static_cast<void*>(&buffer));
    std::string unchanged = "9:";
    EXPECT_EQ(zr_Object::traits[ZR_TYPE_VOID]->toString(pointer, unchanged), "9:");
}

TEST_F(TextFormTest, ScalarReads) {
    // A read takes the longest leading part that forms a number and ignores the rest: "12.7" as an
    // integer stops at the point, and "1e" drops the exponent that has no digits. Without a number
    // the result is 0. Overflow stops at the type's limit, for reals the largest finite double
    // instead of infinity, and underflow gives 0. The exponent counts together with the digits
    // before it, so "123456e400" overflows too.
    const struct {
        std::uint32_t type;
        const char* text;
        double expected;
    } cases[] = {
        {ZR_TYPE_INT, "42", 42},
        {ZR_TYPE_INT, "  -7", -7},
        {ZR_TYPE_INT, "+8", 8},
        {ZR_TYPE_INT, "12abc", 12},
        {ZR_TYPE_INT, "12.7", 12},
        {ZR_TYPE_INT, "abc", 0},
        {ZR_TYPE_INT, "-", 0},
        {ZR_TYPE_INT, "", 0},
        {ZR_TYPE_INT, "99999999999", 2147483647},
        {ZR_TYPE_INT, "-99999999999", -2147483648.0},
        {ZR_TYPE_UINT, "4000000000", 4000000000.0},
        {ZR_TYPE_UINT, "-1", 4294967295.0},
        {ZR_TYPE_UINT, "99999999999", 4294967295.0},
        {ZR_TYPE_BOOL, "true", 0},
        {ZR_TYPE_BOOL, "2", 1},
        {ZR_TYPE_BOOL, "0", 0},
        {ZR_TYPE_BOOL, "-1", 1},
        {ZR_TYPE_DOUBLE, "1,5", 1},
        {ZR_TYPE_DOUBLE, "1.5e2", 150},
        {ZR_TYPE_DOUBLE, "1e", 1},
        {ZR_TYPE_DOUBLE, ".5", 0.5},
        {ZR_TYPE_DOUBLE, ".", 0},
        {ZR_TYPE_DOUBLE, "-.25x", -0.25},
        {ZR_TYPE_DOUBLE, "inf", 0},
        {ZR_TYPE_DOUBLE, "1e999", std::numeric_limits<double>::max()},
        {ZR_TYPE_DOUBLE, "-1e999", -std::numeric_limits<double>::max()},
        {ZR_TYPE_DOUBLE, "1e-999", 0},
        {ZR_TYPE_DOUBLE, "0.00001e-400", 0},
        {ZR_TYPE_DOUBLE, "123456e400", std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        const zr_PropertyValue value = read(c.type, c.text);
        // Text without a number still has to produce a set value. The check stops the test here,
        // since an unset value has no data for getValue to read.
        ASSERT_TRUE(value.set) << c.text;
        switch (c.type) {
        case ZR_TYPE_INT:
            // The cast back is exact, because a double represents all 32-bit signed and unsigned
            // integers.
            EXPECT_EQ(value.getValue<std::int32_t>(), static_cast<std::int32_t>(c.expected)) << c.text;
            break;
        case ZR_TYPE_UINT:
            EXPECT_EQ(value.getValue<std::uint32_t>(), static_cast<std::uint32_t>(c.expected)) << c.text;
            break;
        case ZR_TYPE_BOOL:
            EXPECT_EQ(value.getValue<bool>(), c.expected != 0) << c.text;
            break;
        default:
            // Only ZR_TYPE_DOUBLE rows arrive here. They are compared for exact equality, so the
            // limits must be met to the last bit.
            EXPECT_EQ(value.getValue<double>(), c.expected) << c.text;
        }
    }
}

TEST_F(TextFormTest, VectorAndListReads) {
    EXPECT_EQ(read(ZR_TYPE_VECTOR2, "5").getValue<zr_Vector2>(), (zr_Vector2{5, 5}));
    EXPECT_EQ(read(ZR_TYPE_VECTOR2, "1.5:-2").getValue<zr_Vector2>(), (zr_Vector2{1.5f, -2}));
    EXPECT_EQ(read(ZR_TYPE_VECTOR3, "5").getValue<zr_Vector3>(), (zr_Vector3{5, 5, 5}));
    // A missing third component repeats the last one given, so 1:2 becomes 1, 2, 2.
    EXPECT_EQ(read(ZR_TYPE_VECTOR3, "1:2").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 2}));
    EXPECT_EQ(read(ZR_TYPE_VECTOR3, "1.0:2.5:50.0").getValue<zr_Vector3>(), (zr_Vector3{1, 2.5f, 50}));
    EXPECT_EQ(read(ZR_TYPE_VECTOR4, "1:2:3:4").getValue<zr_Vector4>(), (zr_Vector4{1, 2, 3, 4}));
    // Four components are filled differently from three: the given pair is repeated as a whole, so
    // 1:2 becomes 1, 2, 1, 2 and not 1, 2, 2, 2.
    EXPECT_EQ(read(ZR_TYPE_VECTOR4, "1:2").getValue<zr_Vector4>(), (zr_Vector4{1, 2, 1, 2}));

    // Points are separated by blanks. The trailing blank that writing produces is optional, and
    // two blanks in a row do not create an extra point. A single number fills both components of
    // its point, as it does for a lone vector.
    const struct {
        const char* text;
        zr_Vector2List points;
    } lists[] = {
        {"1.0:2.0 3.0:4.0 ", {{1, 2}, {3, 4}}},
        {"1.0:2.0 3.0:4.0", {{1, 2}, {3, 4}}},
        {"", {}},
        {"7 8", {{7, 7}, {8, 8}}},
        {"1:2  3:4", {{1, 2}, {3, 4}}},
    };
    for (const auto& c : lists) {
        const zr_PropertyValue value = read(ZR_TYPE_VECTOR2_LIST, c.text);
        ASSERT_EQ(value.type, ZR_TYPE_VECTOR2_LIST);
        const auto& points = value.getValue<zr_Vector2List>();
        // Must stop the test on a mismatch, because the loop indexes the expected points with the
        // size of the list that was read.
        ASSERT_EQ(points.size(), c.points.size()) << '"' << c.text << '"';
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i], c.points[i]) << '"' << c.text << "\" point " << i;
        }
    }
}

TEST_F(TextFormTest, StringsAndHashesRead) {
    // A string is taken over unchanged, with its colon and its outer blanks, which have a meaning
    // in the vector and list forms.
    EXPECT_EQ(read(ZR_TYPE_STRING, " a:b c ").getValue<std::string>(), " a:b c ");
    // The digits are the hash value itself. Hashing them as if they were a name would give a
    // different result.
    EXPECT_EQ(read(ZR_TYPE_STRING_HASH, "4023900606").getValue<zr_StringHash>(), zr_StringHash("position"));
}

TEST_F(TextFormTest, ReadingReplacesOtherContentExceptForPointers) {
    zr_PropertyValue value(zr_Vector2List{{1, 2}});
    zr_Object::traits[ZR_TYPE_INT]->fromString(value, "3");
    EXPECT_EQ(value.type, ZR_TYPE_INT);
    EXPECT_EQ(value.getValue<std::int32_t>(), 3);

    int object = 0;
    zr_PropertyValue pointer(static_cast<void*>(&object));
    void* data = pointer.data;
    // Reading into a pointer does nothing: address and cell stay the same, and an unset value
    // stays unset. Digits in a text therefore cannot turn into an address.
    zr_Object::traits[ZR_TYPE_VOID]->fromString(pointer, "123");
    EXPECT_EQ(pointer.data, data);
    EXPECT_EQ(pointer.getValue<void*>(), &object);

    zr_PropertyValue unset;
    zr_Object::traits[ZR_TYPE_VOID]->fromString(unset, "123");
    EXPECT_FALSE(unset.set);
}

} // namespace
