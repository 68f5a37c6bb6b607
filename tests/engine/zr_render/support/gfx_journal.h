#pragma once

#include "zr_gfx/zr_gfx.h"
#include "zr_render/zr_render.h"
#include "zr_entity/src/zr_gfx_component.h"
#include "zr_property/zr_property_value.h"

#include <string>
#include <utility>
#include <vector>

namespace zr_test {

// What a frame drew, in order: component names, layer callbacks as
// "cb<slot>" and the manager's own steps.
using GfxJournal = std::vector<std::string>;

// A graphics component without an entity: its position is its own, and drawing
// writes its name to the journal (and draws its image, when it has one).
class MarkerComponent : public zr_GfxComponent {
public:
    MarkerComponent(GfxJournal& journal, std::string name, float z, const zr_GfxResource* image = nullptr)
        : journal(journal), name(std::move(name)), image(image) {
        ownPosition.setValue(zr_Vector3{10.0f, 20.0f, z});
        positionRecord = &ownPosition;
    }
    void draw(zr_Render* render) override {
        journal.push_back(name);
        if (image) {
            render->drawImage(image, 0, 0, 0, 1, 1, 0, 0);
        }
    }
    std::string getType() override { return "MarkerComponent"; }
    void update() override {}
    void registerComponent() override {}
    void unregisterComponent() override {}
    void init() override {}

    zr_PropertyValue ownPosition;

private:
    GfxJournal& journal;
    std::string name;
    const zr_GfxResource* image;
};

inline int journalMark(void* journal, const char* text) {
    static_cast<GfxJournal*>(journal)->push_back(text);
    return 0;
}

// A layer callback that writes "cb<slot>" into the journal given as user pointer.
inline zr_GFXManager::LayerFunction journalCallback(int slot) {
    static const zr_GFXManager::LayerFunction functions[] = {
        [](zr_GFXManager*, void* j) { return journalMark(j, "cb0"); }, [](zr_GFXManager*, void* j) { return journalMark(j, "cb1"); },
        [](zr_GFXManager*, void* j) { return journalMark(j, "cb2"); }, [](zr_GFXManager*, void* j) { return journalMark(j, "cb3"); },
        [](zr_GFXManager*, void* j) { return journalMark(j, "cb4"); }};
    return functions[slot];
}

// Every layer slot journals.
inline void journalEveryLayer(zr_GFXManager& gfx, GfxJournal& journal) {
    for (int slot = 0; slot < zr_GFXManager::layerCount; ++slot) {
        gfx.setLayerCallback(slot, journalCallback(slot), &journal);
    }
}

} // namespace zr_test
