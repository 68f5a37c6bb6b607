/*
 * Keeps a skin's attachments by slot index and name, and moves a skeleton's slots from one skin to
 * another. The skin owns what it stores; lookups hand out raw pointers, or null when nothing
 * matches. To swap, attachAll finds the name the old skin uses for a slot's current attachment and
 * looks that name up here.
 */
#include "zrspine/skin.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void Skin::setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment)
{
    const auto index = static_cast<std::size_t>(slotIndex);
    // Setting slot 5 first leaves slots 0 to 4 with empty maps.
    if (bySlot_.size() <= index)
        bySlot_.resize(index + 1);
    bySlot_[index][name] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, std::string_view name) const
{
    const auto* attachments = slotAttachments(slotIndex);
    if (!attachments)
        return nullptr;
    const auto it = attachments->find(name);
    return it == attachments->end() ? nullptr : it->second.get();
}

const std::map<std::string, std::unique_ptr<Attachment>, std::less<>>* Skin::slotAttachments(int slotIndex) const
{
    if (slotIndex < 0 || static_cast<std::size_t>(slotIndex) >= bySlot_.size())
        return nullptr;
    return &bySlot_[static_cast<std::size_t>(slotIndex)];
}

void Skin::attachAll(Skeleton& skeleton, const Skin& oldSkin) const
{
    for (const auto& slot : skeleton.slots()) {
        const auto* old = oldSkin.slotAttachments(slot->data().index);
        if (!old || !slot->attachment())
            continue;
        for (const auto& [name, attachment] : *old) {
            if (attachment.get() != slot->attachment())
                continue;
            // A slot keeps its old attachment when this skin has nothing under that name.
            if (Attachment* replacement = getAttachment(slot->data().index, name))
                slot->setAttachment(replacement);
            break;
        }
    }
}

} // namespace zrspine
