#pragma once

#include "zr_log/zr_log_interface_backend.h"

// Backend kept for assertion-level records; it writes nothing.
class zr_LogAssertBackend : public zr_LogInterfaceBackend {
public:
    void write(const zr_LogRecord& record) override;
};
