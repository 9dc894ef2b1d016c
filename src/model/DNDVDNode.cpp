/*
 * Builds the node for one DVD source and keeps its titles, tags, profile and player arguments.
 * dvdNodeWithData sets the source first, then attaches the titles, and only then asks for the
 * cover and fills in the tags, since the names come from the source. Titles live in the general
 * child list and are cast back on each read. The selected title is a position in that list, which
 * the player arguments turn into a title number.
 */
#include "model/DNDVDNode.h"

#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/NXDVDInfoCapture.h"
#include "platform/foundation/FileManager.h"

DNDVDNode::DNDVDNode() : nodeInfo_(std::make_shared<DNNodeInfo>()) {
    setMediaType(NXMediaTypeDVD);
    setProfile(DNProfileManager::profileManager().lastProfileOfType(DNProfileTypeDVD));
}

DNDVDNode::~DNDVDNode() = default;

std::shared_ptr<DNDVDNode> DNDVDNode::dvdNodeWithData(const std::vector<std::shared_ptr<DNDVDTitle>>& titles,
                                                      const std::shared_ptr<NXDVDSourceInfo>& sourceInfo) {
    auto node = std::make_shared<DNDVDNode>();
    node->setSourceInfo(sourceInfo);
    for (const auto& title : titles) {
        if (!title) continue;
        node->appendTitle(title);
        // appendTitle leaves the parent alone, so it is set here, where the shared pointer to the
        // node exists.
        title->setParent(node);
    }
    NXDVDInfoCapture::DVDInfoCapture().captureDVDCoverForNode(node);
    node->initializeConfigOnDidLoadDVDInfo();
    return node;
}

void DNDVDNode::initializeConfigOnDidLoadDVDInfo() {
    if (!nodeInfo_) return;
    std::string name = sourceInfo_ ? platform::FileManager::deletingPathExtension(sourceInfo_->name()) : "";
    nodeInfo_->setOutputName(name);
    nodeInfo_->setDisplayName(name);
    nodeInfo_->setGenre("Movie");
    nodeInfo_->setArtist("Vantrel");
}

std::int32_t DNDVDNode::indexOfMainTitle() const {
    std::int32_t found = -1;
    std::int32_t longest = 0;
    for (const auto& title : titles()) {
        // The strict comparison keeps the first of equal titles and skips those of length 0: for
        // lengths 0, 90 and 90 the second title wins. The result is that title's own index, not
        // its position in the list.
        if (title->length() > longest) {
            longest = title->length();
            found = title->index();
        }
    }
    return found;
}

std::vector<std::shared_ptr<DNDVDTitle>> DNDVDNode::titles() const {
    std::vector<std::shared_ptr<DNDVDTitle>> list;
    list.reserve(children().size());
    for (const auto& child : children()) {
        if (auto title = std::dynamic_pointer_cast<DNDVDTitle>(child)) list.push_back(std::move(title));
    }
    return list;
}

std::shared_ptr<DNDVDTitle> DNDVDNode::titleAtIndex(std::int32_t index) const {
    return std::dynamic_pointer_cast<DNDVDTitle>(childAtIndex(index));
}

void DNDVDNode::appendTitle(const std::shared_ptr<DNDVDTitle>& title) {
    if (title) children().push_back(title);
}

void DNDVDNode::setThumbnail(std::shared_ptr<DNImage> image) {
    // The two notifications must enclose the assignment, so that observers can see both the old
    // and the new value.
    willChangeValueForKey("thumbnail");
    thumbnail_ = std::move(image);
    didChangeValueForKey("thumbnail");
}

void DNDVDNode::setTitleSelected(std::int32_t index) {
    willChangeValueForKey("titleSelected");
    titleSelected_ = index;
    didChangeValueForKey("titleSelected");
}

void DNDVDNode::setMergeIntoOne(bool value) {
    willChangeValueForKey("mergeIntoOne");
    mergeIntoOne_ = value;
    didChangeValueForKey("mergeIntoOne");
}

void DNDVDNode::setProfile(const std::shared_ptr<DNProfile>& profile) {
    profile_ = profile ? profile->copy() : nullptr;
}

std::vector<std::string> DNDVDNode::NXQVPlayerPlaybackParameters() const {
    return {"dvdnav://" + std::to_string(titleSelected_ + 1),
            "-dvd-device",
            sourceInfo_ ? sourceInfo_->playbackPath() : std::string(),
            "-identify",
            "-slave",
            "-nosub",
            "-vf",
            "yadif=0"};
}

void DNDVDNode::setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) {
    if (!nodeInfo_ || !info) return;
    // Copies into the existing object instead of replacing it, so the output name stays and a
    // merged node sharing these tags sees the change.
    nodeInfo_->setDisplayName(info->displayName());
    nodeInfo_->setArtist(info->artist());
    nodeInfo_->setGenre(info->genre());
    nodeInfo_->setComments(info->comments());
}
