/*
 * Checks the life of zr_PropertyValue: which type number a construction gives, what copying and
 * assigning do to the stored data, and how values sit in a zr_PropertyMap. The type number is also
 * the index into zr_Object::traits, whose entries assign and parse values of that type. The table
 * must be filled while values are in use, so the fixture holds it for the whole test; the test of
 * the table itself runs without the fixture and creates and destroys it by hand.
 */
#include "zr_property/zr_object.h"
#include "zr_property/zr_object_trait.h"
#include "zr_property/zr_property_map.h"
#include "zr_property/zr_property_value.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace {

class PropertyValueTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the values local to a test body, so their destructors still
    // run with the table in place.
    zr_test::ScopedTraits traits;
};

TEST_F(PropertyValueTest, EmptyAndTypedConstruction) {
    const zr_PropertyValue empty;
    EXPECT_FALSE(empty.set);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.type, 0u);

    // The constructor argument alone picks the type. A float is widened and stored as double, so
    // ZR_TYPE_FLOAT does not appear here. A string literal must be checked as well, because C++
    // prefers converting a pointer to bool over building a std::string.
    EXPECT_EQ(zr_PropertyValue(std::int32_t{-3}).type, ZR_TYPE_INT);
    EXPECT_EQ(zr_PropertyValue(3u).type, ZR_TYPE_UINT);
    EXPECT_EQ(zr_PropertyValue(true).type, ZR_TYPE_BOOL);
    EXPECT_EQ(zr_PropertyValue(1.5).type, ZR_TYPE_DOUBLE);
    EXPECT_EQ(zr_PropertyValue(1.5f).type, ZR_TYPE_DOUBLE);
    EXPECT_EQ(zr_PropertyValue("text").type, ZR_TYPE_STRING);
    EXPECT_EQ(zr_PropertyValue(zr_Vector2{}).type, ZR_TYPE_VECTOR2);
    EXPECT_EQ(zr_PropertyValue(zr_Vector3{}).type, ZR_TYPE_VECTOR3);
    EXPECT_EQ(zr_PropertyValue(zr_Vector4{}).type, ZR_TYPE_VECTOR4);
    EXPECT_EQ(zr_PropertyValue(static_cast<void*>(nullptr)).type, ZR_TYPE_VOID);
    EXPECT_EQ(zr_PropertyValue(zr_Vector2List{}).type, ZR_TYPE_VECTOR2_LIST);
    EXPECT_EQ(zr_PropertyValue(zr_StringHash("a")).type, ZR_TYPE_STRING_HASH);
    EXPECT_EQ(zr_PropertyValue("text").getValue<std::string>(), "text");
    EXPECT_DOUBLE_EQ(zr_PropertyValue(1.5f).getValue<double>(), 1.5);
}

TEST_F(PropertyValueTest, UnsetValuesCopyAndAssignAsUnset) {
    const zr_PropertyValue unset;
    const zr_PropertyValue copy(unset);
    EXPECT_FALSE(copy.set);
    EXPECT_EQ(copy.data, nullptr);

    zr_PropertyValue target("a long string that lives on the heap");
    // Assigning an unset value drops the data but leaves the type number, so type alone does not
    // tell whether there is a value to read; set does.
    target = unset;
    EXPECT_FALSE(target.set);
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.type, ZR_TYPE_STRING); // the old number stays
}

TEST_F(PropertyValueTest, SelfAssignmentKeepsData) {
    zr_PropertyValue value(zr_Vector3{1, 2, 3});
    void* data = value.data;
    zr_PropertyValue& alias = value;
    value = alias;
    // The same address shows that nothing was freed and allocated again. Freeing first would
    // destroy the very data that is to be copied.
    EXPECT_EQ(value.data, data);
    EXPECT_EQ(value.getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));

    // A store from the value's own data stays valid.
    zr_PropertyValue text("abc");
    text.setValue(text.getValue<std::string>());
    EXPECT_EQ(text.getValue<std::string>(), "abc");
}

TEST_F(PropertyValueTest, FloatingSlot3ProducesId4) {
    zr_PropertyValue source(2.5);
    // Only the number is changed; the stored data is still a double. The trait in this slot
    // handles it as one and labels its result ZR_TYPE_DOUBLE, so the float number does not spread
    // to the target.
    source.type = ZR_TYPE_FLOAT; // as a file could name it
    zr_PropertyValue target;
    zr_Object::traits[ZR_TYPE_FLOAT]->assign(target, source);
    EXPECT_EQ(target.type, ZR_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(target.getValue<double>(), 2.5);

    zr_PropertyValue read;
    zr_Object::traits[ZR_TYPE_FLOAT]->fromString(read, "7.5");
    EXPECT_EQ(read.type, ZR_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(read.getValue<double>(), 7.5);
}

// The data of a pointer value is a cell that holds the address. A copy gets its own cell with the
// same address, and destroying a value frees the cell but not the object, which here lives on the
// stack.
TEST_F(PropertyValueTest, PointerIsCopiedNotOwned) {
    int object = 42;
    {
        const zr_PropertyValue value(static_cast<void*>(&object));
        const zr_PropertyValue copy(value);
        EXPECT_NE(copy.data, value.data);
        EXPECT_EQ(copy.getValue<void*>(), &object);
    }
    EXPECT_EQ(object, 42); // destroying both freed only their own cells
}

// Assignment across types has to release the old list by its own type before the string takes its
// place.
TEST_F(PropertyValueTest, StringOntoListReplacesTheList) {
    zr_PropertyValue value(zr_Vector2List{{1, 2}, {3, 4}, {5, 6}});
    value = zr_PropertyValue("now a string");
    EXPECT_EQ(value.type, ZR_TYPE_STRING);
    EXPECT_EQ(value.getValue<std::string>(), "now a string");
}

TEST_F(PropertyValueTest, CopiesAreDeep) {
    zr_PropertyValue list(zr_Vector2List{{1, 2}});
    zr_PropertyValue copy(list);
    // getValue gives access to the stored list itself, so the push changes the copy in place. With
    // shared data the original would grow to 2 as well.
    copy.getValue<zr_Vector2List>().push_back({3, 4});
    EXPECT_EQ(list.getValue<zr_Vector2List>().size(), 1u);
    EXPECT_EQ(copy.getValue<zr_Vector2List>().size(), 2u);
}

TEST(zr_Object, TableHoldsTwelveDistinctTraitsAndEmptiesCompletely) {
    zr_Object::createTraits();
    for (std::uint32_t id = 0; id < ZR_TYPE_COUNT; ++id) {
        EXPECT_NE(zr_Object::traits[id], nullptr) << id;
        // Distinct pointers matter because destroyTraits deletes the entries: one object in two
        // slots would be deleted twice. The float and double slots therefore hold two objects of
        // the same class.
        for (std::uint32_t other = 0; other < id; ++other) {
            EXPECT_NE(zr_Object::traits[id], zr_Object::traits[other]) << id << " " << other;
        }
    }
    EXPECT_NE(dynamic_cast<zr_FloatTrait*>(zr_Object::traits[ZR_TYPE_FLOAT]), nullptr);
    EXPECT_NE(dynamic_cast<zr_FloatTrait*>(zr_Object::traits[ZR_TYPE_DOUBLE]), nullptr);
    for (std::uint32_t id = ZR_TYPE_COUNT; id < zr_Object::slotCount; ++id) {
        ASSERT_EQ(zr_Object::traits[id], nullptr);
    }
    zr_Object::destroyTraits(); // AddressSanitizer reports a double delete
    for (const zr_ObjectTrait* trait : zr_Object::traits) {
        ASSERT_EQ(trait, nullptr);
    }
}

TEST_F(PropertyValueTest, PropertyMapKeepsNameOrderAndCopies) {
    zr_PropertyValue first(std::int32_t{1});
    zr_PropertyMap map("zeta", first);
    map["alpha"] = zr_PropertyValue("a");
    map["alphabet"] = zr_PropertyValue(2.0);
    // The map took its copy of first at construction, so this change does not reach it and "zeta"
    // still reads 1 below.
    first.setValue(std::int32_t{5});
    std::vector<std::string> names;
    for (const auto& [name, value] : map) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "alphabet", "zeta"}));
    EXPECT_EQ(map["zeta"].getValue<std::int32_t>(), 1);
}

} // namespace
