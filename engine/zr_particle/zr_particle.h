#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

class MarmaladeEffectsLibrary;
class MarmaladeParticleManager;
class zr_ParticleComponent;

namespace zrfx {
class Effect;
}

// The particle module: the effects library read from "particles/data.xml" at start-up, the
// particle manager with four drawing layers, and the particle components it moves every step.
// Settings group "zr_particle": update_frequency (60), lookup_frequency (30), max_particles
// (5000), global_amount_scale (1).
class zr_Particle {
public:
    static inline zr_Particle* instance = nullptr;

    // Reads the settings and the effects file; a file that cannot be used leaves the library
    // empty, with a message naming the file on standard error.
    zr_Particle();
    // Deletes the manager (and its live effects), then the library (giving back its images).
    ~zr_Particle();
    zr_Particle(const zr_Particle&) = delete;
    zr_Particle& operator=(const zr_Particle&) = delete;

    // Screen size, camera origin and zoom to the manager; places and scales every registered
    // component's effect; advances every live effect once.
    void update();
    // Draws one layer: what the renderer has batched first, then the layer's particles.
    void draw(int layer);

    // A live copy of the library's effect of that path, at (0, 0), not yet running. An
    // unknown name gives null and, the first time, the line "Effect '<name>' could not be
    // found." on standard error and in the log: a damaged effects file costs the effects only.
    std::shared_ptr<zrfx::Effect> createEffect(const std::string& name);
    // Runs the effect on its layer (4 or more: layer 0); a super effect runs its parts.
    void addEffect(const std::shared_ptr<zrfx::Effect>& effect);
    void addComponent(zr_ParticleComponent* component);
    // Removes the first registered component with the same component id.
    void removeComponent(zr_ParticleComponent* component);

    MarmaladeEffectsLibrary& getLibrary() { return *library; }
    MarmaladeParticleManager& getManager() { return *manager; }
    const std::vector<zr_ParticleComponent*>& getComponents() const { return components; }

    // File the constructor reads.
    static constexpr const char* libraryFile = "particles/data.xml";

private:
    std::unique_ptr<MarmaladeEffectsLibrary> library;
    std::unique_ptr<MarmaladeParticleManager> manager;
    std::vector<zr_ParticleComponent*> components;
    std::set<std::string> reportedMissing;
};
