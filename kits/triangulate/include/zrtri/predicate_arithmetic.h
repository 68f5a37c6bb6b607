#pragma once

namespace zrtri {

// How the orientation and in-circle tests are evaluated.
// Adaptive (the default) multiplies the coordinate differences in plain doubles and, only when
// the rounding error could hide the sign (or a product overflows or underflows), decides it
// with exact arithmetic. Plain stops at the rounded evaluation and answers "too close to tell"
// as collinear or co-circular, so near-degenerate outlines may be refused; Exact always
// evaluates exactly. The last two exist to compare against: Adaptive gives the triangles of
// Exact, at about the speed of Plain.
enum class PredicateArithmetic { Adaptive, Plain, Exact };

// Not synchronised: set it before triangulating from other threads.
void setPredicateArithmetic(PredicateArithmetic arithmetic);

} // namespace zrtri
