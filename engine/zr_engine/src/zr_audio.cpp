/*
 * Forwards audio resources to vexl by file name alone, so two resources that share a file also
 * share the answer of isPlaying and the effect of stop.
 */
#include "zr_engine/src/zr_audio.h"

#include "zr_message/src/zr_messages.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/audio.h>

zr_Audio::zr_Audio() {
    listenGlobal(ZR_MESSAGE_PAUSE, this);
    listenGlobal(ZR_MESSAGE_RESUME, this);
    listenGlobal(ZR_MESSAGE_AUDIO, this);
}

zr_Audio::~zr_Audio() {
    // Takes back the constructor's three registrations; a message added there needs its
    // counterpart here.
    unlistenGlobal(ZR_MESSAGE_PAUSE, this);
    unlistenGlobal(ZR_MESSAGE_RESUME, this);
    unlistenGlobal(ZR_MESSAGE_AUDIO, this);
}

void zr_Audio::onMessage(const zr_Message&) {}

void zr_Audio::update() {}

void zr_Audio::play(const zr_AudioResource& resource) {
    if (resource.loop) {
        vexl::loop(resource.fileName);
    } else {
        vexl::play(resource.fileName);
    }
}

bool zr_Audio::isPlaying(const zr_AudioResource& resource) {
    return vexl::isPlaying(resource.fileName);
}

void zr_Audio::stop(const zr_AudioResource& resource) {
    vexl::stop(resource.fileName);
}
