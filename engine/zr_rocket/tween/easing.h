#pragma once

// Easing functions: (progress 0..1, parameter) -> eased progress. A parameter of
// exactly 0 selects each function's default. Single precision throughout.
using EasingFunction = float (*)(float progress, float parameter);

namespace easing {

float linear(float t, float p);
float constOne(float t, float p);
float constZero(float t, float p);
float powIn(float t, float p);       // exponent, default 2
float powOut(float t, float p);      // exponent, default 2
float powInOut(float t, float p);    // exponent, default 2
float expIn(float t, float p);       // base, default 2
float expOut(float t, float p);      // base, default 2
float expInOut(float t, float p);    // base, default 2
float sineIn(float t, float p);      // exponent; 0 and 1 give the plain curve
float sineOut(float t, float p);
float sineInOut(float t, float p);
float elasticIn(float t, float p);   // period, default 2 pi
float elasticOut(float t, float p);
float elasticInOut(float t, float p);
float bounceIn(float t, float p);
float bounceOut(float t, float p);
float bounceInOut(float t, float p);
float backIn(float t, float p);
float backOut(float t, float p);
float backInOut(float t, float p);

} // namespace easing
