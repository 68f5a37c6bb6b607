#pragma once
// How much styling work the kit has done, for tests that pin its cost.

#include <cstddef>

namespace zrui::testing {

// Element styles the kit has computed in this process, each computation counted: tests
// compare the counts before and after a change.
std::size_t StylesComputed();

} // namespace zrui::testing
