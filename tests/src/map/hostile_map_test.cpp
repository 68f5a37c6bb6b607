#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_fixture.h"
#include "map/map.h"

namespace {

// Every element a map builds from, each with every number any element reads set to
// one value; the texts an element needs to be built at all come with it.
const std::vector<std::string> kElements = {
    "Box", "AreaConstraint", "BombDoor", "Key", "Lock", "Bomb", "Spawner", "Trampoline", "Accelerator",
    "GreenSlime", "NoJump", "Door", "Portal", "SmallPortal", "ToNormal", "BanBan", "HerpDerp", "Shark",
    "Spikes", "Firetrap", "AirTank", "Alcohol", "Burger", "ClubMate", "Pogostick", "Salad", "SexUp", "Trophy"};

std::string numbers(const std::string& value) {
    std::string text;
    for (const char* name : {"x", "y", "x1", "y1", "x2", "y2", "width", "height", "range", "on", "off", "radius",
                             "timer", "dir", "value", "value2", "speed", "z", "seed", "ax", "ay", "aw", "ah", "color",
                             "leader", "onetime", "oneway", "mirrored_h", "mirrored_v", "frames", "x_offset",
                             "y_offset", "animation_speed", "invisible", "is_open", "background"}) {
        text += std::string(" ") + name + "=\"" + value + "\"";
    }
    return text;
}

// One element of the name carrying the numbers; moving platforms and switches get a child.
std::string element(const std::string& name, const std::string& value) {
    const std::string texts = " type=\"quenvik\" image_name=\"left\" name=\"Error Trophy\"";
    if (name == "MovingBox" || name == "Switch" || name == "Schalter") {
        return "<" + name + numbers(value) + texts + "><Door" + numbers(value) + "/></" + name + ">";
    }
    return "<" + name + numbers(value) + texts + "/>";
}

class HostileMapTest : public zr_test::LevelFixture {
protected:
    // Loads the level and runs it 600 steps; returns what the load said.
    std::string loadAndRun(const std::string& text) {
        const std::string said = load(text);
        for (int i = 0; i < 600; ++i) {
            map->update();
            steps(1);
        }
        return said;
    }

    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t found = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++found;
        }
        return found;
    }
};

TEST_F(HostileMapTest, NumbersOutOfRangeAreRefusedByElementAndNonFiniteOnesKeepTheDefaults) {
    std::vector<std::string> names = kElements;
    names.insert(names.end(), {"MovingBox", "Switch", "Schalter", "DrawableImage"});
    const struct {
        const char* value;
        bool refused;
    } cases[] = {
        {"nan", false}, {"inf", false}, {"-inf", false},
        {"2147483647", true}, {"-2147483648", true}, {"1e30", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string entities;
        for (const std::string& name : names) {
            entities += element(name, c.value);
        }
        const std::string images = element("tree", c.value);
        const std::string said = loadAndRun("<Map" + numbers(c.value) + "><Quenviks>" + element("Quenvik", c.value) +
                                            "</Quenviks><Entities>" + entities + "</Entities><Images>" + images +
                                            "</Images></Map>");
        if (c.refused) {
            // "1e30" reads as the integer 1 wherever an integer is read (scanf "%d" stops at
            // the e), and is refused only where a real is read.
            const bool real = std::string(c.value) == "1e30";
            EXPECT_EQ(count(said, "skipped: \""), real ? 5 : names.size() + 2) << said;
            EXPECT_NE(said.find(real ? "element \"MovingBox\" skipped: \"speed\" is 1e30"
                                     : "element \"Box\" skipped: \"x\" is " + std::string(c.value)),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(count(said, "skipped: \""), 0u) << said;
            EXPECT_FALSE(map->entities.empty());
        }
    }
}

// 10,000 creatures took about 90 ms a level step; beyond the limit they are left
// out with one line naming the map, wherever they stand in the file.
TEST_F(HostileMapTest, CreaturesBeyondTheLimitAreSkippedWithOneLineNamingTheMap) {
    std::string herd;
    for (int i = 0; i < 10'000; ++i) {
        herd += "<Quenvik type=\"quenvik\" x=\"" + std::to_string(i % 1000) + "\" y=\"0\" leader=\"" +
                (i == 9'999 ? "1" : "0") + "\"/>";
    }
    const std::string said = load("<Map><Quenviks>" + herd + "</Quenviks><Entities>"
                                  "<Box x=\"0\" y=\"100\" width=\"256\" height=\"64\"/>"
                                  "<Quenvik type=\"quenvik\" x=\"0\" y=\"0\"/></Entities></Map>");
    EXPECT_EQ(map->creatures.size(), Map::creatureLimit);
    EXPECT_TRUE(map->leaders().empty()) << "the leader stood beyond the limit";
    EXPECT_EQ(count(said, "\n"), 1u) << said;
    EXPECT_NE(said.find("MapLoader: xml/maps/test.xml: 9751 \"Quenvik\" elements skipped: a level holds at most 250"),
              std::string::npos)
        << said;
    EXPECT_EQ(map->entities.size(), 1u) << "the other elements are built";
}

TEST_F(HostileMapTest, ANestTooDeepRefusesTheFileAndOneWithinTheLimitLoads) {
    std::vector<std::string> names = kElements;
    names.insert(names.end(), {"MovingBox", "Switch", "Schalter", "Quenvik"});
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Within the limit, only switches build their children, through the loader's recursion.
        const bool recursive = name == "Switch" || name == "Schalter";
        for (const int depth : recursive ? std::vector<int>{300, 250} : std::vector<int>{300}) {
            std::string nest;
            for (int i = 0; i < depth; ++i) {
                nest = "<" + name + " x=\"" + std::to_string(i) + "\" type=\"quenvik\">" + nest + "</" + name + ">";
            }
            const std::string said = loadAndRun("<Map><Entities>" + nest + "</Entities></Map>");
            if (depth == 300) {
                EXPECT_NE(said.find("'xml/maps/test.xml' nests its elements deeper than 256"), std::string::npos)
                    << said;
                EXPECT_TRUE(map->entities.empty());
            } else {
                EXPECT_EQ(said.find("Konnte XML"), std::string::npos) << said;
                EXPECT_EQ(map->entities.size(), 250u);
            }
        }
    }
}

} // namespace
