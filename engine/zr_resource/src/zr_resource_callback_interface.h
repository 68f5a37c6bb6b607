#pragma once

struct zr_BaseResource;

// Listener of one or more resource records: told when a record's data starts
// loading, arrives, fails to arrive, is about to go and has gone. Every call
// receives the record it concerns.
class zr_ResourceCallbackInterface {
public:
    virtual ~zr_ResourceCallbackInterface() = default;

    virtual void onResourceLoadStarted(zr_BaseResource* resource) = 0;
    virtual void onResourceUnload(zr_BaseResource* resource) = 0;
    virtual void onResourceLoaded(zr_BaseResource* resource) = 0;
    virtual void onResourceUnloaded(zr_BaseResource* resource) = 0;
    virtual void onResourceLoadFailed(zr_BaseResource* resource) = 0;
};
