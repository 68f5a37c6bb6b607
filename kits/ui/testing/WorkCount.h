#pragma once
// How much styling and font work the kit has done, for tests that pin its cost.

#include "zrui/Types.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zrui::testing {

// Element styles the kit has computed in this process, each computation counted: tests
// compare the counts before and after a change.
std::size_t StylesComputed();
// Glyphs the kit has asked FreeType to load in this process, counted the same way.
std::size_t GlyphsLoaded();
// Glyph loads cut short under way (their time ran out, or the host quit), counted the same way.
std::size_t GlyphLoadsCut();
// What the font file loaded from path holds within its bound (FreeType's memory for it and
// its atlas pages), in bytes.
std::size_t FontBytesHeld(const String& path);
// FreeType's work on the glyphs of the font file loaded from path, within its bound: outline
// points decoded and rendered, weighted by the square of the size in pixels.
std::uint64_t FontWorkDone(const String& path);
// The processor time the glyph loads of the font file loaded from path took, within its bound.
std::chrono::nanoseconds FontTimeSpent(const String& path);

} // namespace zrui::testing
