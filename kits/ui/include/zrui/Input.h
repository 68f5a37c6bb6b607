#pragma once
// Key identifiers and modifier bits of ProcessKeyDown. Only the keys the UI acts on are named.

namespace zrui::Input {

enum KeyIdentifier {
    KI_UNKNOWN = 0,
    KI_TAB = 70,    // moves the focus forward, backward with KM_SHIFT
    KI_RETURN = 72, // clicks the focused element
};

enum KeyModifier {
    KM_CTRL = 1 << 0,
    KM_SHIFT = 1 << 1,
    KM_ALT = 1 << 2,
    KM_META = 1 << 3,
    KM_CAPSLOCK = 1 << 4,
    KM_NUMLOCK = 1 << 5,
    KM_SCROLLLOCK = 1 << 6,
};

} // namespace zrui::Input
