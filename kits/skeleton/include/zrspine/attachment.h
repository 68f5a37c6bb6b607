#pragma once

#include <string>

namespace zrspine {

// Kinds of attachment; the numbers are stable and used by callers that switch on them.
enum class AttachmentType { Region = 0, BoundingBox = 1, Mesh = 2, LinkedMesh = 3, Path = 4, Point = 5, Clipping = 6 };

// Text name of a kind as the skeleton file writes it ("region", "mesh", ...).
const char* attachmentTypeName(AttachmentType type);

// Something a slot can show: an image, a mesh, or an invisible shape.
class Attachment {
public:
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& name() const { return name_; }
    AttachmentType type() const { return type_; }

protected:
    Attachment(std::string name, AttachmentType type) : name_(std::move(name)), type_(type) {}

private:
    std::string name_;
    AttachmentType type_;
};

} // namespace zrspine
