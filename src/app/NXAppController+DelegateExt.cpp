// The main window as the media list's delegate: which row shows a node and what a row's request
// leads to.
#include <functional>
#include <map>

#include "Utilities/DNLogger.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "app/NXAppController.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/tagEditor/DNNodeTagEditor.h"
#include "controls/NXOnOffSwitchControl.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Window.h"
#include "playerModel/NXQVPlayerControl.h"
#include "tableView/DNDVDRootCell.h"
#include "tableView/DNDVDTitleCell.h"
#include "tableView/DNGroupCell.h"
#include "tableView/DNRootCell.h"
#include "tableView/DNRootPhotoCell.h"
#include "tableView/NXMediaTableView.h"

namespace {

using RowMaker = std::function<std::shared_ptr<DNCell>()>;

// The rows the list can show, by media type. A kind of source whose row is not here cannot be
// added, and the actions that add it stay disabled.
const std::map<std::int32_t, RowMaker>& rowMakers() {
    // A function-local static, built on the first call and then shared. A type with no entry, such
    // as 4, makes hasRowForMediaType answer false and needNodeCellForNode return null. The casts
    // bring the different cells to one pointer type so that a single map can hold their makers.
    static const std::map<std::int32_t, RowMaker> makers = {
        {0, [] { return std::static_pointer_cast<DNCell>(DNRootCell::cellNormal()); }},
        {1, [] { return std::static_pointer_cast<DNCell>(DNRootCell::cellNormal<DNRootPhotoCell>()); }},
        {2, [] { return std::static_pointer_cast<DNCell>(DNDVDRootCell::DVDRootCell()); }},
        {3, [] { return std::static_pointer_cast<DNCell>(DNDVDTitleCell::DVDTitleCell()); }},
        {5, [] { return std::static_pointer_cast<DNCell>(DNGroupCell::cellNormal()); }},
    };
    return makers;
}

}  // namespace

bool NXAppController::hasRowForMediaType(std::int32_t mediaType) {
    return rowMakers().count(mediaType) != 0;
}

// Returns null for a null node or a type missing from the map, so the caller has to cope with
// getting no cell.
std::shared_ptr<DNCell> NXAppController::needNodeCellForNode(const NodePtr& node) {
    if (!node) return nullptr;
    const auto found = rowMakers().find(node->mediaType());
    if (found == rowMakers().end()) return nullptr;
    std::shared_ptr<DNCell> cell = found->second();
    cell->setHostTable(tableView);
    cell->setData(node);
    return cell;
}

// Gives a height even where needNodeCellForNode gives no cell: a null node or an unlisted type
// gets 115, the same as files, photos and groups.
double NXAppController::cellHeightForNodePath(const NodePtr& node) {
    if (!node) return 115;
    switch (node->mediaType()) {
        case 3:
            return 30;
        case 2:
            return 85;
        default:
            return 115;
    }
}

// Needs exactly one selected row, yet the node comes from the path and not from the selection. The
// profile controller is loaded before it is used, and the node is set before the chooser is
// presented.
void NXAppController::movieViewCellRequestChangeCurrnetProfile(const std::shared_ptr<NXMediaPath>& path) {
    if (!loadProfileController() || !tableView || !mainWindow) return;
    if (tableView->viewSelectedCell().size() != 1) return;
    profileController->setMediaNode(topLevelNodeAtPath(path));
    profileController->setCancelButtonHidden(false);
    profileController->presentProfileChooseAttectToWindow(*mainWindow);
}

// Same conditions as the request above, but opens the controller as a sheet and leaves the cancel
// button's visibility untouched.
void NXAppController::movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>& path) {
    if (!loadProfileController() || !tableView || !mainWindow) return;
    if (tableView->viewSelectedCell().size() != 1) return;
    profileController->setMediaNode(topLevelNodeAtPath(path));
    profileController->beginSheetAtWindow(*mainWindow);
}

void NXAppController::movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>& path) {
    if (!loadNodeTagEditor() || !tableView) return;
    if (tableView->viewSelectedCell().size() != 1) return;
    nodeTagEditor->setMediaNode(topLevelNodeAtPath(path));
    nodeTagEditor->displayTagEditorOnWindow(mainWindow);
}

void NXAppController::movieViewCellRequestPlay() {
    if (!tableView) return;
    const auto selected = tableView->viewSelectedCell();
    if (selected.empty()) return;
    const NodePtr node = selected.back()->data();
    if (!node) return;
    // With a player already begun, the node is appended before stopPlay is called, so it is
    // already queued when playback is told to stop. Otherwise playback starts with it directly.
    if (qvplayerControl->isPlayerBegin()) {
        qvplayerControl->appendPlaybackItem(node);
        qvplayerControl->stopPlay();
    } else {
        qvplayerControl->startPlaybackWithNode(node);
    }
}

void NXAppController::movieViewCellRequestSetting(const std::shared_ptr<NXMediaPath>&) {}

void NXAppController::movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>& path) {
    // Subtitles are loaded in the editor, so this request also stops the preview and picks its
    // node the way any edit request does.
    movieViewCellRequestEdit_tabIdx(path, DNVideoEditorTabIndexSubtitle);
}

void NXAppController::movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>& path, int tabIndex) {
    stopPlayingMovieAnyway();
    // A title row edits its own title: the DVD's editor acts on the selected title.
    const NodePtr row = tableView ? tableView->mediaNodeAtPath(path) : nullptr;
    // openEditor turns a title into its parent DVD with that title selected. Passing the top-level
    // node for a title row would lose which title was meant. Without a table, row is null and the
    // top-level node is used.
    openEditor(row && row->mediaType() == NXMediaTypeDVDTitle ? row : topLevelNodeAtPath(path), tabIndex);
}

// Dropped sources of the other kind than the listed ones ask first, as the Add buttons do; the
// listed ones go only once a dropped one has loaded.
void NXAppController::movieViewDragedFilesEntered_ofType(const std::vector<std::string>& paths,
                                                         int contentType) {
    movieViewDropped(paths, contentType, false);
}

// The content types here are not the media types of the rows: 1 is video files, 2 DVD folders, 3
// ISO files and 4 photo folders, while media type 1 is a photo row. Other values do nothing.
void NXAppController::movieViewDropped(const std::vector<std::string>& paths, int contentType,
                                       bool replacing) {
    const bool disc = contentType == 2 || contentType == 3;
    // The second pass comes with replacing set and skips this test. The listed sources are still
    // there at that point, so testing again would only repeat the question. The step copies the
    // paths because it can run after this call has returned.
    if (!replacing && (disc || contentType == 1 || contentType == 4) &&
        !canAddMediaWithType(disc ? MediaKindDVD : MediaKindFiles)) {
        askForMakeSoure2ClearAdded(replacingStep([paths, contentType](NXAppController& c) {
                                       c.movieViewDropped(paths, contentType, true);
                                   }),
                                   disc ? MediaKindDVD : MediaKindFiles);
        return;
    }
    // Noted before any loader starts, because the first node to arrive makes the list non-empty.
    private_flag.isNeedPreSelect = mediaFiles_->empty();
    switch (contentType) {
        case 1:
            if (!loadFileLoader()) return;
            fileLoader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
                mainWindow, paths,
                actionFor(replacing ? &NXAppController::block_loadDragVideoNodeReplacingDisc
                                    : &NXAppController::block_loadDragVideoNode));
            break;
        case 4:
            // Photos need their own row as well as the loader. The check comes first, so the
            // loader is not created for sources the list could not show.
            if (!hasRowForMediaType(1) || !loadFileLoader()) return;
            fileLoader->showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(
                mainWindow, paths,
                actionFor(replacing ? &NXAppController::block_loadVideoNodeReplacingDisc
                                    : &NXAppController::block_loadDragPhotosNode));
            break;
        case 2:
            if (!loadDVDScanerPanel()) return;
            // DVD folders and ISO files report to the same two handlers. The replacing flag only
            // chooses between them.
            dvdScanerPanel->loadDVDFoldersProgressWithoutOpenPanel_files_action(
                mainWindow, paths,
                actionFor(replacing ? &NXAppController::actionForDVDReplacingFiles
                                    : &NXAppController::actionForDVDScaner));
            break;
        case 3:
            if (!loadDVDScanerPanel()) return;
            dvdScanerPanel->loadISOsProgressWithoutOpenPanel_files_action(
                mainWindow, paths,
                actionFor(replacing ? &NXAppController::actionForDVDReplacingFiles
                                    : &NXAppController::actionForDVDScaner));
            break;
        default:
            break;
    }
}

void NXAppController::movieViewWantAddFilms() {
    loadVideos(nullptr);
}

void NXAppController::movieViewCellUngroupBehavor() {
    // While the last source is still a group the merge switch stays as it is. With an empty list,
    // or a plain source at the end, it is turned off.
    if (!mediaFiles_->empty() && mediaFiles_->back()->isGroupNode()) return;
    setMergeAllOff();
}

void NXAppController::startConvertProgressView() {
    // startConvert returns silently without a progress controller, so it is loaded here first and
    // a failure is logged.
    if (!loadProgressController()) {
        DNLog("The progress sheet could not be made; nothing was converted.");
        return;
    }
    startConvert();
}

void NXAppController::block_loadDragVideoNode(const NodePtr& node) {
    // The loader reports through a callback that may come late: a null node, a missing table or an
    // application already terminating means there is nothing to add.
    if (!node || !tableView || private_flag.terminated) return;
    tableView->addMovieNode(node);
    tableView->hiddenGroupForType(2);
    tableView->reloadData();
}

void NXAppController::block_loadDragPhotosNode(const NodePtr& node) {
    if (!node || !tableView || private_flag.terminated) return;
    tableView->hiddenGroupForType(2);
    tableView->addMovieNode(node);
    updateTableView();
}
