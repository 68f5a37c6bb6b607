#pragma once
// An ordered map from text keys to Variants: event parameters and element attributes. Keys are
// indexed, so an element with many attributes is built in linear time.
#include "zrui/Variant.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zrui {

class Dictionary {
public:
    using Entry = std::pair<String, Variant>;

    // Sets key to value, replacing an earlier value of the same key in place.
    void Set(const String& key, const Variant& value);
    // The value of key, or null.
    const Variant* Get(const String& key) const;
    // The value of key converted to T, or default_value when key is absent.
    template <typename T> T Get(const String& key, const T& default_value) const {
        const Variant* v = Get(key);
        return v ? v->Get<T>() : default_value;
    }
    bool Remove(const String& key);
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    int Size() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_; // in the order first set
    std::unordered_map<String, std::size_t> index_; // key -> its place in entries_
};

// Attributes of an element as read from RML (every value a text unless set otherwise).
using XMLAttributes = Dictionary;

} // namespace zrui
