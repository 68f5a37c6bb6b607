/*
 * Replays stored inputs through the fuzz readers as ordinary googletest cases, one per file. The
 * folder is walked while the suite's parameters are generated, and each file becomes a target name
 * with a path. The test body looks that target up and hands it the file's raw bytes. The returned
 * value is ignored, since refusing an input is as good an answer as taking it.
 */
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

struct KeptInput {
    std::string target;
    std::filesystem::path file;
};

void PrintTo(const KeptInput& input, std::ostream* out) { *out << input.file; }

// Every file below regressions/<target>/: the inputs a fuzzer once failed on.
std::vector<KeptInput> keptInputs()
{
    std::vector<KeptInput> inputs;
    // Iterating over a folder that does not exist would throw; an empty list just yields no cases.
    if (!std::filesystem::is_directory(ZR_FUZZ_REGRESSION_DIR)) {
        return inputs;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZR_FUZZ_REGRESSION_DIR)) {
        if (entry.is_regular_file()) {
            // The immediate parent folder names the target, so png/a.bin runs "png".
            inputs.push_back({entry.path().parent_path().filename().string(), entry.path()});
        }
    }
    // Directory order is unspecified; sorting keeps the order of the cases stable.
    std::sort(inputs.begin(), inputs.end(), [](const KeptInput& a, const KeptInput& b) { return a.file < b.file; });
    return inputs;
}

class KeptFuzzInputs : public testing::TestWithParam<KeptInput> {};

// The reader answers each input without a crash or a sanitizer report (which end the test).
TEST_P(KeptFuzzInputs, AreReadWithoutAFault)
{
    const zr_fuzz::Target* target = zr_fuzz::findTarget(GetParam().target);
    ASSERT_NE(target, nullptr) << "no fuzz target named after the folder of " << GetParam().file;
    std::ifstream in(GetParam().file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    testing::internal::CaptureStderr(); // the readers' complaints about their input
    target->run(bytes.str());
    testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Files, KeptFuzzInputs, testing::ValuesIn(keptInputs()),
                         [](const testing::TestParamInfo<KeptInput>& info) {
                             // googletest wants unique names of letters, digits and underscores:
                             // "png" with "a-1.bin" becomes png_a_1_bin.
                             std::string name = info.param.target + "_" + info.param.file.filename().string();
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                                 '_');
                             return name;
                         });

} // namespace
