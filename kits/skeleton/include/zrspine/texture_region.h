#pragma once

namespace zrspine {

// Where an attachment's picture lies in its texture page; filled in by the attachment loader.
struct TextureRegion {
    void* rendererObject = nullptr; // the host's picture, not owned
    float u = 0.0f;                 // top-left texture coordinate
    float v = 0.0f;
    float u2 = 1.0f;                // bottom-right texture coordinate
    float v2 = 1.0f;
    bool rotate = false;            // the picture is stored turned 90 degrees clockwise in its page
    float offsetX = 0.0f;           // trimmed rectangle inside the untrimmed picture, pixels
    float offsetY = 0.0f;
    float width = 0.0f;             // trimmed size, pixels; 0 means the attachment's own size
    float height = 0.0f;
    float originalWidth = 0.0f;     // untrimmed size, pixels; 0 means the trimmed size
    float originalHeight = 0.0f;
};

} // namespace zrspine
