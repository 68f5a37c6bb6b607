/*
 * Runs the framework's input step and answers key and touch queries by comparing two public
 * tables, the current state and the previous one. Nothing here copies current to previous, so
 * whoever writes the tables must advance both for presses and releases to last one step.
 * Controller changes arrive through a callback that reads the whole list again. Pause messages
 * only set a flag; neither update nor the queries consult it.
 */
#include "zr_input/src/zr_input.h"

#include "zr_log/zr_assert.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <vexl/controller.h>
#include <vexl/input.h>
#include <vexl/window.h>

#include <algorithm>

zr_Input::zr_Input() {
    // The callback captures this, so it must be taken back before the object dies. It is
    // registered ahead of the first input step, so that a change reported during that step can
    // already reach refreshControllers.
    vexl::onControllerChanged([this] { refreshControllers(); });
    vexl::updateInput();
    listenGlobal(ZR_MESSAGE_PAUSE, this);
    listenGlobal(ZR_MESSAGE_RESUME, this);
}

zr_Input::~zr_Input() {
    unlistenGlobal(ZR_MESSAGE_PAUSE, this);
    unlistenGlobal(ZR_MESSAGE_RESUME, this);
    // The framework would otherwise call back into a deleted module.
    if (vexl::windowPointer) {
        vexl::onControllerChanged({});
    }
    controllers.clear();
}

void zr_Input::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_PAUSE) {
        paused = true;
    } else if (message.id == ZR_MESSAGE_RESUME) {
        paused = false;
    }
}

void zr_Input::update() {
    vexl::updateInput();
}

void zr_Input::loadKeymap(const std::string&) {}

bool zr_Input::validSlot(int key, int playerNum) {
    ZR_ASSERT("ZR_INPUT", playerNum < MAX_PLAYERS, "Player '%d' not supported. Max players is '%d'", playerNum,
              MAX_PLAYERS);
    ZR_ASSERT("ZR_INPUT", playerNum >= 0, "Player '%d' not supported. Max players is '%d'", playerNum, MAX_PLAYERS);
    ZR_ASSERT("ZR_INPUT", key >= zr_KeyFirst && key < zr_KeysLast, "Key '%d' not supported", key);
    // The assertions above only print, so this result is what keeps a bad index away from the
    // tables.
    return playerNum >= 0 && playerNum < MAX_PLAYERS && key >= zr_KeyFirst && key < zr_KeysLast;
}

double zr_Input::getDown(int key, int playerNum) {
    if (!validSlot(key, playerNum)) {
        return 0.0;
    }
    return std::clamp(current[playerNum][key], -1.0, 1.0);
}

double zr_Input::getPressed(int key, int playerNum) {
    if (!validSlot(key, playerNum)) {
        return 0.0;
    }
    const double now = current[playerNum][key];
    // Going from 0 to 0.9 returns 0.9, while 0.4 to 0.9 returns 0 because the key was already
    // down. Unlike in getDown, the value is not clamped.
    return now != 0.0 && previous[playerNum][key] == 0.0 ? now : 0.0;
}

double zr_Input::getReleased(int key, int playerNum) {
    if (!validSlot(key, playerNum)) {
        return 0.0;
    }
    // The answer is the strength held before the release: previous 0.7 and current 0 give 0.7.
    return current[playerNum][key] == 0.0 ? previous[playerNum][key] : 0.0;
}

zr_Touch zr_Input::getTouch(int i) {
    ZR_ASSERT("ZR_INPUT", i < MAX_TOUCHES, "Try to get Touch larger than MAX_TOUCHES");
    // A negative index passes the assertion silently and is caught here.
    if (i < 0 || i >= MAX_TOUCHES) {
        return {};
    }
    const TouchRecord& now = touches[i];
    const TouchRecord& before = previousTouches[i];
    zr_Touch touch;
    touch.x = static_cast<float>(now.x);
    touch.y = static_cast<float>(now.y);
    touch.identifier = now.identifier;
    touch.down = now.down;
    touch.pressed = now.down && !before.down;
    touch.released = !now.down && before.down;
    // A new touch gives 1 | 2 = 3, a held one 2, a lifted one 4 and an idle slot 0.
    touch.state = (touch.pressed ? PRESSED : 0u) | (touch.down ? DOWN : 0u) | (touch.released ? RELEASED : 0u);
    return touch;
}

void zr_Input::refreshControllers() {
    controllers = vexl::getConnectedControllers();
    inputMode = controllers.empty() ? 2 : 0;
}

std::vector<std::shared_ptr<vexl::Controller>> zr_Input::getControllers() const {
    return controllers;
}
