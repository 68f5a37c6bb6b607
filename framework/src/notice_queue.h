#pragma once

#include <string>
#include <vector>

namespace vexl {

// What the one message box of errorNotice shows next. A text that is shown or
// already waiting adds nothing; the texts that came while a box was up are
// shown together in the next one, in the order they came.
class NoticeQueue {
public:
    // Queues the text; false when it is shown or waits already.
    bool add(const std::string& text);
    // True when texts wait for a box.
    bool waiting() const { return !waiting_.empty(); }
    // The waiting texts, one paragraph each, as the text of the box now shown.
    std::string show();
    // The shown box was closed.
    void closed() { shown_.clear(); }

private:
    std::vector<std::string> shown_;
    std::vector<std::string> waiting_;
};

} // namespace vexl
