#pragma once

#include "zrspine/attachment.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrspine {

struct BoneData;
struct IkConstraintData;
class Skeleton;

// A named set of attachments, each stored under a slot and a name. Owns its attachments.
class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // Stores the attachment under (slot, name), replacing any earlier one.
    void setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    // Null when the skin has no such attachment.
    Attachment* getAttachment(int slotIndex, std::string_view name) const;

    // Bones and IK constraints that are active only while this skin is set.
    std::vector<const BoneData*> bones;
    std::vector<const IkConstraintData*> ikConstraints;

    // Every attachment of one slot, by name.
    const std::map<std::string, std::unique_ptr<Attachment>, std::less<>>* slotAttachments(int slotIndex) const;

    // When changing from oldSkin: each slot that shows oldSkin's attachment of some name gets this skin's
    // attachment of the same name, when this skin has one.
    void attachAll(Skeleton& skeleton, const Skin& oldSkin) const;

private:
    std::string name_;
    std::vector<std::map<std::string, std::unique_ptr<Attachment>, std::less<>>> bySlot_;
};

} // namespace zrspine
