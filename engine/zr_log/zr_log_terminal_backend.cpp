/*
 * Prints the record's texts as string arguments, so a percent sign in a message comes out
 * unchanged.
 */
#include "zr_log/zr_log_terminal_backend.h"

#include "zr_log/zr_log_record.h"

#include <cstdio>

void zr_LogTerminalBackend::write(const zr_LogRecord& record) {
    std::printf("%s%s %s%s\n", record.timestamp.c_str(), record.tag.c_str(), record.message.c_str(),
                record.location.c_str());
}
