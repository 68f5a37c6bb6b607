#pragma once

namespace zrtri {

// How the orientation and in-circle tests evaluate their products.
// Adaptive (the default) multiplies the coordinate differences as they are and scales them by
// powers of two only when a product overflows or underflows. Plain never scales, so outlines
// near the ends of the double range are refused as having no area; Scaled always scales. The
// last two exist to compare against: Adaptive gives the same triangles as Scaled, at the speed
// of Plain.
enum class PredicateArithmetic { Adaptive, Plain, Scaled };

// Not synchronised: set it before triangulating from other threads.
void setPredicateArithmetic(PredicateArithmetic arithmetic);

} // namespace zrtri
