/*
 * Exposes the kit's work counters to tests: the style and glyph counts come straight from the core
 * state, the figures per font file from its font provider.
 */
#include "WorkCount.h"

#include "CoreState.h"
#include "FontProvider.h"

namespace zrui::testing {

std::size_t StylesComputed() { return detail::Core().styles_computed; }

std::size_t GlyphsLoaded() { return detail::Core().glyphs_loaded; }

std::size_t GlyphLoadsCut() { return detail::Core().glyph_loads_cut; }

// The font provider may be null; this and the two functions below then answer zero.
std::size_t FontBytesHeld(const String& path) {
    return detail::Core().fonts ? detail::Core().fonts->BytesHeld(path) : 0;
}

std::uint64_t FontWorkDone(const String& path) {
    return detail::Core().fonts ? detail::Core().fonts->WorkDone(path) : 0;
}

std::chrono::nanoseconds FontTimeSpent(const String& path) {
    return detail::Core().fonts ? detail::Core().fonts->TimeSpent(path) : std::chrono::nanoseconds{0};
}

} // namespace zrui::testing
