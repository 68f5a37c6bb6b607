/*
 * Gives each attachment type a fixed lower-case name; a value outside the listed cases drops out
 * of the switch and yields "unknown", never null.
 */
#include "zrspine/attachment.h"

namespace zrspine {

const char* attachmentTypeName(AttachmentType type)
{
    switch (type) {
    case AttachmentType::Region: return "region";
    case AttachmentType::BoundingBox: return "boundingbox";
    case AttachmentType::Mesh: return "mesh";
    case AttachmentType::LinkedMesh: return "linkedmesh";
    case AttachmentType::Path: return "path";
    case AttachmentType::Point: return "point";
    case AttachmentType::Clipping: return "clipping";
    }
    return "unknown";
}

} // namespace zrspine
