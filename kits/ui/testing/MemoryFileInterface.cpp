/*
 * Serves file reads from strings in memory and records log lines for tests to search. Open puts a
 * file's content under a fresh handle, and Read, Seek and Tell work on that handle's position
 * until Close drops it.
 */
#include "MemoryFileInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zrui::testing {

FileHandle MemoryFileInterface::Open(const String& path) {
    auto found = files_.find(path);
    if (found == files_.end())
        return 0;
    const FileHandle handle = next_++;
    ++opened_[path];
    // The content is copied, so an open handle keeps reading the old text when the test replaces
    // or removes the file.
    open_[handle] = {found->second, 0};
    return handle;
}

void MemoryFileInterface::Close(FileHandle file) { open_.erase(file); }

std::size_t MemoryFileInterface::Read(void* buffer, std::size_t size, FileHandle file) {
    auto found = open_.find(file);
    if (found == open_.end())
        return 0;
    OpenFile& f = found->second;
    // Seek may leave the position past the end; the inner min then makes the remainder 0 instead
    // of letting the unsigned subtraction wrap. With 10 bytes and position 8, a read of 5 gives 2.
    const std::size_t count = std::min(size, f.content.size() - std::min(f.position, f.content.size()));
    std::memcpy(buffer, f.content.data() + f.position, count);
    f.position += count;
    return count;
}

bool MemoryFileInterface::Seek(FileHandle file, long offset, int origin) {
    auto found = open_.find(file);
    if (found == open_.end())
        return false;
    OpenFile& f = found->second;
    // SEEK_SET, like any origin not tested below, counts from 0.
    long base = 0;
    if (origin == SEEK_END)
        base = static_cast<long>(f.content.size());
    else if (origin == SEEK_CUR)
        base = static_cast<long>(f.position);
    const long target = base + offset;
    if (target < 0)
        return false;
    f.position = static_cast<std::size_t>(target);
    return true;
}

std::size_t MemoryFileInterface::Tell(FileHandle file) {
    auto found = open_.find(file);
    return found == open_.end() ? 0 : found->second.position;
}

bool TestSystemInterface::LogMessage(Log::Type type, const String& message) {
    messages.emplace_back(type, message);
    return true;
}

bool TestSystemInterface::Logged(const String& text, Log::Type worst) const {
    return std::any_of(messages.begin(), messages.end(), [&](const auto& m) {
        return m.first <= worst && m.second.find(text) != String::npos;
    });
}

} // namespace zrui::testing
