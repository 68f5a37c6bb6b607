#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// One log line as a backend receives it.
struct zr_LogRecord {
    // Formats the message (at most 1022 characters kept) and stamps the record
    // with the current UTC time. The tag must not be null.
    zr_LogRecord(std::int32_t level, const char* tag, const char* file, std::int32_t line,
                 const char* format, va_list arguments);

    std::int32_t level;
    std::string tag;
    // " @" + source file + " (" + line + ")".
    std::string location;
    // zr_Log::timestamp at construction.
    std::string timestamp;
    std::string message;
};
