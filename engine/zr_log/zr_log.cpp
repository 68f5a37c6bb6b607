/*
 * Owns the log backends from init to shutdown and keeps them sorted by level for the flush in
 * update. The list sits behind a pointer that is null outside that span; update, shutdown and
 * backends allow for this, but addBackend needs init to have run. log has an empty body, so calls
 * through it reach no backend.
 */
#include "zr_log/zr_log.h"

#include "zr_log/zr_log_assert_backend.h"
#include "zr_log/zr_log_terminal_backend.h"
#include "zr_persistence/zr_persistence.h"

#include <ctime>
#include <memory>

namespace {

std::unique_ptr<std::vector<zr_Log::Entry>> backendList;
bool logEnabled = false;

// Gives backends something to return by reference while there is no list.
const std::vector<zr_Log::Entry>& emptyList() {
    static const std::vector<zr_Log::Entry> empty;
    return empty;
}

} // namespace

void zr_Log::init() {
    // Created before the settings are read because addBackend dereferences it; with logging
    // disabled it simply stays empty.
    backendList = std::make_unique<std::vector<Entry>>();
    zr_Persistence& settings = *zr_Persistence::instance;
    const std::string group = "zr_log";
    settings.loadGroup(group);
    // The levels in use run from 1 to 7; a level above the signed range would
    // turn negative in the backend list.
    constexpr std::uint32_t lowestLevel = 0;
    constexpr std::uint32_t highestLevel = 7;
    logEnabled = settings.loadValue<bool>(group, "enabled", true);
    if (logEnabled) {
        if (settings.loadValue<bool>(group, "assert_enabled", true)) {
            const auto level = settings.loadValue<std::uint32_t>(group, "assert_level", 1, lowestLevel, highestLevel);
            addBackend({new zr_LogAssertBackend, static_cast<std::int32_t>(level)});
        }
        if (settings.loadValue<bool>(group, "terminal_enabled", true)) {
            const auto level = settings.loadValue<std::uint32_t>(group, "terminal_level", 4, lowestLevel, highestLevel);
            addBackend({new zr_LogTerminalBackend, static_cast<std::int32_t>(level)});
        }
    }
    settings.freeGroup(group);
}

void zr_Log::addBackend(Entry entry) {
    auto it = backendList->begin();
    // The strict comparison stops at an equal level, so a later backend goes in front of it. With
    // the default levels, the terminal backend (4) is inserted before the assert backend (1).
    while (it != backendList->end() && it->level > entry.level) {
        ++it;
    }
    backendList->insert(it, entry);
}

void zr_Log::update() {
    if (!backendList) {
        return;
    }
    for (const Entry& entry : *backendList) {
        entry.backend->flush();
    }
}

void zr_Log::shutdown() {
    if (!backendList) {
        return;
    }
    // Entries hold plain pointers, so resetting the list alone would not delete the backends.
    for (const Entry& entry : *backendList) {
        delete entry.backend;
    }
    backendList.reset();
}

void zr_Log::log(std::int32_t, const char*, const char*, std::int32_t, const char*, ...) {}

std::string zr_Log::timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's struct instead of a shared static one. A four-digit year makes
    // 20 characters plus the terminator, which fits the buffer.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

const std::vector<zr_Log::Entry>& zr_Log::backends() {
    return backendList ? *backendList : emptyList();
}

bool zr_Log::enabled() {
    // False before init, and unchanged by shutdown.
    return logEnabled;
}
