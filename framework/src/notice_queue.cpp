/*
 * Error texts go from waiting to shown to dropped, and a text in either list blocks its duplicate.
 */
#include "notice_queue.h"

#include <algorithm>

namespace vexl {

bool NoticeQueue::add(const std::string& text) {
    if (std::ranges::find(shown_, text) != shown_.end() || std::ranges::find(waiting_, text) != waiting_.end()) {
        return false;
    }
    waiting_.push_back(text);
    return true;
}

std::string NoticeQueue::show() {
    std::string text;
    for (const std::string& paragraph : waiting_) {
        text += (text.empty() ? "" : "\n\n") + paragraph;
    }
    shown_ = std::move(waiting_);
    // A moved-from vector has no guaranteed content.
    waiting_.clear();
    return text;
}

} // namespace vexl
