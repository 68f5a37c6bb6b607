/*
 * Ends the query at the first fixture, even one without a record.
 */
#include "zr_collision/src/zr_aabb_query_one.h"

#include "zr_collision/src/zr_fixture_data.h"

bool zr_AABBQueryOne::ReportFixture(b2Fixture* fixture) {
    if (auto* data = zr_FixtureData::of(fixture)) {
        component = data->component;
    }
    return false;
}
