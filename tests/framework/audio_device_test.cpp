#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "vexl/audio.h"

// Its own program: the device is opened once per process, and here it must fail.
TEST(AudioDevice, FailingDeviceIsReportedOnEveryCall) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            vexl::play("anything.ogg");
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Could not open audio device.");
        }
    }
}
