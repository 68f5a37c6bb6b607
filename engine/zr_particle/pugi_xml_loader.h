#pragma once

#include <zrfx/xml_loader.h>

#include <pugixml.hpp>

#include <memory>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Reader of the particle effects library file ("particles/data.xml") into the particle kit's
// object model. The file is read through the framework's asset reader; values are read with
// pugixml's conversions (ints also in hexadecimal, bools from their first character).
namespace zrfx {
class Emitter;
}

class PugiXMLLoader : public zrfx::XMLLoader {
public:
    bool openFile(const std::string& fileName) override;
    bool nextShape(zrfx::AnimImage& image) override;
    std::unique_ptr<zrfx::Effect> nextEffect(zrfx::EffectsLibrary& library) override;
    std::unique_ptr<zrfx::Effect> nextSuperEffect(zrfx::EffectsLibrary& library) override;
    // Effects are visited folder by folder in file order, then those directly under the root.
    void firstEffect() override;
    void firstSuperEffect() override;
    std::string lastError() const override;

    // Added to every image index read from the file (0).
    void setIndexOffset(int offset) { indexOffset_ = offset; }

private:
    struct Pending {
        pugi::xml_node node;
        std::string folder; // the folder's name, empty outside a folder
    };

    void setError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::vector<Pending> collect(const char* tag) const;
    std::unique_ptr<zrfx::Effect> takeNext(const std::vector<Pending>& pending, std::size_t& next, bool super,
                                           zrfx::EffectsLibrary& library);
    // `depth` counts the effects and emitters the node lies in; sub-effects stop at the XML depth limit.
    std::unique_ptr<zrfx::Effect> readEffect(pugi::xml_node node, const std::string& prefix,
                                             zrfx::EffectsLibrary& library, int depth = 1) const;
    std::unique_ptr<zrfx::Effect> readSuperEffect(pugi::xml_node node, const std::string& folder,
                                                  zrfx::EffectsLibrary& library) const;
    std::unique_ptr<zrfx::Emitter> readEmitter(pugi::xml_node node, const std::string& prefix,
                                               zrfx::EffectsLibrary& library, int depth) const;

    std::string fileName_;
    pugi::xml_document document_;
    pugi::xml_node shape_;
    std::vector<Pending> effects_;
    std::vector<Pending> superEffects_;
    std::size_t nextEffect_ = 0;
    std::size_t nextSuperEffect_ = 0;
    std::set<std::string> pathsRead_;
    int indexOffset_ = 0;
    char error_[128] = {};
};
