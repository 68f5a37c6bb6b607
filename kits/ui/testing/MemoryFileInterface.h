#pragma once
// A FileInterface over files held in memory, for tests.
#include "zrui/Interfaces.h"

#include <functional>
#include <map>
#include <vector>

namespace zrui::testing {

class MemoryFileInterface : public FileInterface {
public:
    // Adds (or replaces) a file.
    void Add(const String& path, const String& content) { files_[path] = content; }
    void Remove(const String& path) { files_.erase(path); }
    // Files open now.
    int GetOpenCount() const { return static_cast<int>(open_.size()); }
    // How often path was opened successfully.
    int TimesOpened(const String& path) const {
        auto found = opened_.find(path);
        return found == opened_.end() ? 0 : found->second;
    }

    FileHandle Open(const String& path) override;
    void Close(FileHandle file) override;
    std::size_t Read(void* buffer, std::size_t size, FileHandle file) override;
    bool Seek(FileHandle file, long offset, int origin) override;
    std::size_t Tell(FileHandle file) override;

private:
    struct OpenFile {
        String content;
        std::size_t position = 0;
    };
    std::map<String, String> files_;
    std::map<FileHandle, OpenFile> open_;
    std::map<String, int> opened_;
    FileHandle next_ = 1;
};

// A SystemInterface with a clock the test sets and a record of log lines.
class TestSystemInterface : public SystemInterface {
public:
    float GetElapsedTime() override { return time; }
    bool LogMessage(Log::Type type, const String& message) override;
    bool Quitting() override { return quitting && quitting(); }
    // Whether some logged line of at most the given severity contains text.
    bool Logged(const String& text, Log::Type worst = Log::LT_DEBUG) const;

    float time = 0.0f;
    std::function<bool()> quitting; // none: never
    std::vector<std::pair<Log::Type, String>> messages;
};

} // namespace zrui::testing
