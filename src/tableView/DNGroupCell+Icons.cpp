// What the group row shows of its node (output name and profile) and how its strip follows the
// members' thumbnails.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "model/DNFileGroupNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "tableView/DNCellOutputName.h"
#include "tableView/DNCellTargetFormat.h"
#include "tableView/DNGroupCell.h"

using namespace platform;

namespace {

// The strip never shows an item taller than its item height; pictures twice that tall stay sharp
// on a double-density screen and spare every item a copy of the full-size thumbnail.
Image stripPicture(const Image& thumbnail, Size itemSize) {
    const double tallest = 2 * itemSize.height;
    const Size size = thumbnail.size();
    if (!(size.height > tallest) || !(size.width > 0)) return thumbnail;
    const Size scaled(std::round(size.width * tallest / size.height), tallest);
    return Image::drawn(scaled, [&](GraphicsContext& g) { g.drawImage(thumbnail, Rect(Point(), scaled)); });
}

}  // namespace

std::shared_ptr<DNFileGroupNode> DNGroupCell::groupNode() const {
    return std::dynamic_pointer_cast<DNFileGroupNode>(data());
}

void DNGroupCell::setData(const std::shared_ptr<NXBasicMediaNode>& node) {
    DNCell::setData(node);
    if (node) setIsOpenup(!node->isHiddenChildren());
    updateGroupIcons();
    updateCellContent();
}

void DNGroupCell::updateCellContent() {
    const auto node = groupNode();
    if (!node) return;
    const auto& info = node->nodeInfo();
    trackName_output_->setStringValue(info ? info->outputName() : std::string());
    DNCellShowTargetFormat(*profileName_, *profileIcon_, node->profile());
}

std::string DNGroupCell::profileSuffix() const {
    const auto node = groupNode();
    return node && node->profile() ? node->profile()->fileNameSuffix() : std::string();
}

void DNGroupCell::onGroupOutputNameDidChanged() {
    const auto node = groupNode();
    if (!node || !node->nodeInfo()) return;
    DNCellCommitOutputName(*trackName_output_, *node->nodeInfo(), profileSuffix());
}

void DNGroupCell::updateGroupIcons() {
    followMembers();
    std::vector<DNGroupPreviewEntry> entries;
    if (const auto node = data()) {
        for (const auto& child : node->children()) {
            const auto file = std::dynamic_pointer_cast<DNFileNode>(child);
            if (!file || !file->thumbnail() || file->path().empty()) continue;
            entries.push_back(
                {file->thumbnail(), FileManager::lastPathComponent(file->path()), file->nodeID()});
        }
    }
    // One picture is no strip; members that left must not linger in it either.
    if (entries.size() < 2) entries.clear();
    setPreviewIcons(std::move(entries));
}

void DNGroupCell::setPreviewIcons(std::vector<DNGroupPreviewEntry> entries) {
    previewIcons_ = std::move(entries);
    const std::uint64_t update = ++stripUpdate_;
    std::weak_ptr<DNGroupCell> weak = self();
    RunLoop::main().perform([weak, update] {
        const auto row = weak.lock();
        if (!row || row->stripUpdate_ != update) return;
        row->stripContent_->setEntries(row->stripEntries());
    });
}

Value DNGroupStripContent::valueForKey(const std::string& key) const {
    return key == "stripContent" ? entries_ : ObservableObject::valueForKey(key);
}

void DNGroupStripContent::setEntries(Value entries) {
    willChangeValueForKey("stripContent");
    entries_ = std::move(entries);
    didChangeValueForKey("stripContent");
}

Value DNGroupCell::stripEntries() {
    // A member whose thumbnail did not change keeps its picture's bytes, so its entry stays equal
    // and keeps its item in the strip.
    std::map<std::int32_t, StripPicture> kept;
    Value entries = Value::array();
    for (const auto& entry : previewIcons_) {
        auto found = stripPictures_.find(entry.memberID);
        StripPicture picture =
            found != stripPictures_.end() && found->second.thumbnail == entry.image
                ? found->second
                : StripPicture{entry.image, stripPicture(*entry.image, iconsContainer_->itemSize()).pngData()};
        Value shown = Value::dictionary();
        shown.set("image", Value(picture.picture));
        shown.set("name", entry.name);
        shown.set("memberID", entry.memberID);
        entries.append(std::move(shown));
        kept.emplace(entry.memberID, std::move(picture));
    }
    stripPictures_ = std::move(kept);
    return entries;
}

void DNGroupCell::followMembers() {
    const auto node = data();
    std::vector<std::shared_ptr<NXBasicMediaNode>> members;
    if (node) members = node->children();
    const bool same =
        std::equal(members.begin(), members.end(), memberObservers_.begin(), memberObservers_.end(),
                   [](const auto& member, const MemberObservation& observed) {
                       return member == observed.member.lock();
                   });
    if (same) return;
    stopFollowingMembers();
    std::weak_ptr<DNGroupCell> weak = self();
    for (const auto& member : members) {
        if (!member) continue;
        const auto token = member->addObserver("thumbnail", [weak](const std::string&) {
            if (auto row = weak.lock()) row->updateGroupIcons();
        });
        memberObservers_.push_back({member, token});
    }
}

void DNGroupCell::stopFollowingMembers() {
    for (const auto& observed : memberObservers_)
        if (const auto member = observed.member.lock()) member->removeObserver(observed.token);
    memberObservers_.clear();
}

void DNGroupCell::removeFromSuperview() {
    stopFollowingMembers();
    // A strip update still queued is for a row that is no longer listed.
    ++stripUpdate_;
    DNCell::removeFromSuperview();
}

void DNGroupCell::viewDidMoveToSuperview() {
    DNCell::viewDidMoveToSuperview();
    // A row put back into the list follows its members again.
    if (superview() && memberObservers_.empty() && data()) updateGroupIcons();
}
