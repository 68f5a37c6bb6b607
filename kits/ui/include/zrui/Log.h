#pragma once
// The kit's log: every message goes to the installed SystemInterface::LogMessage.
#include "zrui/Types.h"

namespace zrui {

class Log {
public:
    enum Type { LT_ALWAYS = 0, LT_ERROR, LT_ASSERT, LT_WARNING, LT_INFO, LT_DEBUG };
    // printf-style message.
    static void Message(Type type, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace zrui
