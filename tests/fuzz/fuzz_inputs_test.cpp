#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Runs the input's target on it; false when the target refuses it.
bool runTarget(const FuzzInput& input)
{
    const zr_fuzz::Target* target = zr_fuzz::findTarget(input.target);
    EXPECT_NE(target, nullptr) << "no fuzz target named after the folder of " << input.file;
    if (!target) {
        return false;
    }
    std::ifstream in(input.file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    testing::internal::CaptureStderr(); // the readers' complaints about their input
    const bool accepted = target->run(bytes.str());
    testing::internal::GetCapturedStderr();
    return accepted;
}

// The inputs a fuzzer once failed on: the reader answers each without a crash or a
// sanitizer report (which end the test).
class KeptFuzzInputs : public testing::TestWithParam<FuzzInput> {};

TEST_P(KeptFuzzInputs, AreReadWithoutAFault)
{
    runTarget(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, KeptFuzzInputs, testing::ValuesIn(inputsBelow(ZR_FUZZ_REGRESSION_DIR)), testName);

// The seeds the fuzzers start from: a seed its reader refuses gives the fuzzer nothing past
// the reader's first check to work on.
class FuzzSeeds : public testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzSeeds, AreAcceptedByTheirReader)
{
    EXPECT_TRUE(runTarget(GetParam())) << GetParam().file << " is refused by its target";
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
