/*
 * Builds a message by appending arguments in call order; a repeated key is kept, but findArgument
 * stops at the first match.
 */
#include "zr_message/src/zr_message.h"

zr_Message::zr_Message(std::int32_t id, bool propagate) : id(id), propagate(propagate) {
    arguments.reserve(5);
}

// On a named message the append changes that message too, and the caller gets a separate copy of
// it.
zr_Message zr_Message::addArgument(zr_StringHash key, const zr_PropertyValue& value) & {
    arguments.push_back({key.GetHash(), value});
    return *this;
}

zr_Message zr_Message::addArgument(zr_StringHash key, const zr_PropertyValue& value) && {
    arguments.push_back({key.GetHash(), value});
    // The temporary is about to end, so its argument vector is moved out instead of copied.
    return std::move(*this);
}

const zr_MessageArgument* zr_Message::findArgument(zr_StringHash key) const {
    for (const zr_MessageArgument& argument : arguments) {
        if (argument.key == key.GetHash()) {
            return &argument;
        }
    }
    return nullptr;
}
