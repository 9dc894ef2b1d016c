// What the file row shows for its node (name, tracks, time range, output name and profile), and
// how it follows the node.
#include <vector>

#include "Utilities/DNFileNameWithExtension.h"
#include "Utilities/Utilities.h"
#include "controls/DNShownLanguageName.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellTargetFormat.h"
#include "tableView/DNCellTrackMenu.h"
#include "tableView/DNRootCell.h"

using namespace platform;

namespace {

// Selects the item at the index when there is one; other indexes leave the selection.
void selectTrackItem(PopUpButton& popUp, std::int32_t index) {
    if (index >= 0 && index < popUp.numberOfItems()) popUp.selectItemAtIndex(index);
}

std::string audioTitle(const DNTAudio& track) {
    std::string label = DNShownLanguageName(track.language());
    if (label.empty() && track.aid() >= 0) label = std::to_string(track.aid());
    const std::string channels = std::to_string(track.channel()) + "ch " + track.codec();
    return label.empty() ? channels : "[" + label + "] " + channels;
}

// A stream and a subtitle file of one language show the same name, as the editor and the
// information window name it.
std::string subtitleLabel(const DNTSubtitle& track) {
    return track.language().empty() ? "undef" : DNShownLanguageName(track.language());
}

}  // namespace

std::shared_ptr<DNFileNode> DNRootCell::fileNode() const {
    return std::dynamic_pointer_cast<DNFileNode>(data());
}

void DNRootCell::setData(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (node != observedNode_.lock()) {
        stopObservingNode();
        if (node) {
            std::weak_ptr<DNRootCell> weak = self();
            for (const auto& key : observedNodeKeys())
                nodeObservers_.push_back(node->addObserver(key, [weak](const std::string& keyPath) {
                    if (auto row = weak.lock()) row->observeValueForKeyPath(keyPath);
                }));
            observedNode_ = node;
        }
    }
    DNCell::setData(node);
    connectWidgetsToRow();
    updateCellContent();
}

void DNRootCell::observeValueForKeyPath(const std::string& keyPath) {
    const auto node = data();
    if (!node) return;
    if (keyPath == "thumbnail") {
        // A node without a thumbnail stops the spinner all the same.
        if (const auto thumbnail = nodeThumbnail())
            thumbnailView_->setImage(*thumbnail);
        else
            thumbnailView_->setNullImage();
    } else if (keyPath == "isPlaying" && isFocused()) {
        thumbnailView_->setPlayIconHidden(node->isPlaying());
    }
}

std::shared_ptr<DNImage> DNRootCell::nodeThumbnail() const {
    const auto node = fileNode();
    return node ? node->thumbnail() : nullptr;
}

void DNRootCell::stopObservingNode() {
    if (auto node = observedNode_.lock())
        for (const auto token : nodeObservers_) node->removeObserver(token);
    nodeObservers_.clear();
    observedNode_.reset();
}

void DNRootCell::removeFromSuperview() {
    stopObservingNode();
    DNCell::removeFromSuperview();
}

DNRootCell::~DNRootCell() {
    stopObservingNode();
    for (const auto token : controlObservers_) NotificationCenter::defaultCenter().removeObserver(token);
}

void DNRootCell::updateCellContent() {
    const auto node = fileNode();
    if (!node) return;
    if (const auto thumbnail = nodeThumbnail()) thumbnailView_->setImage(*thumbnail);
    showSourceName(*node);
    fillVideoTracks(*node);
    fillAudioTracks(*node);
    fillSubtitleTracks(*node);
    showTimeRange(*node);
    showOutputName(*node);
    showProfile(node->profile());
}

void DNRootCell::showSourceName(const DNFileNode& node) {
    trackName_original_->setStringValue(FileManager::lastPathComponent(node.path()));
    trackName_original_->setToolTip(node.path());
}

void DNRootCell::fillVideoTracks(const DNFileNode& node) {
    videoTracks_->removeAllItems();
    int tag = DNTrackMenuTagFirstTrack;
    for (const auto& track : node.videoTracks()) {
        // The frame as it stands upright: a portrait phone clip reads 1080x1920.
        const std::string size =
            std::to_string(track->uprightWidth()) + "x" + std::to_string(track->uprightHeight());
        DNCellAddTrackItem(*videoTracks_,
                           DNTimeStringFromSeconds(DNShownSecondsOfLength(track->duration())) + " " + size +
                               " " + track->codec(),
                           tag++);
    }
    selectTrackItem(*videoTracks_, node.setting()->videoIndex());
}

void DNRootCell::fillAudioTracks(const DNFileNode& node) {
    audioTracks_->removeAllItems();
    int tag = DNTrackMenuTagFirstTrack;
    for (const auto& track : node.audioTracks()) DNCellAddTrackItem(*audioTracks_, audioTitle(*track), tag++);
    if (audioTracks_->numberOfItems() == 0)
        DNCellAddTrackItem(*audioTracks_, localizedString("No Audio"), DNTrackMenuTagNone);
    selectTrackItem(*audioTracks_, node.setting()->audioIndex());
}

void DNRootCell::fillSubtitleTracks(const DNFileNode& node) {
    subtitleTracks_->removeAllItems();
    const auto& tracks = node.subtitleTracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        DNCellAddTrackItem(*subtitleTracks_,
                           DNFilledFormat(localizedString("Track%d [%@]"),
                                          {std::to_string(number), subtitleLabel(*tracks[i])}),
                           DNTrackMenuTagFirstTrack + static_cast<int>(i));
    }
    if (tracks.empty()) {
        DNCellAddTrackItem(*subtitleTracks_, localizedString("No Subtitle"), DNTrackMenuTagNone);
        DNCellAddTrackItem(*subtitleTracks_, localizedString("Load Subtitle..."), DNTrackMenuTagLoadSubtitle);
        subtitleTracks_->selectItemAtIndex(0);
        return;
    }
    subtitleTracks_->menu()->addItem(MenuItem::separatorItem());
    DNCellAddTrackItem(*subtitleTracks_, localizedString("Load Subtitle..."), DNTrackMenuTagLoadSubtitle);
    DNCellAddTrackItem(*subtitleTracks_, localizedString("Disabled Subtitle"), DNTrackMenuTagDisableSubtitle);
    // The subtitle that is converted: with the switch off, none, whatever track it keeps.
    // Only the tracks themselves can be chosen by index; anything else means no subtitle.
    const std::int32_t index = node.convertedSubtitleIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < tracks.size())
        subtitleTracks_->selectItemAtIndex(index);
    else
        subtitleTracks_->selectItemWithTag(DNTrackMenuTagDisableSubtitle);
}

void DNRootCell::showTimeRange(const DNFileNode& node) {
    // A node whose video index names no track shows the whole of its first track, or nothing.
    if (!node.selectedVideoTrack()) {
        const auto& tracks = node.videoTracks();
        const std::int32_t whole =
            tracks.empty() || !tracks.front() ? 0 : DNShownSecondsOfLength(tracks.front()->duration());
        duration_output_->setAttributedStringValue(DNTrimRangeAttributedString(0, whole, whole));
        return;
    }
    // The trim is on the file's clock, in the whole seconds the editor shows.
    const double length = node.lengthSeconds();
    const std::int32_t whole = DNShownSecondsOfLength(length);
    const auto& setting = *node.setting();
    std::int32_t start = 0;
    std::int32_t end = whole;
    if (setting.trimEnable()) {
        start = static_cast<std::int32_t>(node.trimStartTime());
        end = static_cast<std::int32_t>(node.trimEndTime());
        // A trim that keeps a part of a second ends at one second.
        if (end == 0) end = DNShownSecondsOfLength(setting.trimEndPercent() * length);
    }
    duration_output_->setAttributedStringValue(DNTrimRangeAttributedString(start, end, whole));
}

void DNRootCell::showOutputName(const DNFileNode& node) {
    const auto& info = node.nodeInfo();
    if (!info) return;
    const auto& profile = node.profile();
    const std::string name =
        DNFileNameWithExtension(info->outputName(), profile ? profile->fileNameSuffix() : std::string(), 1);
    trackName_output_->setStringValue(name);
    info->setOutputName(name);
}

void DNRootCell::showProfile(const std::shared_ptr<DNProfile>& profile) {
    DNCellShowTargetFormat(*profileName_, *profileView_, profile);
}
