/*
 * Passes a quit request straight to quit(), unconditionally; activation does nothing.
 */
#include "vexl/work.h"

#include "vexl/loop.h"

namespace vexl {

void Work::handleQuitRequest() { quit(); }

void Work::onActivate() {}

} // namespace vexl
