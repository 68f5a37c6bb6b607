/*
 * Turns a printf-style call into a finished record, consuming the va_list, which the caller must
 * not read again afterwards.
 */
#include "zr_log/zr_log_record.h"

#include "zr_log/zr_log.h"

#include <cstdio>

zr_LogRecord::zr_LogRecord(std::int32_t level, const char* tag, const char* file, std::int32_t line,
                           const char* format, va_list arguments)
    : level(level), tag(tag) {
    char buffer[1023];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    message = buffer;
    // Like tag, file must not be null.
    location = " @" + std::string(file) + " (" + std::to_string(line) + ")";
    timestamp = zr_Log::timestamp();
}
