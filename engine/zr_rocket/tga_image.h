#pragma once

#include <string>
#include <vector>

// An uncompressed 24- or 32-bit true-colour TGA file decoded to RGBA rows, top
// row first, left to right, in whichever order the file stores them. An image ID
// and a colour map of type 1 that the header declares are skipped; a colour map of
// another type is refused.
struct TgaImage {
    // Decodes the whole file named name. false with an empty error for a file of
    // at most the 18-byte header; false with the reason otherwise, also for a
    // picture the framework's decoders would refuse for its size (vexl::imageFits).
    static bool decode(const std::vector<unsigned char>& file, const std::string& name, TgaImage& image,
                       std::string& error);

    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // width * height * 4 bytes
};
