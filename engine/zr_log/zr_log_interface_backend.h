#pragma once

struct zr_LogRecord;

// An output of the log module.
class zr_LogInterfaceBackend {
public:
    virtual ~zr_LogInterfaceBackend() = default;
    // Outputs one record.
    virtual void write(const zr_LogRecord& record) = 0;
    // Runs at the start and the end of every engine step.
    virtual void flush() {}
};
