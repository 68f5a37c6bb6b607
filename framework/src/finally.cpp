#include "vexl/finally.h"

namespace vexl {

Finally& Finally::operator=(Finally&& other) noexcept {
    if (this != &other) {
        run();
        function_ = std::exchange(other.function_, nullptr);
    }
    return *this;
}

void Finally::run() noexcept {
    if (function_) {
        auto function = std::exchange(function_, nullptr);
        try {
            function();
        } catch (...) {
            // A release never passes an error on.
        }
    }
}

} // namespace vexl
