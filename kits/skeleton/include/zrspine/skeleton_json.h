#pragma once

#include "zrspine/skeleton_data.h"

#include <memory>
#include <string>
#include <string_view>

namespace zrspine {

class AttachmentLoader;

// Reads skeleton data from the JSON skeleton format (3.8). Attachments are made by the host's loader.
class SkeletonJson {
public:
    // The loader must outlive the reader.
    explicit SkeletonJson(AttachmentLoader& loader) : loader_(loader) {}

    // Parses JSON text; null on malformed or inconsistent data, with error() telling why.
    // Exceptions thrown by the attachment loader pass through.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json);
    // Reads the file through the installed file reader, then parses it; errors name the file.
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);

    const std::string& error() const { return error_; }

private:
    AttachmentLoader& loader_;
    std::string error_;
};

} // namespace zrspine
