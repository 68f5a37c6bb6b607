#pragma once

#include "zrspine/attachment.h"

#include <memory>
#include <string>

namespace zrspine {

class Skin;

// Host hook that makes the attachments of a skeleton file and gives them their pictures.
// The reader asks once per attachment; LinkedMesh asks for a MeshAttachment.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;

    // Returns the new attachment, or null to leave it out. For a kind the loader cannot make it
    // calls setUnknownTypeError and returns null.
    virtual std::unique_ptr<Attachment> createAttachment(Skin& skin, AttachmentType type, const std::string& name,
                                                         const std::string& path) = 0;

    // Text of the last error; empty when there was none.
    const std::string& error() const { return error_; }
    void clearError() { error_.clear(); }

protected:
    void setError(std::string text) { error_ = std::move(text); }
    // Sets the error "Unknown attachment type: <kind name>".
    void setUnknownTypeError(AttachmentType type);

private:
    std::string error_;
};

} // namespace zrspine
