#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FuzzInput {
    std::string target;
    std::filesystem::path file;
};

void PrintTo(const FuzzInput& input, std::ostream* out) { *out << input.file; }

// Every file below <folder>/<target>/.
std::vector<FuzzInput> inputsBelow(const std::filesystem::path& folder)
{
    std::vector<FuzzInput> inputs;
    if (!std::filesystem::is_directory(folder)) {
        return inputs;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            inputs.push_back({entry.path().parent_path().filename().string(), entry.path()});
        }
    }
    std::sort(inputs.begin(), inputs.end(), [](const FuzzInput& a, const FuzzInput& b) { return a.file < b.file; });
    return inputs;
}

std::string testName(const testing::TestParamInfo<FuzzInput>& info)
{
    std::string name = info.param.target + "_" + info.param.file.filename().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Runs the input's target in a process of its own, as a fuzzer runs it: each target sets up
// engine modules and folders of its own, which one process cannot hold side by side. The
// process ends with 0 when the target took the input, or with 1 when it refused an input it
// had to take; a crash, a sanitizer report or a leak at exit end it otherwise.
void expectRun(const FuzzInput& input, bool mustTake)
{
    const zr_fuzz::Target* target = zr_fuzz::findTarget(input.target);
    ASSERT_NE(target, nullptr) << "no fuzz target named after the folder of " << input.file;
    std::ifstream in(input.file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EXIT(std::exit(target->run(bytes.str()) || !mustTake ? 0 : 1), testing::ExitedWithCode(0), "")
        << (mustTake ? "the target refuses the seed, or fails on it" : "the target fails on the input");
}

// The inputs a fuzzer once failed on: the reader answers each without a fault.
class KeptFuzzInputs : public testing::TestWithParam<FuzzInput> {};

TEST_P(KeptFuzzInputs, AreReadWithoutAFault)
{
    expectRun(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptFuzzInputs, testing::ValuesIn(inputsBelow(ZR_FUZZ_REGRESSION_DIR)), testName);

// The seeds the fuzzers start from: a seed its reader refuses gives the fuzzer nothing past
// the reader's first check to work on.
class FuzzSeeds : public testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzSeeds, AreAcceptedByTheirReader)
{
    expectRun(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Files, FuzzSeeds, testing::ValuesIn(inputsBelow(ZR_FUZZ_CORPUS_DIR)), testName);

// scripts/fuzz.sh fuzzes the targets that have a seed folder.
TEST(FuzzTargets, EachHasSeeds)
{
    for (const zr_fuzz::Target& target : zr_fuzz::targets()) {
        const std::filesystem::path folder = std::filesystem::path(ZR_FUZZ_CORPUS_DIR) / target.name;
        EXPECT_TRUE(std::filesystem::is_directory(folder) && !std::filesystem::is_empty(folder))
            << "no seeds in " << folder;
    }
}

} // namespace
