#pragma once
// The three interfaces the host application supplies: time and log, drawing, files.
#include "zrui/Log.h"
#include "zrui/Types.h"

#include <cstddef>

namespace zrui {

// Clock and log of the host.
class SystemInterface {
public:
    virtual ~SystemInterface() = default;
    // Seconds since an arbitrary fixed origin; must never go backwards.
    virtual float GetElapsedTime() = 0;
    // Receives every log line of the kit; the default writes it to standard error.
    virtual bool LogMessage(Log::Type type, const String& message);
    // Resolves path (relative to the folder of document_path) to a path relative to the
    // data folder. The default joins the two, drops "./" and folds "dir/../".
    virtual void JoinPath(String& translated_path, const String& document_path, const String& path);
    // Whether the host is ending (asked to quit). Glyphs not loaded yet then draw as nothing,
    // so that a layout in progress ends at once. The default: never.
    virtual bool Quitting();
};

// Drawing of the host. All positions are in context units (top-left origin, y down).
class RenderInterface {
public:
    virtual ~RenderInterface() = default;
    // Draws indexed triangles (every rectangle is 4 vertices TL, TR, BR, BL and 6 indices),
    // each vertex position moved by translation. texture 0: untextured.
    virtual void RenderGeometry(Vertex* vertices, int num_vertices, int* indices, int num_indices,
                                TextureHandle texture, const Vector2f& translation) = 0;
    // Turns clipping to the last scissor region on or off.
    virtual void EnableScissorRegion(bool enable) = 0;
    // Clipping rectangle in whole context units.
    virtual void SetScissorRegion(int x, int y, int width, int height) = 0;
    // Makes a texture from an image file (path relative to the data folder); fills its size
    // in texels. false: no texture.
    virtual bool LoadTexture(TextureHandle& texture_handle, Vector2i& texture_dimensions, const String& source) = 0;
    // Makes a texture from RGBA bytes, rows top first (width * height * 4 bytes).
    virtual bool GenerateTexture(TextureHandle& texture_handle, const unsigned char* source,
                                 const Vector2i& source_dimensions) = 0;
    // Frees a texture made by LoadTexture or GenerateTexture.
    virtual void ReleaseTexture(TextureHandle texture_handle);
};

// File access of the host: documents, style sheets, fonts and images are read through it.
class FileInterface {
public:
    virtual ~FileInterface() = default;
    // Opens a file for reading; 0 when it cannot be opened.
    virtual FileHandle Open(const String& path) = 0;
    virtual void Close(FileHandle file) = 0;
    // Reads up to size bytes; returns the count read.
    virtual std::size_t Read(void* buffer, std::size_t size, FileHandle file) = 0;
    // origin: 0 (SEEK_SET), 1 (SEEK_CUR), 2 (SEEK_END). true on success.
    virtual bool Seek(FileHandle file, long offset, int origin) = 0;
    virtual std::size_t Tell(FileHandle file) = 0;
    // Size of the file in bytes; the default seeks to the end and back.
    virtual std::size_t Length(FileHandle file);
};

} // namespace zrui
