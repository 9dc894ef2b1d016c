// What the main window does for its buttons, menu items and sliders.
#include <algorithm>
#include <cassert>
#include <map>
#include <set>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXAction.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "app/NXAppController.h"
#include "app/NXAppControllerSteps.h"
#include "app/about/NXAboutInfoController.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "app/updates/DNYTBUpdateController.h"
#include "camera/NXCameraRecorderController.h"
#include "controls/DNButton.h"
#include "controls/DNFolderAlerts.h"
#include "controls/DNMenuButton.h"
#include "controls/NXOnOffSwitchControl.h"
#include "controls/NXSlider.h"
#include "controls/NXWindowTransition.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNGraphicsNode.h"
#include "model/DNVideoEditProtocol.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Nib.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"
#include "playerModel/NXQVPlayerControl.h"
#include "screenrecord/DNSRWindowController.h"
#include "tableView/DNCell.h"
#include "tableView/NXMediaTableView.h"
#include "youtube/views/NXYoutubeControlller.h"

using platform::Control;
using platform::MenuItem;

// --- adding sources

void NXAppController::loadVideos(Control*) {
    // If files can join the list, the open panel comes at once. Otherwise the user is asked first,
    // and the step handed to the question opens the panel with the replacing flag, which only
    // changes the callback that receives the loaded nodes.
    if (canAddMediaWithType(MediaKindFiles)) {
        verificationBlockForAddVideo();
    } else {
        askForMakeSoure2ClearAdded(
            replacingStep([](NXAppController& c) { c.verificationBlockForAddVideo(true); }));
    }
}

void NXAppController::loadPhotos(Control*) {
    // The same test disables this action in validateActions; it is repeated here because the
    // method can also be reached without going through a menu item or button.
    if (!hasRowForMediaType(1)) return;
    if (canAddMediaWithType(MediaKindFiles)) {
        verificationBlockForAddPhoto();
    } else {
        askForMakeSoure2ClearAdded(
            replacingStep([](NXAppController& c) { c.verificationBlockForAddPhoto(true); }));
    }
}

void NXAppController::verificationBlockForAddVideo(bool replacingDisc) {
    if (!loadFileLoader()) return;
    // Must be read before the panel opens: once a node has loaded, the list no longer tells
    // whether it started out empty.
    private_flag.isNeedPreSelect = mediaFiles_->empty();
    fileLoader->showVideoLoaderWithOpenPanel_withLoadBlocker(
        mainWindow, actionFor(replacingDisc ? &NXAppController::block_loadVideoNodeReplacingDisc
                                            : &NXAppController::block_loadVideoNode));
}

void NXAppController::verificationBlockForAddPhoto(bool replacingDisc) {
    if (!loadFileLoader()) return;
    private_flag.isNeedPreSelect = mediaFiles_->empty();
    // When a disc is being replaced, photos use the same callback as videos. Only the plain case
    // has a callback of its own, and that one forwards to the video one.
    fileLoader->showPhotoLoaderWithOpenPanel_withLoadBlocker(
        mainWindow, actionFor(replacingDisc ? &NXAppController::block_loadVideoNodeReplacingDisc
                                            : &NXAppController::block_loadPhotoNode));
}

void NXAppController::block_loadVideoNode(const NodePtr& node) {
    // Also reached from block_loadPhotoNode, so these guards cover both kinds. Nodes that arrive
    // after termination are dropped.
    if (!node || !tableView || private_flag.terminated) return;
    tableView->hiddenGroupForType(2);
    tableView->addMovieNode(node);
    updateTableView();
}

void NXAppController::block_loadPhotoNode(const NodePtr& node) {
    block_loadVideoNode(node);
}

void NXAppController::loadDVD(Control*) {
    verificationBlockForAddDVDTypeFile(0);
}

void NXAppController::dvdLoad_Disc(MenuItem*) {
    loadDVD(nullptr);
}

void NXAppController::dvdLoad_Path(MenuItem*) {
    verificationBlockForAddDVDTypeFile(1);
}

void NXAppController::dvdLoad_ISO(MenuItem*) {
    verificationBlockForAddDVDTypeFile(2);
}

// The kind is carried unchanged to showDVDChoosePanel: 0 opens the scanner panel, 1 the folder
// panel and 2 the ISO panel. Without the scanner's nib or a DVD row the request ends silently.
void NXAppController::verificationBlockForAddDVDTypeFile(std::int32_t kind) {
    if (!platform::Nib::isRegistered("NXDVDScaner") || !hasRowForMediaType(2)) return;
    if (!canAddMediaWithType(MediaKindDVD)) {
        // The step can run after this method has returned, so it holds the controller weakly: a
        // pending question does not keep it alive, and the step does nothing once it is gone. The
        // kind is captured by value for the same reason.
        std::weak_ptr<NXAppController> weak = weak_from_this();
        auto choose = std::make_shared<NXAppControllerStep>([weak, kind] {
            if (auto controller = weak.lock()) controller->showDVDChoosePanel(kind, true);
        });
        askForMakeSoure2ClearAdded(NXAction::actionWithTarget(choose, &NXAppControllerStep::run),
                                   MediaKindDVD);
        return;
    }
    private_flag.isNeedPreSelect = mediaFiles_->empty();
    showDVDChoosePanel(kind);
}

void NXAppController::showDVDChoosePanel(std::int32_t kind, bool replacingFiles) {
    // The assertion works only in builds without NDEBUG. In the others an unknown kind matches no
    // case, and no panel is shown.
    assert((kind >= 0 && kind <= 2) && "should NOT go here.");
    if (!loadDVDScanerPanel()) return;
    auto action = actionFor(replacingFiles ? &NXAppController::actionForDVDReplacingFiles
                                           : &NXAppController::actionForDVDScaner);
    switch (kind) {
        case 0:
            dvdScanerPanel->showScanerPanel(mainWindow, action);
            break;
        case 1:
            dvdScanerPanel->loadDVDFolderPanel(mainWindow, action);
            break;
        case 2:
            dvdScanerPanel->loadISOFilePanel(mainWindow, action);
            break;
    }
}

// --- tools and panels: each comes with its own window; without it the action does nothing

void NXAppController::youtubeDownloader(Control*) {
    // Tested before the preview is stopped, so a request that cannot be met leaves running
    // playback alone.
    if (!platform::Nib::isRegistered("NXYoutube")) return;
    stopPlayingMovieAnyway();
    showYoutubeInterface();
}

void NXAppController::showYoutubeInterface() {
    // A held controller means the downloader is already open, and a second request is ignored.
    // onYoutubeWindowWillClose empties the member, which is what allows it to be opened again.
    if (youtubeController_ || !mainWindow) return;
    youtubeController_ = NXYoutubeControlller::create();
    if (!youtubeController_) return;
    NXWindowTransition::transition()->flipWindow(mainWindow, youtubeController_->window(), true, nullptr);
}

void NXAppController::onYoutubeWindowWillClose() {
    // Moving the member out empties it first, so a repeated close notice finds nothing and
    // returns. The local variable keeps the controller alive while its window and file list are
    // read and the flip is started.
    auto downloader = std::move(youtubeController_);
    if (!downloader) return;
    flipBackFromTool(downloader->window(), downloader->fileListNeedToConvert());
}

void NXAppController::cameraRecord(Control*) {
    if (!platform::Nib::isRegistered("NXCameraRecord")) return;
    stopPlayingMovieAnyway();
    showCameraRecordInterface();
}

void NXAppController::screenRecord(Control*) {
    if (!platform::Nib::isRegistered("ScreenRecorder")) return;
    stopPlayingMovieAnyway();
    showScreenRecordInterface();
}

void NXAppController::showScreenRecordInterface() {
    if (screenRecorderController_ || !mainWindow) return;
    screenRecorderController_ = DNSRWindowController::create();
    if (!screenRecorderController_) return;
    // The recorder is prepared by a step given to the transition, not by a direct call. The step
    // holds it weakly, so a recorder closed before the step runs is neither kept alive nor
    // prepared.
    std::weak_ptr<DNSRWindowController> recorder = screenRecorderController_;
    auto ready = std::make_shared<NXAppControllerStep>([recorder] {
        if (auto controller = recorder.lock()) controller->createCaptureRecorder();
    });
    NXWindowTransition::transition()->flipWindow(mainWindow, screenRecorderController_->window(), true,
                                                 NXAction::actionWithTarget(ready, &NXAppControllerStep::run));
}

void NXAppController::onDNScreenRecorderWillDisappear() {
    // Takes the recorder out of its member in the same way as the downloader, so the close is
    // handled once and showScreenRecordInterface can create a new one afterwards.
    auto recorder = std::move(screenRecorderController_);
    if (!recorder) return;
    flipBackFromTool(recorder->window(), recorder->fileListNeedToConvert());
}

void NXAppController::showCameraRecordInterface() {
    if (cameraRecorderController_ || !mainWindow) return;
    cameraRecorderController_ = NXCameraRecorderController::create();
    if (!cameraRecorderController_) return;
    // Follows the same pattern as the screen recorder: a weak reference inside the step, with
    // getReadyToRecord left to the transition's action.
    std::weak_ptr<NXCameraRecorderController> recorder = cameraRecorderController_;
    auto ready = std::make_shared<NXAppControllerStep>([recorder] {
        if (auto controller = recorder.lock()) controller->getReadyToRecord();
    });
    NXWindowTransition::transition()->flipWindow(
        mainWindow, cameraRecorderController_->window(), true,
        NXAction::actionWithTarget(ready, &NXAppControllerStep::run));
}

void NXAppController::onCameraRecorderWindowWillClose() {
    auto recorder = std::move(cameraRecorderController_);
    if (recorder) flipBackFromTool(recorder->window(), recorder->fileListNeedToConvert());
}

void NXAppController::flipBackFromTool(const std::shared_ptr<platform::Window>& toolWindow,
                                       const std::vector<std::string>& files) {
    if (!toolWindow || !mainWindow) return;
    const platform::Rect from = toolWindow->frame(), main = mainWindow->frame();
    // Centres the main window on the tool window, so the flip happens in place even if the tool
    // was moved. With a tool window whose middle is at x 700 and a main window 900 wide, the
    // origin's x becomes 700 - 450 = 250.
    mainWindow->setFrameOrigin({from.midX() - main.width() / 2, from.midY() - main.height() / 2});
    std::shared_ptr<NXAction> addFiles;
    // The tool's files are added only if the list can take files right now; no replacing question
    // is asked here. Otherwise addFiles stays null and the windows still flip back.
    if (!files.empty() && canAddMediaWithType(MediaKindFiles)) {
        // The file list is copied into the step, since the caller's vector may be gone by the time
        // the transition runs it.
        std::weak_ptr<NXAppController> weak = weak_from_this();
        auto add = std::make_shared<NXAppControllerStep>([weak, files] {
            if (auto controller = weak.lock()) controller->addFilesFromContentOfFilesWithDelay(files);
        });
        addFiles = NXAction::actionWithTarget(add, &NXAppControllerStep::run);
    }
    NXWindowTransition::transition()->flipWindow(toolWindow, mainWindow, false, addFiles);
}

void NXAppController::onAbout(Control*) {
    if (!mainWindow || !loadAboutInfoController()) return;
    aboutInfoController->showWithInWindow(*mainWindow);
}

void NXAppController::setting(Control*) {
    if (!loadMainSettingController()) return;
    mainSettingController->setDelegate(this);
    mainSettingController->showSettingPanelAttench2Window(mainWindow);
}

void NXAppController::checkNewVersion(Control*) {
    if (!loadUpdateController()) return;
    u2bUpdateController->showUpgradePanel(mainWindow);
}

// --- preview

void NXAppController::playbackSelected(Control*) {
    announceVideoLoading([this] {
        // The button works as a toggle: a player that has begun is stopped and its players
        // terminated, whatever is selected. Only when none has begun does the last selected row
        // start playing.
        if (qvplayerControl->isPlayerBegin()) {
            qvplayerControl->stopPlay();
            qvplayerControl->terminatePlayers();
            return;
        }
        if (!tableView) return;
        const auto selected = tableView->viewSelectedCell();
        if (selected.empty()) return;
        const auto path = selected.back()->nodePath();
        // A row may have no path, and a path may no longer lead to a node; both cases end without
        // starting playback.
        if (!path) return;
        NodePtr node = tableView->mediaNodeAtPath(path);
        if (!node) return;
        qvplayerControl->startPlaybackWithNode(node);
    });
}

void NXAppController::setPreviewButtonImages(DNButton& button, const std::string& image,
                                             const std::string& pressedImage) {
    button.setImage(platform::Image::imageNamed(image));
    button.setAlternateImage(platform::Image::imageNamed(pressedImage));
}

void NXAppController::pausePlayback(Control*) {
    if (!qvplayerControl->isPlayerStartedPlaying()) return;
    qvplayerControl->pauseOrContinue();
    // The timer's handle doubles as the pause state. Non-zero means the preview was running, so
    // this click shows the continue images and cancels the timer; zero means it was paused, so the
    // pause images and a new timer come back. Resetting it to 0 after the cancel is essential, or
    // the next click would take the pause branch again.
    if (time_recoder_) {
        if (pauseAndGoon)
            setPreviewButtonImages(*pauseAndGoon, "right_continue.png", "right_continue_down.png");
        platform::RunLoop::main().cancel(time_recoder_);
        time_recoder_ = 0;
    } else {
        if (pauseAndGoon) setPreviewButtonImages(*pauseAndGoon, "right_pause.png", "right_pause_down.png");
        std::weak_ptr<NXAppController> weak = weak_from_this();
        // Calls playbackTimer once a second. The weak reference keeps the timer from extending the
        // controller's life.
        time_recoder_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0, [weak] {
            if (auto controller = weak.lock()) controller->playbackTimer();
        });
    }
}

void NXAppController::makeFullScreen(Control*) {
    if (!qvplayerControl->isPlayerStartedPlaying()) return;
    // Mode 1 is treated as full screen and leaves it; any other mode enters it.
    if (qvplayerControl->playbackMode() == 1) {
        qvplayerControl->exitFullScreenMode();
    } else {
        qvplayerControl->playbackVideoInFullScreenMode();
    }
}

void NXAppController::getSnapshot(Control*) {
    qvplayerControl->getSnapshotAtCurrentTime();
}

void NXAppController::openSelectedFile(Control*) {
    const std::string folder = qvplayerControl->snapshotSavePath();
    // An empty path means there is no snapshot folder to show, so nothing is opened.
    if (!folder.empty()) DNOpenFolderOrShowItsPath(folder, mainWindow);
}

void NXAppController::durationValueChanged(Control* sender) {
    if (!sender) return;
    qvplayerControl->seekToDuration(sender->doubleValue());
    // Paused, the timer is off: the labels still follow the seek.
    playbackTimer();
}

void NXAppController::volumeValueChanged(Control* sender) {
    if (sender) qvplayerControl->setVideoVolume(sender->doubleValue());
}

// --- sources in the list

void NXAppController::mergerSelected(Control*) {
    if (!tableView || !hasRowForMediaType(5)) return;
    const auto nodes = tableView->viewSelectedNodes();
    // A group already in the selection takes precedence: the first selected row of type 5 becomes
    // the target for the whole selection and the method returns. A new group is considered only
    // when no such row is selected.
    for (const auto& cell : tableView->viewSelectedCell()) {
        const NodePtr node = cell->data();
        if (node && node->mediaType() == 5) {
            tableView->mergeMovieNodes_toGroup(nodes, cell->nodePath());
            tableView->reloadData();
            return;
        }
    }
    // A new group joins files: a file selected alone stays a file.
    const auto isPlainFile = [](const NodePtr& node) { return node && node->mediaType() == 0; };
    // Only nodes of media type 0 count. One file selected with one photo show gives 1 and nothing
    // happens; two files give 2 and the merge goes ahead.
    if (std::count_if(nodes.begin(), nodes.end(), isPlainFile) < 2) return;
    tableView->mergeMovieNodes(nodes);
    tableView->reloadData();
}

void NXAppController::renameSelected(Control*) {
    if (!tableView) return;
    const auto selected = tableView->viewSelectedCell();
    if (selected.empty()) return;
    // Renaming takes the first selected row, whereas playback and the info window take the last.
    std::shared_ptr<DNCell> cell = selected.front();
    const NodePtr node = cell->data();
    // A title is renamed through its DVD, so editing moves to the parent's row. That row may not
    // exist, hence the check before the edit state is set.
    if (node && node->mediaType() == 3) {
        if (auto parent = node->parent()) cell = DNCell::cellOfNode(parent.get());
    }
    if (cell) cell->setEditState(true);
}

void NXAppController::editSelected() {
    // More than one selected row is refused, and so is none, which also makes front() below valid.
    if (!tableView || tableView->viewSelectedCell().size() != 1) return;
    stopPlayingMovieAnyway();
    openEditor(tableView->viewSelectedCell().front()->data(), DNVideoEditorTabIndexGeneral);
}

void NXAppController::openEditor(const NodePtr& given, int tabIndex) {
    NodePtr node = given;
    // The editor works on the DVD, so a title is replaced by its parent after being marked as the
    // selected one. A title without a parent leaves node null and nothing opens.
    if (auto title = std::dynamic_pointer_cast<DNDVDTitle>(node)) {
        node = title->parent();
        if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) dvd->setTitleSelected(title->index());
    }
    if (!node) return;
    // Both the class and media type 1 must match. A graphics node of another type carries on to
    // the video editor's test below.
    if (auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node); show && show->mediaType() == 1) {
        if (!loadImageEditor()) return;
        imageEditor->setGraphicsNode(show);
        imageEditor->displayOnWindow(mainWindow);
        return;
    }
    // The order of these tests matters. A node that cannot be edited does not cause the editor to
    // be loaded, and isShown is asked only after loading has succeeded. An editor that is already
    // open keeps its node and tab.
    if (!std::dynamic_pointer_cast<DNVideoEditProtocol>(node) || !loadVideoEditor() || videoEditorController->isShown())
        return;
    videoEditorController->setTabViewAppearItemIndex(tabIndex);
    videoEditorController->setMediaNode(node);
    videoEditorController->displayVideoEditorPanel(mainWindow);
}

void NXAppController::infoOfSelected() {
    if (!tableView) return;
    const auto selected = tableView->viewSelectedCell();
    if (selected.empty()) return;
    // One shared window serves every request. It is given the main window first and then shown
    // with the last selected row's node.
    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
    info.setMainWindow(mainWindow);
    info.showWindowWithNode(selected.back()->data());
}

void NXAppController::removeSelected(Control*) {
    if (!tableView) return;
    const auto paths = tableView->viewSelectedCellPaths();
    if (paths.empty()) return;
    // A selection reported as -5 goes to the call that removes child nodes; any other value
    // removes the nodes at the paths themselves.
    if (tableView->viewSelectedType() == -5) {
        tableView->removeChildNodeAtPaths(paths);
    } else {
        tableView->removeNodeAtPaths(paths);
    }
}

void NXAppController::clearAll(Control*) {
    if (tableView) tableView->clearAll();
}

// --- output folder

void NXAppController::browseToSelectOutputFolder(Control*) {
    auto panel = platform::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    // The panel starts from the stored output folder, even if the text field shows something else.
    panel->setDirectory(DNSetting::shareSetting()->appSetting()->videoOutputDirectory());
    panel->setTitle(platform::localizedString("Choose Output Folder"));
    std::weak_ptr<NXAppController> weak = weak_from_this();
    // The callback captures the panel because the chosen path is read from it only after the user
    // has answered. The answer is reduced to 1 for OK and 0 for the rest, which is what
    // openBrowseOutputPanelDidEnd tests.
    panel->beginSheetModalForWindow(mainWindow.get(), [weak, panel](platform::ModalResponse code) {
        if (auto controller = weak.lock()) {
            controller->openBrowseOutputPanelDidEnd(code == platform::ModalResponseOK ? 1 : 0, panel->path());
        }
    });
}

void NXAppController::openBrowseOutputPanelDidEnd(int returnCode, const std::string& chosenPath) {
    if (returnCode != 1 || chosenPath.empty()) return;
    // A refused folder returns before the field or the setting is touched, so the two keep their
    // previous values. An accepted one updates the field if there is one, then the setting, and is
    // then saved.
    if (DNRefuseUnwritableOutputFolder(chosenPath, mainWindow.get())) return;
    if (outputFolderField) outputFolderField->setStringValue(chosenPath);
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(chosenPath);
    DNSetting::shareSetting()->save();
}

void NXAppController::openOutputFolder(Control*) {
    // The field's text wins over the stored setting when the field exists, so what opens is the
    // folder the user sees.
    const std::string folder = outputFolderField
                                   ? outputFolderField->stringValue()
                                   : DNSetting::shareSetting()->appSetting()->videoOutputDirectory();
    if (!platform::FileManager::isDirectory(folder)) {
        showAlertSheet("The output folder does not exist.",
                       "It may have been moved, renamed or removed. Choose another output folder.", true);
        return;
    }
    DNOpenFolderOrShowItsPath(folder, mainWindow);
}

// --- merging all sources

void NXAppController::mergerExistNodeAction(Control* sender) {
    auto* merge = dynamic_cast<NXOnOffSwitchControl*>(sender);
    if (!merge) return;
    // The switch is frozen for half a second against rapid toggling. The thaw is scheduled before
    // the early returns below; placed after them, a click on an empty list would leave the switch
    // frozen.
    merge->setFreeze(true);
    std::weak_ptr<NXAppController> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(0.5, [weak] {
        if (auto controller = weak.lock()) controller->autoEnableMergeButton();
    });
    const bool on = merge->state() == platform::OnState;
    // Saved before the list is examined, so the choice is remembered even when there is nothing to
    // merge yet.
    platform::UserDefaults::standard().setBool(on, NXMergeExistsMediaNodeKey);
    if (!tableView || mediaFiles_->empty()) return;
    // The last source stands for the kind of the whole list. typeid asks for exactly DNDVDNode, so
    // a derived class would not match. Discs are not grouped in the table; each DVD just gets the
    // flag.
    if (typeid(*mediaFiles_->back()) == typeid(DNDVDNode)) {
        for (const NodePtr& node : *mediaFiles_) {
            if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) dvd->setMergeIntoOne(on);
        }
        return;
    }
    // A single source that is not a group can be neither merged nor split, so both directions end
    // here.
    if (mediaFiles_->size() == 1 && !mediaFiles_->front()->isGroupNode()) return;
    if (on) {
        if (mediaFiles_->size() < 2) return;
        // Merging works on a copy of the list, so the nodes handed over stay the same even if the
        // merge rearranges mediaFiles_.
        tableView->mergeMovieNodes(std::vector<NodePtr>(*mediaFiles_));
    } else {
        // Switching off undoes only a merge of everything, where the list is exactly one group. A
        // group listed next to another file is left alone.
        if (mediaFiles_->size() != 1 || !mediaFiles_->front()->isGroupNode()) return;
        auto cell = DNCell::cellOfNode(mediaFiles_->front().get());
        if (!cell) return;
        tableView->ungroupMergedGroup(cell->nodePath());
    }
    tableView->reloadData();
}

void NXAppController::autoEnableMergeButton() {
    if (mergeAllButton) mergeAllButton->setFreeze(false);
}

// --- conversion

void NXAppController::onStartConvertClick(Control*) {
    // Comes before the checks, so the preview ends even when the conversion is then refused.
    qvplayerControl->terminatePlayers();
    if (mediaFiles_->empty()) {
        showAlertSheet("No media source!", "", false);
        return;
    }
    // For a list ending in a DVD, one selected title on any disc is enough. Two discs with no
    // title chosen stop here; choosing one title on the second lets both pass.
    if (typeid(*mediaFiles_->back()) == typeid(DNDVDNode)) {
        bool anyTitle = false;
        for (const NodePtr& node : *mediaFiles_) {
            for (const NodePtr& child : node->children()) {
                if (auto title = std::dynamic_pointer_cast<DNDVDTitle>(child); title && title->isSelected())
                    anyTitle = true;
            }
        }
        if (!anyTitle) {
            showAlertSheet("No DVD Title Selected!", "Please select a DVD title to rip.", false);
            return;
        }
    }
    // The stored setting is checked, not the text field.
    const std::string folder = DNSetting::shareSetting()->appSetting()->videoOutputDirectory();
    if (!platform::FileManager::isDirectory(folder)) {
        showAlertSheet("Invalid Output Directory!",
                       "The destination folder you specified is an invalid path! You must specify a valid "
                       "directory name.",
                       true);
        return;
    }
    // Tested only once the folder is known to exist, so a missing folder and a read-only one get
    // different messages.
    if (!DNFolderTakesNewFiles(folder)) {
        showAlertSheet("The output folder cannot be written to.",
                       "You may not have permission to write there, or the disk is read-only. Choose another "
                       "output folder.",
                       true);
        return;
    }
    DNLog("start button click. convert...");
    startConvertProgressView();
}

// --- what this build can do

void NXAppController::validateActions() {
    using platform::Nib;
    const bool files = Nib::isRegistered("DNFileLoader") && hasRowForMediaType(0);
    const bool photos = Nib::isRegistered("DNFileLoader") && hasRowForMediaType(1);
    // A disc needs two kinds of row, one for the DVD and one for its titles, so both must be
    // present.
    const bool discs = Nib::isRegistered("NXDVDScaner") && hasRowForMediaType(2) && hasRowForMediaType(3);
    const bool groups = hasRowForMediaType(5);
    const std::map<std::string, bool> enabled = {
        {"loadVideos", files},
        {"loadPhotos", photos},
        {"dvdLoad_Disc", discs},
        {"dvdLoad_Path", discs},
        {"dvdLoad_ISO", discs},
        {"mergerSelected", groups},
        {"editSelected", Nib::isRegistered("VideoEditor") || Nib::isRegistered("DNImageEditor")},
        {"infoOfSelected", Nib::isRegistered("FloatInfo")},
        {"setting", Nib::isRegistered("MainSetting")},
        {"checkNewVersion", Nib::isRegistered("TYTBUpdateForm")},
        {"onAbout", Nib::isRegistered("NXAboutPanel")},
        {"youtubeDownloader", Nib::isRegistered("NXYoutube")},
        {"cameraRecord", Nib::isRegistered("NXCameraRecord")},
        {"screenRecord", Nib::isRegistered("ScreenRecorder")},
    };
    auto isEnabled = [&](const std::string& action) {
        const auto found = enabled.find(action);
        // An action without an entry counts as available. To make one depend on a nib or a row,
        // add it to the table above.
        return found == enabled.end() || found->second;
    };
    // While a batch runs only what leaves the list and the output folder alone stays usable; the
    // menus show the others disabled.
    const bool converting = progressController && progressController->isRunning();
    // These names are combined with the availability table: an action missing from both tables is
    // enabled while idle and disabled during a batch, while onAbout stays usable but still needs
    // its panel.
    const std::set<std::string> usableWhileConverting = {"openOutputFolder", "infoOfSelected", "onAbout"};
    for (const auto& [action, item] : actionMenuItems) {
        if (item) item->setEnabled(isEnabled(action) && (!converting || usableWhileConverting.count(action)));
    }
    // An item of a menu that opens a submenu of actions (Add DVD) is live while one of them is.
    for (const auto& [action, item] : actionMenuItems) {
        // Needs a pass of its own because it reads the enabled state of sibling items, which is
        // complete only after the first loop. Here submenu is the menu that contains the item, and
        // parent the one that holds its opener.
        platform::Menu* submenu = item ? item->menu() : nullptr;
        platform::Menu* parent = submenu ? submenu->supermenu() : nullptr;
        if (!parent || !parent->supermenu()) continue;  // the menu bar's own menus stay open
        for (const auto& opener : parent->items()) {
            if (!opener || opener->submenu().get() != submenu) continue;
            const auto& children = submenu->items();
            // If the three disc actions are all disabled and the submenu holds nothing else
            // enabled, the opener is disabled too; one enabled child is enough to keep it live.
            // Null entries are skipped.
            opener->setEnabled(std::any_of(children.begin(), children.end(),
                                           [](const auto& child) { return child && child->isEnabled(); }));
        }
    }
    // Pairs each button with the action name whose availability it follows, so a button and its
    // menu item use the same table. Buttons may be null and are then skipped.
    const std::pair<std::shared_ptr<DNButton>, const char*> buttons[] = {
        {videoLoadButton, "loadVideos"}, {photoLoadButton, "loadPhotos"},
        {DVDLoadButton, "dvdLoad_Disc"}, {youtubeDownloadButton, "youtubeDownloader"},
        {cameraButton, "cameraRecord"},  {recordBUtton, "screenRecord"},
        {settingButton, "setting"},      {checkNewButton, "checkNewVersion"},
    };
    for (const auto& [button, action] : buttons) {
        // Only availability counts here; the converting state is applied to the menu items alone.
        if (button) button->setEnabled(isEnabled(action));
    }
    if (mergeAllButton) mergeAllButton->setEnabled(groups);
    // This button has no entry of its own and follows that of the about panel.
    if (cudaButton) cudaButton->setEnabled(isEnabled("onAbout"));
}
