/*
 * Attaches a virtual joystick to SDL, lets a test set its inputs and records the rumble sent to
 * it. Each input setter stores a value and then updates SDL, so the new state can be read on
 * return. Rumble comes back the other way, through a callback that writes into the device object.
 * SDL's joystick subsystem must be running first.
 */
#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

namespace vexl_test {

struct Rumbled {
    Uint16 low = 0;
    Uint16 high = 0;
    int calls = 0;
};

// A virtual device attached to SDL for the length of a test.
class VirtualDevice {
public:
    VirtualDevice(int buttons, int axes, int hats, bool gameController = false) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = "virtual test pad";
        // SDL keeps this pointer while the device is attached, so the object must stay at its
        // address.
        desc.userdata = &rumbled;
        desc.Rumble = [](void* userdata, Uint16 low, Uint16 high) {
            auto* r = static_cast<Rumbled*>(userdata);
            r->low = low;
            r->high = high;
            ++r->calls;
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index_, 0) << SDL_GetError();
        handle_ = SDL_JoystickOpen(index_);
        EXPECT_NE(handle_, nullptr) << SDL_GetError();
        id_ = SDL_JoystickInstanceID(handle_);
    }
    ~VirtualDevice() {
        SDL_JoystickClose(handle_);
        // Device indexes shift as devices come and go, so the current one is looked up by instance
        // id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) {
                SDL_JoystickDetachVirtual(i);
            }
        }
    }
    // Raw value, SDL's sign: down and right positive.
    void axis(int index, double value) {
        // The Sint16 range is uneven: -1.0 gives -32768 and 1.0 gives 32767. Values must stay
        // within -1 to 1 to fit.
        const auto raw = static_cast<Sint16>(value < 0 ? value * 32768 : value * 32767);
        SDL_JoystickSetVirtualAxis(handle_, index, raw);
        SDL_JoystickUpdate();
    }
    void button(int index, bool down) {
        SDL_JoystickSetVirtualButton(handle_, index, down ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
    }
    void hat(Uint8 value) {
        SDL_JoystickSetVirtualHat(handle_, 0, value);
        SDL_JoystickUpdate();
    }
    SDL_Joystick* handle() const { return handle_; }
    Rumbled rumbled;

private:
    int index_ = -1;
    SDL_JoystickID id_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

} // namespace vexl_test
