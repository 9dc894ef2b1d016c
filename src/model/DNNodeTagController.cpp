/*
 * Moves the output name and tags between a node and the sheet's text fields. The node is looked up
 * afresh on each call and asked for its tag and profile interfaces, so a node that has gone away
 * or lacks one is handled as absent. Fields should be filled before either writing button is
 * handled, since writing replaces all five values.
 */
#include "model/DNNodeTagController.h"

#include "Utilities/DNFileNameWithExtension.h"
#include "model/DNNodeInfoProtocol.h"
#include "model/DNProfileProtocol.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
constexpr int kAppendSuffix = 0;
constexpr int kReplaceExtension = 1;
}  // namespace

std::shared_ptr<DNNodeInfo> DNNodeTagController::nodeInfo() const {
    // The cast gives null both for an expired node and for one without tags, so callers need a
    // single check.
    auto tagged = std::dynamic_pointer_cast<DNNodeInfoProtocol>(mediaNode());
    return tagged ? tagged->nodeInfoOfSelectTrack() : nullptr;
}

std::string DNNodeTagController::profileSuffix() const {
    auto profiled = std::dynamic_pointer_cast<DNProfileProtocol>(mediaNode());
    if (!profiled) return {};
    auto profile = profiled->curProfileOfSelectTrack();
    return profile ? profile->fileNameSuffix() : std::string();
}

void DNNodeTagController::configTextFieldWithNodeInfo() {
    auto info = nodeInfo();
    if (!info) {
        // Clears the texts so that those of a previously edited node do not linger.
        fields_ = Fields{};
        return;
    }
    fields_.outputname = DNFileNameWithExtension(info->outputName(), profileSuffix(), kReplaceExtension);
    fields_.name = info->displayName();
    fields_.artist = info->artist();
    fields_.comments = info->comments();
    fields_.genre = info->genre();
}

void DNNodeTagController::updateNodeInfo() {
    auto info = nodeInfo();
    if (!info) return;
    // The field may have been retyped without the suffix, so it is appended here, where filling
    // the field replaces the extension instead.
    info->setOutputName(DNFileNameWithExtension(fields_.outputname, profileSuffix(), kAppendSuffix));
    info->setDisplayName(fields_.name);
    info->setArtist(fields_.artist);
    info->setComments(fields_.comments);
    info->setGenre(fields_.genre);
}

void DNNodeTagController::onDone() {
    updateNodeInfo();
    // Posted even when there was no node to write to.
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}

void DNNodeTagController::onApple2All() {
    updateNodeInfo();
    // Fetched after the write, so the notification follows the node's update; without tags nothing
    // is posted.
    auto info = nodeInfo();
    if (!info) return;
    platform::NotificationCenter::defaultCenter().post(DNNotificationApplytoAllNodeInfo, nullptr, info);
}
