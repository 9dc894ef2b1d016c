// Adding files by path, the rule that keeps DVD sources and file sources apart, the conflict
// question, apply to all, and adding a scanned DVD.

#include <utility>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXAction.h"
#include "app/NXAppController.h"
#include "app/NXAppControllerSteps.h"
#include "app/updates/DNUpdateCheckThreads.h"
#include "app/updates/DNYTBUpdateController.h"
#include "controls/NXOnOffSwitchControl.h"
#include "model/DNDVDNode.h"
#include "model/DNNodeTagController.h"
#include "panels/NXProfileController.h"
#include "panels/NXSoundOnlyProfileRefusal.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/TextField.h"
#include "playerModel/NXQVPlayerControl.h"
#include "tableView/NXMediaTableView.h"

void NXAppController::addFilesFromContentOfFilesWithDelay(const std::vector<std::string>& paths) {
    std::weak_ptr<NXAppController> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(0.75, [weak, paths] {
        if (auto controller = weak.lock()) controller->addFilesFromContentOfFiles(paths);
    });
}

// Files opened from the desktop, the command line or a later launch load like dropped files: on
// the loader's thread, behind its sheet, which waits while another sheet is up. A list that holds
// a DVD takes no files, as for every other way of adding them.
void NXAppController::addFilesFromContentOfFiles(const std::vector<std::string>& paths, bool replacingDisc) {
    // No request, so no first-load chooser is due: the flag stays as the last real request left it.
    if (paths.empty()) return;
    private_flag.isNeedPreSelect = mediaFiles_->empty();
    if (!replacingDisc && !canAddMediaWithType(MediaKindFiles)) {
        askForMakeSoure2ClearAdded(
            replacingStep([paths](NXAppController& c) { c.addFilesFromContentOfFiles(paths, true); }));
        return;
    }
    if (!loadFileLoader()) {
        DNLog("The file loader could not be made; %zu files were not added.", paths.size());
        return;
    }
    fileLoader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
        mainWindow, paths,
        actionFor(replacingDisc ? &NXAppController::block_loadDragVideoNodeReplacingDisc
                                : &NXAppController::block_loadDragVideoNode));
}

void NXAppController::stopPlayingMovieAnyway() {
    if (qvplayerControl->isPlayerBegin()) qvplayerControl->stopPlay();
}

void NXAppController::updateTableView() {
    if (!tableView) return;
    tableView->scrollViewToTopOrBottom(false);
    tableView->reloadData();
}

void NXAppController::checkAppNewVersion() {
    // Runs on its own thread and touches nothing of the controller until the answer is back on
    // the main thread; a failed fetch says nothing to the user.
    std::weak_ptr<NXAppController> weak = weak_from_this();
    DNUpdateCheckThreads::start([weak] {
        std::string failure;
        const bool newer = DNYTBUpdateController::hasNewVersion(&failure);
        DNUpdateCheckThreads::deliver([weak, newer, failure] {
            auto controller = weak.lock();
            if (!controller || controller->private_flag.terminated) return;
            if (!failure.empty()) DNLog("The launch-time update check failed: %s", failure.c_str());
            if (newer) controller->checkNewVersion(nullptr);
        });
    });
}

bool NXAppController::canAddMediaWithType(std::int32_t kind) const {
    if (mediaFiles_->empty()) return true;
    const bool listHoldsDVD = std::dynamic_pointer_cast<DNDVDNode>(mediaFiles_->back()) != nullptr;
    return listHoldsDVD ? kind == MediaKindDVD : kind == MediaKindFiles;
}

void NXAppController::setMergeAllOff() {
    if (mergeAllButton) mergeAllButton->setState(platform::OffState);
    platform::UserDefaults::standard().setBool(false, NXMergeExistsMediaNodeKey);
}

void NXAppController::askForMakeSoure2ClearAdded(std::shared_ptr<NXAction> action, std::int32_t adding) {
    if (platform::UserDefaults::standard().boolForKey(kNotPressentDiffType)) {
        if (action) action->exeDelay(0);
        return;
    }
    const bool disc = adding == MediaKindDVD;
    auto alert = platform::Alert::alertWithMessageText(
        platform::localizedString("Conflict between two media!"), platform::localizedString("Continue"),
        platform::localizedString("Cancel"), {},
        platform::localizedString(
            disc ? "The files now in the list will be removed from the list when the disc is added."
                 : "The disc now in the list will be removed from the list when the files are added."));
    alert->setShowsSuppressionButton(true);
    std::weak_ptr<NXAppController> weak = weak_from_this();
    alert->beginSheetModalForWindow(mainWindow.get(), [weak, alert, action](platform::ModalResponse code) {
        auto controller = weak.lock();
        if (!controller) return;
        const bool ticked =
            alert->suppressionButton() && alert->suppressionButton()->state() == platform::OnState;
        controller->askAlertDidEnd(code == platform::AlertDefaultReturn ? 1 : 0, ticked, action);
    });
}

// "Do not ask again" is kept only together with Continue: kept with Cancel, every later conflict
// would clear the list without asking, the opposite of what the user chose.
void NXAppController::askAlertDidEnd(int returnCode, bool suppressionTicked,
                                     const std::shared_ptr<NXAction>& action) {
    if (returnCode != 1) return;
    if (suppressionTicked) platform::UserDefaults::standard().setBool(true, kNotPressentDiffType);
    if (action) action->exeDelay(0.5f);
}

void NXAppController::clearForOtherKind() {
    setMergeAllOff();
    clearAll(nullptr);
}

void NXAppController::giveProfileToEveryEntry(const std::shared_ptr<DNProfile>& profile) {
    if (!profile) return;
    NXShowSoundOnlyRefusal(NXGiveProfileToNodes(profile, *mediaFiles_), mainWindow.get());
    // A row's output name takes the new profile's extension only when the row is shown again.
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}

void NXAppController::makeApply2All(const std::shared_ptr<DNProfile>& profile) {
    giveProfileToEveryEntry(profile);
    std::weak_ptr<NXAppController> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(0, [weak] {
        auto controller = weak.lock();
        if (controller && controller->profileController)
            controller->profileController->setChooserDoneAction(nullptr);
    });
}

void NXAppController::actionForDVDScaner(const NodePtr& node) {
    if (!node || !tableView) return;
    DNLog("will add Node to Table View");
    tableView->hiddenGroupForType(2);
    tableView->addMovieNode(node);
    DNLog("Finished add Node to Table View");
    if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node); dvd && typeid(*node) == typeid(DNDVDNode)) {
        tableView->unselectDvdNode();
        tableView->selectDvdNode(dvd);
    }
    DNLog("refresh Table View OK..");
}

// A source chosen after the user agreed to give up the listed ones of the other kind: only now,
// with the first of them loaded, do those go.
void NXAppController::addReplacingOtherKind(const NodePtr& node, std::int32_t adding, AddStep add) {
    if (!node || private_flag.terminated) return;
    if (replacement_.running) {
        replacement_.waiting.emplace_back(node, add);
        return;
    }
    if (canAddMediaWithType(adding)) {
        (this->*add)(node);
        return;
    }
    replacement_.running = true;
    clearForOtherKind();
    private_flag.isNeedPreSelect = true;
    // Those that waited join this source's add while it runs, behind it.
    std::weak_ptr<NXAppController> weak = weak_from_this();
    platform::RunLoop::main().perform([weak] {
        if (auto controller = weak.lock()) controller->listWaitingReplacements();
    });
    (this->*add)(node);
}

void NXAppController::listWaitingReplacements() {
    while (!replacement_.waiting.empty() && !private_flag.terminated) {
        const auto [node, add] = replacement_.waiting.front();
        replacement_.waiting.pop_front();
        (this->*add)(node);
    }
    replacement_.waiting.clear();
    replacement_.running = false;
    if (auto finished = std::exchange(replacement_.loadFinished, std::nullopt))
        onLoadMediaFinishedNotification(*finished);
}

void NXAppController::actionForDVDReplacingFiles(const NodePtr& node) {
    addReplacingOtherKind(node, MediaKindDVD, &NXAppController::actionForDVDScaner);
}

void NXAppController::block_loadVideoNodeReplacingDisc(const NodePtr& node) {
    addReplacingOtherKind(node, MediaKindFiles, &NXAppController::block_loadVideoNode);
}

void NXAppController::block_loadDragVideoNodeReplacingDisc(const NodePtr& node) {
    addReplacingOtherKind(node, MediaKindFiles, &NXAppController::block_loadDragVideoNode);
}

std::shared_ptr<NXAction> NXAppController::replacingStep(std::function<void(NXAppController&)> step) {
    std::weak_ptr<NXAppController> weak = weak_from_this();
    auto stored = std::make_shared<NXAppControllerStep>([weak, step = std::move(step)] {
        if (auto controller = weak.lock()) step(*controller);
    });
    return NXAction::actionWithTarget(stored, &NXAppControllerStep::run);
}

void NXAppController::resetMainAppViewVideoOutputFolder() {
    if (outputFolderField) {
        outputFolderField->setStringValue(DNSetting::shareSetting()->appSetting()->videoOutputDirectory());
    }
}
