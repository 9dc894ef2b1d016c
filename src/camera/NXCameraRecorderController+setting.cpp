// The camera recorder's device pop-ups and its settings sheet: every control stores its value the
// moment it changes; the sheet's OK only closes it.
#include "Utilities/NXCameraRecorderSetting.h"
#include "Utilities/Utilities.h"
#include "camera/NXCameraRecorderController.h"
#include "controls/DNButton.h"
#include "controls/DNFolderAlerts.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"
#include "screenrecord/DNAudioDeviceMenu.h"

// Both menus are made anew from the stored device lists, with the selection taken from the
// session's present inputs and not from the last click. A device that was clicked but could not be
// opened is therefore not passed on as selected.
void NXCameraRecorderController::buildDeviceMenus() {
    const std::pair<platform::PopUpButton*, DNAudioDeviceMenu> menus[] = {
        {videoDevicePopUp.get(), DNBuildAudioDeviceMenu(videoDevices_, selectedVideoDevice())},
        {audioDevicePopUp.get(), DNBuildAudioDeviceMenu(audioDevices_, selectedAudioDevice())},
    };
    for (const auto& [popUp, built] : menus) {
        // The menu goes in before the index, because the index counts the rows of the new menu.
        popUp->setMenu(built.menu);
        popUp->selectItemAtIndex(built.selectedIndex);
    }
}

// No selected item, or one that carries no device identifier, means no camera: the present one is
// then removed and nothing replaces it. The menus are rebuilt afterwards to show what the session
// really took.
void NXCameraRecorderController::onVideoDeviceChosen(platform::Control*) {
    auto item = videoDevicePopUp->selectedItem();
    setSelectedVideoDevice(item ? DNAudioDeviceUniqueID(*item) : std::nullopt);
    buildDeviceMenus();
}

void NXCameraRecorderController::onAudioDeviceChosen(platform::Control*) {
    auto item = audioDevicePopUp->selectedItem();
    setSelectedAudioDevice(item ? DNAudioDeviceUniqueID(*item) : std::nullopt);
    buildDeviceMenus();
}

// The sheet stays shut while a movie is being recorded or finished, so the recordings folder
// cannot be changed from it before the movie has been moved. The controls are filled from the
// settings at each opening.
void NXCameraRecorderController::recorderRequestSetting(platform::Control*) {
    if (isRecording() || isFinishing()) return;
    auto options = setting();
    targetFolderField->setStringValue(options->defaultTargetPlace());
    finishedOpenItBox->setState(options->isFinishedOpenIt() ? 1 : 0);
    showInFinderBox->setState(options->isShowInFinder() ? 1 : 0);
    autoAddBox->setState(options->isAutoAdd2ConvertList() ? 1 : 0);
    // On the recorder's own window: the main window is flipped away while the recorder shows.
    std::weak_ptr<platform::Panel> panel = settingPanel;
    window_->beginSheet(settingPanel, [panel](platform::ModalResponse) {
        if (auto p = panel.lock()) p->orderOut();
    });
}

void NXCameraRecorderController::endRecorderSettingSheet(platform::Control*) {
    window_->endSheet(settingPanel.get());
}

void NXCameraRecorderController::chooseRecordTargetFolder(platform::Control*) {
    auto panel = platform::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    panel->setDirectory(setting()->defaultTargetPlace());
    std::weak_ptr<NXCameraRecorderController> weak = weak_from_this();
    // The handler holds the open panel itself, which keeps it alive until the user answers, but
    // holds the controller only weakly, so a recorder that has gone in the meantime is left alone.
    panel->beginSheetModalForWindow(settingPanel.get(), [weak, panel](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::ModalResponseOK || panel->path().empty()) return;
        // A refused folder ends the handler before anything is stored, so the earlier folder stays
        // both in the settings and in the field.
        if (DNRefuseUnwritableOutputFolder(panel->path(), self->settingPanel.get())) return;
        self->setting()->setDefaultTargetPlace(panel->path());
        self->targetFolderField->setStringValue(panel->path());
    });
}

void NXCameraRecorderController::onFinishedOpenItChanged(platform::Control*) {
    setting()->setIsFinishedOpenIt(finishedOpenItBox->state() != 0);
}

void NXCameraRecorderController::onShowInFinderChanged(platform::Control*) {
    setting()->setIsShowInFinder(showInFinderBox->state() != 0);
}

void NXCameraRecorderController::onAutoAddChanged(platform::Control*) {
    setting()->setIsAutoAdd2ConvertList(autoAddBox->state() != 0);
}
