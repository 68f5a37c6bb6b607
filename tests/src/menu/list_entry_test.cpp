/*
 * Checks the text entries that describe a map or a pack in the menu lists. mapEntry and packEntry
 * build strings of key:value fields parted by semicolons, and fillTemplate puts such values into
 * the %key% places of a fragment. One test sends names through both steps and back through an XML
 * parser; the others compare whole entries character by character.
 */
#include "menu/list_entry.h"

#include "progression/map_data.h"
#include "progression/mappack.h"
#include "zr_rocket/components/zr_rocket_container_component.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

// What a fragment showing the name in an element gives after the fill, read
// back as the text an XML reader sees.
std::string shownName(const std::string& entry) {
    const std::string rml = zr_RocketContainerComponent::fillTemplate("<b>%name%</b><i>%class%</i>", entry);
    pugi::xml_document document;
    if (!document.load_string(rml.c_str())) {
        return "(no parse: " + rml + ")";
    }
    return document.child("b").text().get();
}

// A name such as "a;class:evil" holds the separators of the entry format and must not end its
// field early, and "&amp; stays" must come back with the entity spelled out, not as a lone
// ampersand.
TEST(ListEntry, NamesShowAsWrittenThroughTheFill) {
    const char* names[] = {
        "Plain",       "A & B",          "<b>bold</b>", "x</b><i>injected</i><b>", "\"quoted\" 'single'",
        "Level: One",  "a;class:evil",   "back\\slash", "&amp; stays",             "M\xc3\xbcll;:;:",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        MapData record;
        record.name = name;
        record.unlocked = true;
        EXPECT_EQ(shownName(mapEntry(record, 0)), name);
        Mappack pack;
        pack.name = name;
        EXPECT_EQ(shownName(packEntry(pack, 0)), name);
    }
}

// A locked map swaps id map for nix and class a for disabled. Tween time is the index plus 10, so
// index 4 gives 14. A perfect map shows one element in place of the bone, crown and dogs trio.
TEST(ListEntry, MapEntriesCarryRatingLockIndexAndTweenTime) {
    const std::string none = "<div id = 'nobone'>< / div><div id = 'nocrown'>< / div><div id = 'nodogs'>< / div>";
    const struct {
        bool unlocked, perfect, leader, dogs, bone;
        int index;
        std::string expected;
    } cases[] = {
        {true, false, false, false, false, 0, "name:N;completed:" + none + ";id:map;class:a;map:0;tween-time:10"},
        {false, false, false, false, false, 4, "name:N;completed:" + none + ";id:nix;class:disabled;map:4;tween-time:14"},
        {true, true, true, true, true, 1,
         "name:N;completed:<div id = 'perfect'>< / div>;id:map;class:a;map:1;tween-time:11"},
        {true, false, true, true, false, 2,
         "name:N;completed:<div id = 'nobone'>< / div><div id = 'crown'>< / div><div id = 'dogs'>< / div>"
         ";id:map;class:a;map:2;tween-time:12"},
        {true, false, false, false, true, 3,
         "name:N;completed:<div id = 'bone'>< / div><div id = 'nocrown'>< / div><div id = 'nodogs'>< / div>"
         ";id:map;class:a;map:3;tween-time:13"},
    };
    for (const auto& c : cases) {
        MapData record;
        record.name = "N";
        record.unlocked = c.unlocked;
        record.perfect = c.perfect;
        record.leader_saved = c.leader;
        record.dogs_saved = c.dogs;
        record.bone_saved = c.bone;
        EXPECT_EQ(mapEntry(record, c.index), c.expected);
    }
}

TEST(ListEntry, PackEntriesCarryPercentageLockIndexAndTweenTime) {
    Mappack pack;
    pack.name = "First";
    pack.unlocked = true;
    EXPECT_EQ(packEntry(pack, 0), "percentage_finished:0 %;name:First;class:a;mappack:0;tween-time:10");
    pack.unlocked = false;
    pack.totalMaps = 4;
    // 1.5 of 4 maps is 37.5 percent and the entry shows 37: the fraction is cut off, not rounded.
    pack.finishedMaps = 1.5f;
    EXPECT_EQ(packEntry(pack, 4), "percentage_finished:37 %;name:First;class:em1_5 disabled;mappack:4;tween-time:14");
}

} // namespace
