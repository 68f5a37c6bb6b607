#include "fuzz_targets.h"

#include "MemoryFileInterface.h"
#include "RecordingRenderInterface.h"
#include "zrui/Zrui.h"

#include <string>

namespace zr_fuzz {

// The document (first part) and the style sheet it links as "menu.rcss" (second part) are
// loaded, shown, laid out and drawn; an error logged on either counts as refused.
bool runUiDocument(std::string_view input)
{
    static zrui::testing::TestSystemInterface system;
    static zrui::testing::MemoryFileInterface files;
    static zrui::testing::RecordingRenderInterface render;
    static const bool started = [] {
        zrui::SetSystemInterface(&system);
        zrui::SetFileInterface(&files);
        zrui::SetRenderInterface(&render);
        return zrui::Initialise();
    }();
    if (!started) {
        return false;
    }
    const auto [document, sheet] = [&] {
        const auto cut = parts(input, 2);
        return std::pair{std::string(cut[0]), std::string(cut[1])};
    }();
    files.Add("ui/fuzz.rml", document);
    files.Add("ui/menu.rcss", sheet);
    zrui::Context* context = zrui::CreateContext("fuzz", {1280, 720});
    zrui::ElementDocument* loaded = context->LoadDocument("ui/fuzz.rml");
    const bool read = loaded != nullptr;
    if (loaded) {
        loaded->Show();
        context->Update();
        context->Render();
        loaded->RemoveReference();
    }
    context->RemoveReference();
    zrui::Factory::ClearStyleSheetCache();
    const bool failed = system.Logged("", zrui::Log::LT_ERROR);
    system.messages.clear();
    render.Clear();
    return read && !failed;
}

} // namespace zr_fuzz
