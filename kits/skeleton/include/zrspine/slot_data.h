#pragma once

#include "zrspine/color.h"

#include <optional>
#include <string>

namespace zrspine {

struct BoneData;

enum class BlendMode { Normal, Additive, Multiply, Screen };

// Set-up state of one slot, as read from the skeleton file.
struct SlotData {
    int index = 0;
    std::string name;
    const BoneData* boneData = nullptr;
    Color color;
    // Dark colour of two-colour tinting (alpha unused); absent for ordinary slots.
    std::optional<Color> darkColor;
    // Attachment shown in the set-up pose; empty means none.
    std::string attachmentName;
    BlendMode blendMode = BlendMode::Normal;
};

} // namespace zrspine
