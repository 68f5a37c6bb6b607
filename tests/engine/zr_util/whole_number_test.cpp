/*
 * Checks that a text converts to a number only when it consists entirely of digits and fits a
 * 64-bit long.
 */
#include "zr_util/whole_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

// The last literal is written in two pieces because "\01" would be read as one octal escape; its
// length of 4 keeps the inner NUL.
TEST(zr_wholeNumber, TakesAllOfTheTextAsDigitsOrNothing) {
    const struct {
        std::string_view text;
        std::optional<long> number;
    } cases[] = {
        {"30", 30},
        {"0", 0},
        {"007", 7},
        {"9223372036854775807", 9223372036854775807L},
        {"30junk", std::nullopt},
        {"30 ", std::nullopt},
        {" 30", std::nullopt},
        {"30.5", std::nullopt},
        {"3e2", std::nullopt},
        {"0x1e", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"", std::nullopt},
        {"junk", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {std::string_view("30\0" "1", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zr_wholeNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

} // namespace
