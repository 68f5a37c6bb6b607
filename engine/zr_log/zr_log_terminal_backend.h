#pragma once

#include "zr_log/zr_log_interface_backend.h"

// Prints each record as one line on standard output:
// timestamp, tag, a blank, message, location.
class zr_LogTerminalBackend : public zr_LogInterfaceBackend {
public:
    void write(const zr_LogRecord& record) override;
};
