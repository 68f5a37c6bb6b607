#pragma once

#include <zrspine/attachment_loader.h>

#include <memory>
#include <string>

// Gives every attachment of a skeleton file its image from the resource
// manager: the image "<last component of the path (the name without a
// path)>.png", referenced for the rest of the run. Bounding boxes take no
// image; points, clippings and any other kind are refused with the runtime's
// error for an unknown attachment type.
class zr_SpineAttachmentLoader : public zrspine::AttachmentLoader {
public:
    // Throws the resource manager's std::runtime_error for an image the resource
    // list does not declare, which ends the reading of the skeleton.
    std::unique_ptr<zrspine::Attachment> createAttachment(zrspine::Skin& skin, zrspine::AttachmentType type,
                                                          const std::string& name,
                                                          const std::string& path) override;
};

// A new attachment loader for one skeleton file; needs the resource manager.
std::unique_ptr<zrspine::AttachmentLoader> zr_createAttachmentLoader();
