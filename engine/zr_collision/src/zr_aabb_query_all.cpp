/*
 * Appends one entry per reported fixture, null without a record, and keeps going.
 */
#include "zr_collision/src/zr_aabb_query_all.h"

#include "zr_collision/src/zr_fixture_data.h"

bool zr_AABBQueryAll::ReportFixture(b2Fixture* fixture) {
    auto* data = zr_FixtureData::of(fixture);
    components.push_back(data ? data->component : nullptr);
    return true;
}
