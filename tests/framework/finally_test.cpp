/*
 * Checks that a Finally guard runs its function exactly once, however often the guard is moved, by
 * counting or recording the runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vexl/finally.h"

TEST(Finally, RunsOnceOnDestruction) {
    int runs = 0;
    { vexl::Finally guard([&] { ++runs; }); }
    EXPECT_EQ(runs, 1);
}

TEST(Finally, MoveConstructionTransfersTheFunction) {
    int runs = 0;
    {
        vexl::Finally outer;
        {
            vexl::Finally inner([&] { ++runs; });
            outer = std::move(inner);
        }
        EXPECT_EQ(runs, 0) << "the moved-from guard must be empty";
        // The function has now passed through three guards, and only the last may run it.
        vexl::Finally moved(std::move(outer));
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
}

TEST(Finally, MoveAssignmentRunsTheOldFunctionAtOnce) {
    std::vector<int> order;
    vexl::Finally target([&] { order.push_back(1); });
    vexl::Finally source([&] { order.push_back(2); });
    target = std::move(source);
    EXPECT_EQ(order, std::vector<int>{1});
    // Assigning an empty guard runs the held function at once, without waiting for the end of the
    // scope.
    target = vexl::Finally();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Finally, EmptyGuardDoesNothing) {
    vexl::Finally empty;
    vexl::Finally fromNull{std::function<void()>()};
}
