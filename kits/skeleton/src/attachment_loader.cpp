/*
 * Reports an unknown attachment type as an error text naming it.
 */
#include "zrspine/attachment_loader.h"

namespace zrspine {

void AttachmentLoader::setUnknownTypeError(AttachmentType type)
{
    setError(std::string("Unknown attachment type: ") + attachmentTypeName(type));
}

} // namespace zrspine
