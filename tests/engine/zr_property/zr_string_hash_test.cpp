#include "zr_property/zr_string_hash.h"

#include <gtest/gtest.h>

namespace {

// Reference FNV-1a over the bytes and the NUL, bytes sign-extended.
std::uint32_t reference(const std::string& name) {
    std::uint32_t h = 0x811c9dc5u;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const auto byte = static_cast<std::int32_t>(static_cast<signed char>(name.c_str()[i]));
        h = (h ^ static_cast<std::uint32_t>(byte)) * 16777619u;
    }
    return h;
}

TEST(zr_StringHash, KnownNames) {
    EXPECT_EQ(zr_StringHash("position").GetHash(), 0xefd7d9beu);
    EXPECT_EQ(zr_StringHash("default").GetHash(), 0xa4719e7au);
    // The empty name hashes its NUL byte only.
    EXPECT_EQ(zr_StringHash("").GetHash(), 0x811c9dc5u * 16777619u);
}

TEST(zr_StringHash, HighBytesAreSignExtended) {
    const std::string name = "f\xfc" "r";
    const std::uint32_t h = zr_StringHash(name).GetHash();
    EXPECT_EQ(h, reference(name));
    // Without sign extension the 0xfc byte would xor only the low 8 bits.
    std::uint32_t unsignedHash = 0x811c9dc5u;
    for (const unsigned char c : std::string(name.c_str(), name.size() + 1)) {
        unsignedHash = (unsignedHash ^ c) * 16777619u;
    }
    EXPECT_NE(h, unsignedHash);
    EXPECT_EQ(zr_StringHash("\x80").GetHash(), reference("\x80"));
}

TEST(zr_StringHash, LiteralHashAtCompileTimeEqualsRunTimeHash) {
    constexpr zr_StringHash literal("zr_particle.name");
    static_assert(literal.GetHash() == zr_StringHash::compute("zr_particle.name"));
    EXPECT_EQ(literal, zr_StringHash(std::string("zr_particle.name")));
    EXPECT_EQ(zr_StringHash(std::uint32_t{0xefd7d9beu}), zr_StringHash("position"));
}

} // namespace
