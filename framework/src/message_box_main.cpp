// vexl-message-box TEXT: shows TEXT in a message box titled "Error" and ends
// when the box is closed. errorNotice starts it as a process of its own, so
// that the box's own event loop holds neither the program nor its quit.

#include <SDL.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", argv[1], nullptr) == 0 ? 0 : 1;
}
