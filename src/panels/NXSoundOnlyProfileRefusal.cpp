/*
 * Keeps a profile that writes only sound away from sources that have none. NXGiveProfileToNodes
 * puts each node that can hold a profile through NXNodeAcceptsProfile, sets the profile on those
 * that pass and returns the others. That list is what NXShowSoundOnlyRefusal takes to build a
 * single alert. The two steps share no state, so the returned list is the only record of what was
 * refused.
 */
#include "panels/NXSoundOnlyProfileRefusal.h"

#include <string>

#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/DNProfileProtocol.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"

namespace {

// More names would make the warning taller than the screen.
constexpr std::size_t kNamesShown = 10;

}  // namespace

bool NXProfileWritesSoundOnly(const NXProfileParser& profile) {
    return profile.writesSoundOnly();
}

// Groups are searched recursively and the first member with sound settles it: a silent file
// followed by a file with one audio track gives true. Null members are skipped, and an empty group
// counts as having no sound.
bool NXNodeHasSound(const NXBasicMediaNode& node) {
    if (dynamic_cast<const DNFileGroupNode*>(&node)) {
        // The join gives a member without sound silence as long as its picture.
        for (const auto& child : node.children()) {
            if (child && NXNodeHasSound(*child)) return true;
        }
        return false;
    }
    if (const auto* file = dynamic_cast<const DNFileNode*>(&node)) return !file->audioTracks().empty();
    if (const auto* show = dynamic_cast<const DNGraphicsNode*>(&node)) return !show->audioTracks().empty();
    return true;
}

bool NXNodeAcceptsProfile(const NXBasicMediaNode& node, const NXProfileParser& profile) {
    return !NXProfileWritesSoundOnly(profile) || NXNodeHasSound(node);
}

std::vector<std::shared_ptr<NXBasicMediaNode>> NXGiveProfileToNodes(
    const std::shared_ptr<DNProfile>& profile, const std::vector<std::shared_ptr<NXBasicMediaNode>>& nodes) {
    std::vector<std::shared_ptr<NXBasicMediaNode>> refused;
    if (!profile) return refused;
    for (const auto& node : nodes) {
        // A null node also casts to null and is skipped here, so the dereference below has a node
        // to work on. Nodes that hold no profile are left out of the refused list as well.
        auto target = std::dynamic_pointer_cast<DNProfileProtocol>(node);
        if (!target) continue;
        if (!NXNodeAcceptsProfile(*node, *profile)) {
            refused.push_back(node);
            continue;
        }
        target->setCurProfileOfSelectTrack(profile);
    }
    return refused;
}

void NXShowSoundOnlyRefusal(const std::vector<std::shared_ptr<NXBasicMediaNode>>& refused,
                            platform::Window* window) {
    if (refused.empty()) return;
    std::vector<std::string> names;
    for (const auto& node : refused) {
        const std::string name = NXDisplayNameOf(node);
        // The placeholder keeps a nameless source from appearing as a blank line in the warning.
        names.push_back(name.empty() ? platform::localizedString("Unnamed item") : name);
    }
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Warning);
    alert->setMessageText(platform::localizedString("Some sources keep their profile"));
    alert->setInformativeText(
        platform::localizedString("A sound-only profile needs sound, and these sources have none:") + "\n" +
        DNListedLines(names, kNamesShown, platform::localizedString("and %@ more")));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->beginSheetModalForWindow(window, nullptr);
}
