// A glyph worker may be cancelled anywhere within a FreeType call, so it must never be in the
// dynamic linker then, binding a symbol at its first call: the executables that load glyphs
// are linked with -z now.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// "now" if the 64-bit ELF file at `path` asks the dynamic linker to bind every symbol at
// start-up, "lazy" if not, else why its dynamic segment could not be read.
std::string Binding(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) {
        return "no ELF header";
    }
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(Elf64_Phdr)) {
        return "not a 64-bit ELF file";
    }
    for (Elf64_Half i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) {
            return "program headers cut short";
        }
        if (segment.p_type != PT_DYNAMIC) {
            continue;
        }
        std::vector<Elf64_Dyn> entries(segment.p_filesz / sizeof(Elf64_Dyn));
        file.seekg(static_cast<std::streamoff>(segment.p_offset));
        if (!file.read(reinterpret_cast<char*>(entries.data()),
                       static_cast<std::streamsize>(entries.size() * sizeof(Elf64_Dyn)))) {
            return "dynamic segment cut short";
        }
        for (const Elf64_Dyn& entry : entries) {
            if (entry.d_tag == DT_NULL) {
                break;
            }
            // The three ways the dynamic linker takes it (DT_BIND_NOW: older linkers' way).
            if (entry.d_tag == DT_BIND_NOW || (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW)) ||
                (entry.d_tag == DT_FLAGS_1 && (entry.d_un.d_val & DF_1_NOW))) {
                return "now";
            }
        }
        return "lazy";
    }
    return "no dynamic segment";
}

TEST(BindNow, ExecutablesThatLoadGlyphsBindEverySymbolAtStartUp) {
    struct Row {
        const char* executable;
        const char* binding;
    };
    const Row rows[] = {
        {ZR_GAME_EXECUTABLE, "now"},
        {ZR_UI_KIT_TESTS, "now"},
        {ZR_ENGINE_UI_TESTS, "now"},
        // Linked with -z lazy after the -z now every link gets: the reading tells them apart.
        {ZR_LAZY_EXECUTABLE, "lazy"},
    };
    for (const auto& [executable, binding] : rows) {
        SCOPED_TRACE(executable);
        EXPECT_EQ(Binding(executable), binding);
    }
}

} // namespace
