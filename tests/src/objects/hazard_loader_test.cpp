/*
 * Loads one map with hazards, portals and pick-ups, then checks the type, attributes and defaults
 * of each object it built. Objects are found by their index in map->entities, which follows file
 * order, so adding or moving an element in the XML shifts the indices used after it.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "hazard_fixture.h"
#include "objects/ban_ban.h"
#include "objects/firetrap.h"
#include "objects/herp_derp.h"
#include "objects/portal.h"
#include "objects/power_up.h"
#include "objects/shark.h"
#include "objects/small_portal.h"
#include "objects/spike.h"

namespace {

class HazardLoaderTest : public zr_test::HazardFixture {
protected:
    template <class T>
    T* at(std::size_t index) {
        // Walks the list from its start, so the index must be below the number of entities. An
        // object of another type gives null and a failure that names the index.
        auto* found = dynamic_cast<T*>(*std::next(map->entities.begin(), static_cast<std::ptrdiff_t>(index)));
        EXPECT_NE(found, nullptr) << "object " << index;
        return found;
    }
};

TEST_F(HazardLoaderTest, BuildsEveryElementWithItsAttributesAndDefaultsInFileOrder) {
    const std::string log = load(R"(<Map><Entities>
        <Portal x="5" y="6" x1="10" y1="20" x2="300" y2="40"/>
        <SmallPortal x="100" y="50" type="small"/>
        <ToNormal x="400" y="50" type="normal"/>
        <BanBan x="0" y="100"/>
        <HerpDerp x="10" y="100" range="250"/>
        <Shark x="20" y="100" range="-70"/>
        <Spikes x="30" y="40"/>
        <Spikes x="30" y="40" width="300"/>
        <Firetrap x="50" y="60"/>
        <Firetrap x="50" y="60" on="20" off="90"/>
        <AirTank x="1" y="2"/><Alcohol x="1" y="2"/><Burger x="1" y="2"/><ClubMate x="1" y="2"/>
        <Pogostick x="1" y="2"/><PogoStick x="1" y="2"/><Salad x="1" y="2"/><SexUp x="1" y="2"/>
    </Entities></Map>)");
    EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
    // The map has 18 elements but gives 17 objects: of the two spellings of the pogo stick, one
    // adds nothing and logs no skip.
    ASSERT_EQ(map->entities.size(), 17u);

    auto* portal = at<Portal>(0);
    // The portal's first end comes from x1 and y1; its x and y of 5 and 6 are not used.
    EXPECT_EQ(portal->x, 10.0f);
    EXPECT_EQ(portal->y, 20.0f);
    EXPECT_EQ(portal->secondEnd->x, 300.0f);
    EXPECT_EQ(portal->secondEnd->y, 40.0f);
    EXPECT_EQ(at<SmallPortal>(1)->kind, "small");
    EXPECT_EQ(at<SmallPortal>(2)->kind, "normal");
    EXPECT_EQ(at<SmallPortal>(2)->x, 400.0f);

    EXPECT_EQ(at<BanBan>(3)->range, -1);
    EXPECT_EQ(at<BanBan>(3)->map, map.get());
    EXPECT_EQ(at<HerpDerp>(4)->range, 250);
    EXPECT_EQ(at<Shark>(5)->range, -70);
    // The sign of the range sets the starting direction, so -70 gives -1.
    EXPECT_EQ(at<Shark>(5)->direction, -1);

    EXPECT_EQ(at<Spike>(6)->rowWidth, 64);
    EXPECT_EQ(at<Spike>(7)->rowWidth, 300);
    EXPECT_EQ(at<Firetrap>(8)->on, 150);
    EXPECT_EQ(at<Firetrap>(8)->off, 150);
    EXPECT_EQ(at<Firetrap>(9)->on, 20);
    EXPECT_EQ(at<Firetrap>(9)->off, 90);

    // The pick-ups follow the ten objects checked above, hence the offset of 10 below.
    const char* pickUps[] = {"AirTank", "Alcohol", "Burger", "ClubMate", "PogoStick", "Salad", "SexUp"};
    for (std::size_t i = 0; i < std::size(pickUps); ++i) {
        auto* item = at<PowerUp>(10 + i);
        EXPECT_EQ(item->kind, pickUps[i]);
        EXPECT_EQ(item->x, 1.0f);
        EXPECT_EQ(item->y, 2.0f);
    }
}

} // namespace
