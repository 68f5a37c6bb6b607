/*
 * Converts a Variant to the type asked for, giving zero, false, null or an empty string where no
 * conversion exists, and implements Dictionary's storage. A Dictionary holds its pairs in entries_
 * and each key's position there in index_, so Set and Remove must keep the two in step.
 */
#include "zrui/Dictionary.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zrui {

template <> int Variant::Get<int>() const {
    switch (GetType()) {
    case INT: return std::get<int>(value_);
    case FLOAT: return static_cast<int>(std::trunc(std::get<float>(value_)));
    // Parsing stops at the first character that does not fit: "12px" gives 12, "px" gives 0.
    case STRING: return static_cast<int>(std::strtol(std::get<String>(value_).c_str(), nullptr, 10));
    default: return 0;
    }
}

template <> unsigned int Variant::Get<unsigned int>() const { return static_cast<unsigned int>(Get<int>()); }

template <> bool Variant::Get<bool>() const {
    if (GetType() == VOIDPTR)
        return std::get<void*>(value_) != nullptr;
    if (GetType() == STRING) {
        const String& s = std::get<String>(value_);
        // The word "true" or a leading nonzero number gives true; "0.0", "yes" and "false" give
        // false.
        return s == "true" || std::strtod(s.c_str(), nullptr) != 0.0;
    }
    return Get<float>() != 0.0f;
}

template <> float Variant::Get<float>() const {
    switch (GetType()) {
    case INT: return static_cast<float>(std::get<int>(value_));
    case FLOAT: return std::get<float>(value_);
    case STRING: return static_cast<float>(std::atof(std::get<String>(value_).c_str()));
    default: return 0.0f;
    }
}

template <> double Variant::Get<double>() const { return Get<float>(); }

template <> String Variant::Get<String>() const {
    switch (GetType()) {
    case INT: return std::to_string(std::get<int>(value_));
    case FLOAT: {
        std::ostringstream out;
        out << std::get<float>(value_);
        return out.str();
    }
    case STRING: return std::get<String>(value_);
    default: return String();
    }
}

template <> void* Variant::Get<void*>() const {
    return GetType() == VOIDPTR ? std::get<void*>(value_) : nullptr;
}

void Dictionary::Set(const String& key, const Variant& value) {
    // try_emplace leaves a known key's position alone, so setting it again replaces the value
    // without changing the order.
    const auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added)
        entries_.emplace_back(key, value);
    else
        entries_[it->second].second = value;
}

const Variant* Dictionary::Get(const String& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool Dictionary::Remove(const String& key) {
    const auto it = index_.find(key);
    if (it == index_.end())
        return false;
    const std::size_t removed = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(removed));
    // The entries behind the removed one moved down: removing position 1 of 4 renumbers the old 2
    // and 3 as 1 and 2.
    for (std::size_t i = removed; i < entries_.size(); ++i)
        index_[entries_[i].first] = i;
    return true;
}

} // namespace zrui
