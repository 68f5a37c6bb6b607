/*
 * Checks how a property value becomes an id and a data attribute in XML and how it is read back.
 * The data is a type number, a colon and the value as text. Values are saved to or loaded from
 * fresh nodes of one pugi document; roundTrip() does both in turn, and loadData() feeds
 * hand-written text to load() alone. Refused types are recognised by the assertion message on
 * standard output.
 */
#include "zr_save/src/zr_default_property_serializer.h"

#include "zr_property/zr_property_value.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class SerializerTest : public ::testing::Test {
protected:
    pugi::xml_node element() { return document.append_child("Property"); }

    // The loaded value starts out unset, so its type can come from the saved text alone.
    zr_PropertyValue roundTrip(const zr_PropertyValue& value) {
        pugi::xml_node node = element();
        serializer.save(node, 7, value);
        zr_PropertyValue loaded;
        serializer.load(node, 7, loaded);
        return loaded;
    }

    // A null data leaves the attribute out altogether. The second argument is the value load()
    // finds in place, for checking what becomes of it.
    zr_PropertyValue loadData(const char* data, zr_PropertyValue loaded = {}) {
        pugi::xml_node node = element();
        if (data) {
            node.append_attribute("data").set_value(data);
        }
        serializer.load(node, 0, loaded);
        return loaded;
    }

    zr_test::ScopedTraits traits;
    pugi::xml_document document;
    zr_DefaultPropertySerializer serializer;
};

TEST_F(SerializerTest, SavesIdAndData) {
    // Floating numbers get one decimal, integers none, and each point of a list is followed by a
    // space, the last one too. A pointer keeps its type number but no value.
    const struct {
        zr_PropertyValue value;
        const char* data;
    } cases[] = {
        {zr_PropertyValue(zr_Vector3{1, 2.5f, 50}), "7:1.0:2.5:50.0"},
        {zr_PropertyValue("hello"), "5:hello"},
        {zr_PropertyValue(""), "5:"},
        {zr_PropertyValue(zr_Vector2List{{1, 2}, {3, 4}}), "10:1.0:2.0 3.0:4.0 "},
        {zr_PropertyValue(zr_Vector2List{}), "10:"},
        {zr_PropertyValue(static_cast<void*>(this)), "9:"},
        {zr_PropertyValue(std::int32_t{-3}), "0:-3"},
    };
    for (const auto& c : cases) {
        pugi::xml_node node = element();
        serializer.save(node, zr_StringHash("position").GetHash(), c.value);
        EXPECT_STREQ(node.attribute("id").value(), "4023900606");
        EXPECT_STREQ(node.attribute("data").value(), c.data);
        EXPECT_STREQ(node.first_attribute().name(), "id");
    }
    EXPECT_EQ(serializer.Type(), "default");
}

TEST_F(SerializerTest, RoundTripKeepsTypeAndOneDecimal) {
    const zr_PropertyValue thirds = roundTrip(zr_PropertyValue(0.333));
    EXPECT_EQ(thirds.type, ZR_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(thirds.getValue<double>(), 0.3);

    EXPECT_EQ(roundTrip(zr_PropertyValue("a: b c")).getValue<std::string>(), "a: b c");
    EXPECT_EQ(roundTrip(zr_PropertyValue(4000000000u)).getValue<std::uint32_t>(), 4000000000u);
    EXPECT_TRUE(roundTrip(zr_PropertyValue(true)).getValue<bool>());
    // 1.26 comes back as 1.3, so the decimal is rounded and not cut.
    EXPECT_EQ(roundTrip(zr_PropertyValue(zr_Vector4{1.26f, 2, 3, 4})).getValue<zr_Vector4>(),
              (zr_Vector4{1.3f, 2, 3, 4}));
    EXPECT_EQ(roundTrip(zr_PropertyValue(zr_StringHash("x"))).getValue<zr_StringHash>(), zr_StringHash("x"));

    const zr_PropertyValue empty = roundTrip(zr_PropertyValue(""));
    EXPECT_TRUE(empty.set);
    EXPECT_EQ(empty.getValue<std::string>(), "");

    const zr_PropertyValue emptyList = roundTrip(zr_PropertyValue(zr_Vector2List{}));
    EXPECT_TRUE(emptyList.set);
    EXPECT_TRUE(emptyList.getValue<zr_Vector2List>().empty());

    EXPECT_FALSE(roundTrip(zr_PropertyValue(static_cast<void*>(this))).set);
}

TEST_F(SerializerTest, LoadSplitsAtTheFirstColonOnly) {
    const zr_PropertyValue slot3 = loadData("3:2.25");
    EXPECT_EQ(slot3.type, ZR_TYPE_DOUBLE);
    // Without a colon the whole text serves as type and as value: "4" is type 4, a double, with
    // the value 4.0.
    const zr_PropertyValue noColon = loadData("4");
    EXPECT_EQ(noColon.type, ZR_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(noColon.getValue<double>(), 4.0);
    EXPECT_EQ(loadData("5:a:b:c").getValue<std::string>(), "a:b:c");
    const zr_PropertyValue word = loadData("abc:12");
    EXPECT_EQ(word.type, ZR_TYPE_INT); // no number reads as type 0
    EXPECT_EQ(word.getValue<std::int32_t>(), 12);
}

TEST_F(SerializerTest, LoadReplacesExistingDataOfAnotherType) {
    const zr_PropertyValue loaded = loadData("0:5", zr_PropertyValue(zr_Vector2List{{1, 2}}));
    EXPECT_EQ(loaded.type, ZR_TYPE_INT);
    EXPECT_EQ(loaded.getValue<std::int32_t>(), 5);
}

TEST_F(SerializerTest, UnknownTypeIdsLeaveTheValueUnset) {
    // Type numbers that are too large, even past 32 bits, negative ones and blank ones are all
    // refused. Blank differs from the abc in the test above, which reads as type 0.
    const char* cases[] = {"12:1", "1023:1", "1024:1", "4294967295:1", "99999999999:1", "-1:1", ":1", "", "  :x"};
    for (const char* data : cases) {
        CaptureStdout();
        // Starting from "old" shows that a refused load clears the value instead of keeping it.
        const zr_PropertyValue loaded = loadData(data, zr_PropertyValue("old"));
        const std::string out = GetCapturedStdout();
        EXPECT_FALSE(loaded.set) << data;
        EXPECT_EQ(loaded.data, nullptr) << data;
        EXPECT_NE(out.find("[ZR_SAVE] Assertion 'false' at "), std::string::npos) << data;
        EXPECT_NE(out.find(" failed: Unknown property type '"), std::string::npos) << data;
    }
    CaptureStdout();
    EXPECT_FALSE(loadData(nullptr).set); // no "data" attribute
    EXPECT_NE(GetCapturedStdout().find("Unknown property type ''"), std::string::npos);
}

TEST_F(SerializerTest, SavingAnUnsetValueWritesNothing) {
    pugi::xml_node node = element();
    serializer.save(node, 1, zr_PropertyValue());
    // Not even the id is written.
    EXPECT_FALSE(node.first_attribute());
}

} // namespace
