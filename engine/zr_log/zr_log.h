#pragma once

#include <cstdint>
#include <string>
#include <vector>

class zr_LogInterfaceBackend;

// The engine's leveled log. Levels: 2 survivable errors, 3 missing data,
// 4 failed loads, 5 repeated set-up, 6 progress, 7 traces.
class zr_Log {
public:
    struct Entry {
        zr_LogInterfaceBackend* backend; // owned
        std::int32_t level;
    };

    // Builds the backends from settings group "zr_log"; needs zr_Persistence.
    static void init();
    // Takes ownership; keeps the list ordered by level, highest first, a later
    // backend before earlier ones of the same level.
    static void addBackend(Entry entry);
    // Runs every backend's flush hook in list order.
    static void update();
    // Deletes every backend; only after init.
    static void shutdown();

    // The leveled log entry. This build formats and prints nothing.
    static void log(std::int32_t level, const char* tag, const char* file, std::int32_t line,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));

    // Current UTC time as "%Y-%m-%dT%H:%M:%SZ".
    static std::string timestamp();

    // The backends in order (empty before init and after shutdown).
    static const std::vector<Entry>& backends();
    // The "enabled" setting as init read it.
    static bool enabled();
};

#define ZR_LOG(level, tag, ...) zr_Log::log(level, tag, __FILE__, __LINE__, __VA_ARGS__)
