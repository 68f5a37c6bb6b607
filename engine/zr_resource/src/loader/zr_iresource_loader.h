#pragma once

#include <cstdint>

struct zr_BaseResource;

// One queued load. The resource manager's queue owns it and runs its stages:
// load and postLoad in one engine step, finish in the next.
class zr_IResourceLoader {
public:
    enum State : std::int32_t {
        Queued = 0,
        Loading = 1,
        Loaded = 3,
        Finished = 4, // set by load to skip the remaining stages
        Failed = 5,
    };

    // resource: the record whose listeners hear of the load (not owned, may be
    // null); also what makes two loaders duplicates.
    explicit zr_IResourceLoader(zr_BaseResource* resource) : resource(resource) {}
    virtual ~zr_IResourceLoader() = default;
    zr_IResourceLoader(const zr_IResourceLoader&) = delete;
    zr_IResourceLoader& operator=(const zr_IResourceLoader&) = delete;

    virtual void load() = 0;
    virtual void postLoad() = 0;
    virtual void finish() = 0;
    // Drops whatever the loader holds when the queue is torn down mid-load.
    virtual void abort() {}

    State state = Queued;
    zr_BaseResource* resource;
};
