#pragma once

#include "zr_property/zr_property_value.h"
#include "zr_property/zr_string_hash.h"

#include <cstdint>
#include <vector>

// One named argument of a message; the value may be unset.
struct zr_MessageArgument {
    std::uint32_t key; // zr_StringHash of the name
    zr_PropertyValue value;
};

// A message value, built on the sender's stack:
//   zr_Message(ZR_MESSAGE_SET_BODY_ACTIVE, false).addArgument("data", zr_PropertyValue(true))
class zr_Message {
public:
    zr_Message(std::int32_t id, bool propagate);

    // Appends {key, copy of value} and returns the whole message.
    zr_Message addArgument(zr_StringHash key, const zr_PropertyValue& value) &;
    zr_Message addArgument(zr_StringHash key, const zr_PropertyValue& value) &&;

    // The first argument with the key, or null when there is none.
    const zr_MessageArgument* findArgument(zr_StringHash key) const;

    std::int32_t id;
    // Sent to an object without listeners for the id, go on to its children.
    bool propagate;
    std::vector<zr_MessageArgument> arguments;
};
