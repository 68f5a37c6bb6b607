#pragma once
// Start-up and shut-down of the kit, its interfaces, contexts, factory and fonts.
#include "zrui/Context.h"
#include "zrui/ElementInstancer.h"
#include "zrui/Interfaces.h"

namespace zrui {

// Install the interfaces before Initialise; they must outlive Shutdown, which lets go of
// them (install them again before the next Initialise). The kit owns none.
void SetSystemInterface(SystemInterface* system_interface);
SystemInterface* GetSystemInterface();
void SetRenderInterface(RenderInterface* render_interface);
RenderInterface* GetRenderInterface();
void SetFileInterface(FileInterface* file_interface);
FileInterface* GetFileInterface();

// Starts the kit (registers its properties and instancers). false when the system or file
// interface is missing.
bool Initialise();
// Releases every context still alive, the instancers, style sheets, fonts and textures,
// and forgets the interfaces.
void Shutdown();

// A new context; the caller holds the one reference. render_interface null: the installed one.
// null when a context of that name exists.
Context* CreateContext(const String& name, const Vector2i& dimensions, RenderInterface* render_interface = nullptr);
Context* GetContext(const String& name);

class Factory {
public:
    // Registers instancer for a tag (replacing an earlier one); the factory takes a reference.
    static ElementInstancer* RegisterElementInstancer(const String& name, ElementInstancer* instancer);
    // A new element with one reference for the caller, made by the instancer registered under
    // instancer (the generic one when none), attributes applied.
    static Element* InstanceElement(Element* parent, const String& instancer, const String& tag,
                                    const XMLAttributes& attributes);
    // Forgets parsed style sheets, so documents loaded later read them again.
    static void ClearStyleSheetCache();
};

class FontDatabase {
public:
    // Loads a font face FreeType reads (outline or bitmap) through the FileInterface; its
    // family name (as the face states it) is what "font-family" selects. false (and a log
    // line) on failure.
    static bool LoadFontFace(const String& file_name);
};

} // namespace zrui
