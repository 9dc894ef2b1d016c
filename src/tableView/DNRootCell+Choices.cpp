// What the user chooses in a file row: tracks, an external subtitle file, the output name.
#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "assistants/DNFileLoader.h"
#include "model/DNFileNode.h"
#include "model/DNNodeInfoProtocol.h"
#include "model/DNProfileProtocol.h"
#include "platform/foundation/FileManager.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/SavePanel.h"
#include "tableView/DNCellOutputName.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

// Limits what the panel offers by extension only; whether the chosen file can be used is checked
// after the panel ends.
const std::vector<std::string> SubtitleFileTypes = {"srt", "ass", "ssa", "json", "aqt", "sub"};

}  // namespace

// Selects the row without touching the node, so opening a menu is enough to select it, even when
// no item is then chosen.
void DNRootCell::onNSPopUpButtonWillPopUpNotification() {
    if (const auto table = hostTable()) table->cellSelected(self(), false);
}

void DNRootCell::onVideoTrackChanged() {
    const auto node = fileNode();
    if (!node || node->videoTracks().empty()) return;
    // fillVideoTracks adds one item per track in order, so the item's position is the track's
    // index.
    node->setting()->setVideoIndex(videoTracks_->indexOfSelectedItem());
    // The time range is the chosen track's.
    showTimeRange(*node);
}

void DNRootCell::onAudioTrackChanged() {
    const auto node = fileNode();
    // A file without audio has a single "No Audio" item at position 0. Without the tag check,
    // choosing it would store index 0 for a track that does not exist.
    if (!node || audioTracks_->selectedTag() == DNTrackMenuTagNone) return;
    node->setting()->setAudioIndex(audioTracks_->indexOfSelectedItem());
}

void DNRootCell::onSubtitleTrackChanged() {
    const auto node = fileNode();
    if (!node) return;
    auto& setting = *node->setting();
    // The menu mixes tracks with commands, so the tag decides and not the position. With two
    // tracks the items are track 0, track 1, a separator at 2, "Load Subtitle..." at 3 and
    // "Disabled Subtitle" at 4.
    switch (subtitleTracks_->selectedTag()) {
        case DNTrackMenuTagNone:
            return;
        case DNTrackMenuTagLoadSubtitle:
            // Nothing is stored yet. The menu may stand on the load command until the sheet ends
            // and updateCellContent selects the right item again.
            loadExtSubtitle();
            return;
        case DNTrackMenuTagDisableSubtitle:
            setting.setSubtitleEnable(false);
            // An index of -1 names no track; choosing a track later sets both the switch and the
            // index again.
            setting.setSubtitleIndex(-1);
            return;
        default:
            // The track items come first, so an item's index is its track's.
            setting.setSubtitleEnable(true);
            setting.setSubtitleIndex(subtitleTracks_->indexOfSelectedItem());
    }
}

void DNRootCell::loadExtSubtitle() {
    auto panel = OpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes(SubtitleFileTypes);
    panel->setTitle(localizedString("Choose a Subtitle File"));
    panel->setIdentifier("subtitles");
    // Subtitles mostly lie beside their film.
    if (const auto node = fileNode()) panel->setDefaultDirectory(FileManager::deletingLastPathComponent(node->path()));
    // The sheet may end after the row has left the list.
    std::weak_ptr<DNRootCell> weak = self();
    // The choice arrives later, in openSubtitlePanelDidEnd. The handler captures the panel because
    // it reads the chosen paths from it.
    panel->beginSheetModalForWindow(window(), [weak, panel](ModalResponse response) {
        if (const auto row = weak.lock()) row->openSubtitlePanelDidEnd(*panel, response);
    });
}

void DNRootCell::openSubtitlePanelDidEnd(const OpenPanel& panel, ModalResponse returnCode) {
    const auto node = fileNode();
    if (node && returnCode == ModalResponseOK && !panel.paths().empty()) {
        const std::string path = panel.paths().back();
        // An empty reason means that the file can be loaded; otherwise the node and its setting
        // stay as they are.
        const DNSkippedFile unreadable = DNFileLoader::reasonToPassOver(path);
        if (unreadable.reason.empty()) {
            node->subtitleTracks().push_back(DNTExtSubtitle::extSubtitleTrack(path));
            // The index is taken after the track was appended, so it names the new one: two tracks
            // become three, and index 2 is stored. The switch is turned on as well, since
            // subtitles may have been disabled before.
            node->setting()->setSubtitleIndex(static_cast<std::int32_t>(node->subtitleTracks().size()) - 1);
            node->setting()->setSubtitleEnable(true);
        } else {
            // The log gets the reason untranslated with its detail filled in, while the alert
            // below passes its texts through localizedString.
            DNLog("The subtitle file %s was not loaded: it %s.", path.c_str(),
                  DNFilledFormat(unreadable.reason, {unreadable.detail}).c_str());
            auto alert = Alert::alertWithMessageText(
                localizedString("The subtitle file cannot be loaded."), "", "", "",
                DNFileLoader::skippedFilesText(
                    {unreadable}, [](const std::string& text) { return localizedString(text); }));
            alert->setAlertStyle(AlertStyle::Warning);
            // No handler is needed: the row's content is refreshed below without waiting for the
            // alert to be dismissed.
            alert->beginSheetModalForWindow(window(), {});
        }
    }
    // After a cancel or a refusal the previous choice shows again.
    updateCellContent();
}

// Asks the node for its two protocols instead of casting to DNFileNode. A missing node or one
// without output information ends the method, while a missing profile only means an empty suffix.
// The local shared pointer keeps the node alive while the raw protocol pointers are in use.
void DNRootCell::onVideoOutputNameDidChanged() {
    const auto node = data();
    const auto* named = dynamic_cast<const DNNodeInfoProtocol*>(node.get());
    const auto info = named ? named->nodeInfoOfSelectTrack() : nullptr;
    if (!info) return;
    const auto* profiled = dynamic_cast<const DNProfileProtocol*>(node.get());
    const auto profile = profiled ? profiled->curProfileOfSelectTrack() : nullptr;
    DNCellCommitOutputName(*trackName_output_, *info, profile ? profile->fileNameSuffix() : std::string());
}
