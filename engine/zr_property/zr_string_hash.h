#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The 32-bit key standing for a name: FNV-1a over the name's bytes and its
// terminating NUL, each byte sign-extended before the xor. Literal names hash
// at compile time to the same value as at run time.
class zr_StringHash {
public:
    constexpr zr_StringHash() = default;
    constexpr zr_StringHash(const char* name) : hash(compute(std::string_view(name))) {}
    zr_StringHash(const std::string& name) : hash(compute(name)) {}
    // A key that is already a hash (read from a file, for instance).
    constexpr zr_StringHash(std::uint32_t value) : hash(value) {}

    constexpr std::uint32_t GetHash() const { return hash; }

    static constexpr std::uint32_t compute(std::string_view name) {
        std::uint32_t h = 0x811c9dc5u;
        for (const char c : name) {
            h = (h ^ signExtended(c)) * 16777619u;
        }
        return (h ^ 0u) * 16777619u; // the terminating NUL
    }

    friend constexpr bool operator==(zr_StringHash a, zr_StringHash b) { return a.hash == b.hash; }
    friend constexpr bool operator<(zr_StringHash a, zr_StringHash b) { return a.hash < b.hash; }

private:
    static constexpr std::uint32_t signExtended(char c) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }

    std::uint32_t hash = 0;
};
