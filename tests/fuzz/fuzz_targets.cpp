/*
 * Maps target names to reader functions and gives those functions shared helpers for cutting an
 * input and putting it on disk. A caller finds a target by name and calls its pointer with the raw
 * bytes. The scratch folder lasts as long as the process, so what one input wrote is still there
 * for the next unless a target overwrites or removes it.
 */
#include "fuzz_targets.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zr_fuzz {

// A new reader needs a declaration here and a row in targets().
bool runPng(std::string_view input);
bool runJpeg(std::string_view input);
bool runBmp(std::string_view input);
bool runWebp(std::string_view input);
bool runUiTga(std::string_view input);
bool runSkeletonJson(std::string_view input);
bool runUiDocument(std::string_view input);
bool runEffects(std::string_view input);
bool runResourceList(std::string_view input);
bool runSave(std::string_view input);
bool runSettings(std::string_view input);
bool runPackList(std::string_view input);
bool runUserFile(std::string_view input);
bool runKind(std::string_view input);
bool runMap(std::string_view input);
bool runConfig(std::string_view input);
bool runEggs(std::string_view input);
bool runSound(std::string_view input);
bool runUiFiles(std::string_view input);
bool runUiFragment(std::string_view input);
bool runSkeletonAttachments(std::string_view input);
bool runTrophies(std::string_view input);
bool runVideoClip(std::string_view input);
bool runUiFont(std::string_view input);
bool runSkeletonAnimation(std::string_view input);
bool runVideoPlayer(std::string_view input);

const std::vector<Target>& targets()
{
    static const std::vector<Target> all{
        {"png", runPng},
        {"jpeg", runJpeg},
        {"bmp", runBmp},
        {"webp", runWebp},
        {"ui_tga", runUiTga},
        {"skeleton_json", runSkeletonJson},
        {"ui_document", runUiDocument},
        {"effects", runEffects},
        {"resource_list", runResourceList},
        {"save", runSave},
        {"settings", runSettings},
        {"pack_list", runPackList},
        {"user_file", runUserFile},
        {"kind", runKind},
        {"map", runMap},
        {"config", runConfig},
        {"eggs", runEggs},
        {"sound", runSound},
        {"ui_files", runUiFiles},
        {"ui_fragment", runUiFragment},
        {"skeleton_attachments", runSkeletonAttachments},
        {"trophies", runTrophies},
        {"video_clip", runVideoClip},
        {"ui_font", runUiFont},
        {"skeleton_animation", runSkeletonAnimation},
        {"video_player", runVideoPlayer},
    };
    return all;
}

const Target* findTarget(std::string_view name)
{
    for (const Target& target : targets()) {
        // Compares the characters, not the pointers, and is case-sensitive.
        if (name == target.name) {
            return &target;
        }
    }
    return nullptr;
}

std::vector<std::string_view> parts(std::string_view input, std::size_t count)
{
    // Both newlines belong to the separator, so an input starting directly with "=====" is not cut
    // there.
    constexpr std::string_view separator = "\n=====\n";
    std::vector<std::string_view> cut;
    // Stops one part short, leaving the rest whole: with count 2, "a\n=====\nb\n=====\nc" gives
    // "a" and "b\n=====\nc".
    while (cut.size() + 1 < count) {
        const std::size_t at = input.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        cut.push_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    cut.push_back(input);
    // Pads with empty views, so callers may index up to count - 1 without checking. The views
    // point into the caller's input and must not outlive it.
    cut.resize(count);
    return cut;
}

const std::filesystem::path& scratch()
{
    // Never destroyed, so the removal at exit can still name it.
    static const std::filesystem::path* folder = [] {
        // mkdtemp overwrites the X's in place, so this must be a writable string; afterwards it
        // holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zr_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("no scratch folder");
        }
        const auto* made = new std::filesystem::path(pattern);
        // Registered once, with the folder's creation. The working folder is moved out first,
        // because targets change into scratch folders; error codes are used because an exception
        // leaving an exit handler would terminate the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
            std::filesystem::remove_all(scratch(), ignored);
        });
        return made;
    }();
    return *folder;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // Truncating keeps the tail of a longer earlier input out of this one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zr_fuzz
