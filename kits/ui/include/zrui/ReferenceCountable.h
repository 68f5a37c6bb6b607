#pragma once
// Intrusive reference count. Objects start with one reference, owned by whoever made them.

namespace zrui {

class ReferenceCountable {
public:
    explicit ReferenceCountable(int initial_count = 1) : count_(initial_count) {}
    virtual ~ReferenceCountable() = default;
    ReferenceCountable(const ReferenceCountable&) = delete;
    ReferenceCountable& operator=(const ReferenceCountable&) = delete;

    int GetReferenceCount() const { return count_; }
    void AddReference() { ++count_; }
    // Drops one reference; at zero the object is released (OnReferenceDeactivate).
    void RemoveReference() {
        if (--count_ == 0)
            OnReferenceDeactivate();
    }

protected:
    // Called when the last reference goes; the default deletes the object.
    virtual void OnReferenceDeactivate() { delete this; }

private:
    int count_;
};

} // namespace zrui
