#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

class zr_GfxComponent;
class zr_PolygonComponent;
class zr_Render;
class zr_SpineComponent;
class zr_TextureComponent;

// The engine's drawing order of one frame: every registered graphics component
// in one list by descending depth (the z of its "position" when registered, 0
// when that is not finite), drawn in four depth bands (z > 75, 25 < z <= 75,
// 0 <= z <= 25, z < 0) between renderer flushes that give the bands their
// parallax, the particle layers, the UI and five layer callbacks through which
// the game draws.
// Settings group "zr_gfx": "debug_draw" marks every drawn component with a
// cross. Main thread only; components must not come or go during draw.
class zr_GFXManager {
public:
    // A layer callback: (this manager, the user pointer given with it).
    using LayerFunction = int (*)(zr_GFXManager* manager, void* user);
    static constexpr int layerCount = 5;

    // Draws through the renderer singleton as it is now.
    zr_GFXManager();
    zr_GFXManager(const zr_GFXManager&) = delete;
    zr_GFXManager& operator=(const zr_GFXManager&) = delete;

    // Inserts before the first component of smaller z (equal z keeps the order
    // of registration); null is refused with an assertion. No duplicate check.
    void addComponent(zr_GfxComponent* comp);
    // Takes out the first entry with the component's id; nothing when absent.
    void removeComponent(zr_GfxComponent* comp);
    // Slot 0 to 4; another index is refused with an assertion and changes nothing.
    void setLayerCallback(int index, LayerFunction function, void* user);

    // One frame: black clear, the bands, flushes, layers, callbacks and the UI.
    void draw();
    // The component's own drawing, then its debug cross when "debug_draw" is set.
    void drawComponent(zr_GfxComponent* comp);
    // Presents the finished frame.
    void swapBuffers();
    // Each forwards to the renderer's operation of the same name. The first
    // three are built with the renderer's drawing of those components
    // (zr_render_components.cpp, zr_render_spine.cpp), above this library.
    void drawTexture(zr_TextureComponent* comp);
    void drawSpine(zr_SpineComponent* comp);
    void drawPolygon(zr_PolygonComponent* comp);
    void drawVertexLine(zr_GfxComponent* comp);

    const std::vector<zr_GfxComponent*>& getComponents() const { return components; }
    zr_Render* getRenderer() const { return renderer; }

    // The one GFX manager, null outside the engine's start-up and shut-down.
    static inline zr_GFXManager* instance = nullptr;
    // Test hook: told each step of draw that is not a component or a layer
    // callback, as it is taken: "flush <x> <y>", "particles <layer>",
    // "physics debug" and "ui".
    static inline std::function<void(const std::string&)> frameTrace;

private:
    struct LayerCallback {
        LayerFunction function = nullptr;
        void* user = nullptr;
    };

    void runLayerCallback(int index);
    void flush(float parallaxX, float parallaxY);
    void drawParticleLayer(int layer);

    zr_Render* renderer;
    std::vector<zr_GfxComponent*> components; // not owned
    bool debugDraw = false;
    std::array<LayerCallback, layerCount> layerCallbacks{};
};
