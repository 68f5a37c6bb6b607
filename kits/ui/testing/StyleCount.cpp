/*
 * Reads the running count of computed styles from the core state.
 */
#include "StyleCount.h"

#include "CoreState.h"

namespace zrui::testing {

std::size_t StylesComputed() { return detail::Core().styles_computed; }

} // namespace zrui::testing
