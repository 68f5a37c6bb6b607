#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

// The file readers driven by fuzz inputs: each target hands the bytes to one reader as a
// player's file would reach it. The libFuzzer executables and the unit tests share them.
namespace zr_fuzz {

struct Target {
    const char* name;
    // Whether the reader took the input: false when it refused it, or, for a reader that
    // falls back to its defaults without a word, when nothing of the input reached it.
    bool (*run)(std::string_view input);
};

const std::vector<Target>& targets();
const Target* findTarget(std::string_view name);

// The input cut at each line "=====" into `count` parts (missing parts are empty, the
// last part keeps any further separators): targets that read several files take one each.
std::vector<std::string_view> parts(std::string_view input, std::size_t count);

// A scratch folder of the process's own, made on the first call.
const std::filesystem::path& scratch();
// Writes the bytes below the folder, creating its parent folders.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace zr_fuzz
