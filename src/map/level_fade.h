#pragma once

// The level-start fade: the loading picture "intro/load_level" fades in over
// 20 frames of at least 1/60 s each, over black, drawn and presented at once
// (it blocks the caller for about a third of a second). Needs a window.
void showLevelFade();
