#pragma once

// Shows the mouse cursor. Needs the framework's window.
void showCursor();
// Queues every "zr_touchpoint" entity for deletion and hides the mouse cursor.
// Needs the framework's window and the entity manager.
void hideCursor();
