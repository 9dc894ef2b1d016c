// The settings sheet of the screen recorder: every control stores its value in the settings the
// moment it changes; OK and Cancel only close the sheet.
#include <cmath>

#include "Utilities/DNScreenRecorderSetting.h"
#include "controls/DNFolderAlerts.h"
#include "platform/capture/CapturePresets.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "screenrecord/DNAudioDeviceMenu.h"
#include "screenrecord/DNSRWindowController.h"

void DNSRWindowController::onSettingClick(platform::Control*) {
    // The settings stay closed during the count-down and the recording, because some controls here
    // act on the recorder directly.
    if (recorderState_ != Idle) return;
    showSettingPannel();
}

void DNSRWindowController::showSettingPannel() {
    // The panel is reused, so its controls are filled from the stored values at each opening.
    initializeSettings();
    std::weak_ptr<platform::Panel> panel = settingPannel;
    // Ending the sheet, from OK or Cancel, leads here, where the panel is taken off the screen.
    // The weak pointer keeps the handler from owning the panel.
    window_->beginSheet(settingPannel, [panel](platform::ModalResponse) {
        if (auto p = panel.lock()) p->orderOut();
    });
}

void DNSRWindowController::initializeSettings() {
    auto options = setting();
    // Emptied first, or each opening would append the presets again. The settings store a preset
    // by its index, so the items must keep the order of capturePresetAt().
    sessionPreset->removeAllItems();
    for (std::size_t i = 0; i < platform::capture::capturePresetCount(); ++i) {
        const auto& preset = platform::capture::capturePresetAt(i);
        sessionPreset->addItemWithTitle(preset.localizedTitle ? platform::localizedString(preset.title)
                                                              : preset.title);
    }
    sessionPreset->selectItemAtIndex(static_cast<int>(options->sessionPresetIndex()));
    buildAudioDeviceMenu();
    maxframerateSlider->setDoubleValue(options->maxFramerate());
    maxframerateField->setStringValue(std::to_string(options->maxFramerate()));
    targetFolder->setStringValue(options->targetFolder());
    countdownField->setStringValue(std::to_string(options->countDown()));
    countStepper->setMinValue(1);
    countStepper->setMaxValue(60);
    countStepper->setDoubleValue(options->countDown());
    captureMouse->setState(options->captureMouse() ? 1 : 0);
    openRecordMovie->setState(options->openRecordMovie() ? 1 : 0);
    addToConvertList->setState(options->addToConvertList() ? 1 : 0);
    // This method runs at each opening, but one observer is enough for the controller's lifetime;
    // the destructor removes it.
    if (!popUpObserver_) {
        std::weak_ptr<DNSRWindowController> weak = weak_from_this();
        popUpObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
            platform::PopUpButtonWillPopUpNotification, audioDevices.get(),
            [weak](const platform::Notification&) {
                // Rebuilt just before the list drops down, so that devices plugged in or removed
                // while the sheet is open are shown correctly.
                if (auto self = weak.lock()) self->buildAudioDeviceMenu();
            });
    }
}

void DNSRWindowController::buildAudioDeviceMenu() {
    // The chosen id is left alone when its device is missing: the menu then falls back to "None",
    // and a later rebuild selects the device again once it is back.
    const DNAudioDeviceMenu built =
        DNBuildAudioDeviceMenu(platform::capture::soundInputs(), selectedAudioDevUniqueID_);
    audioDevices->setMenu(built.menu);
    audioDevices->selectItemAtIndex(built.selectedIndex);
}

void DNSRWindowController::onAudioDeviceChanged(platform::Control*) {
    auto item = audioDevices->selectedItem();
    // This choice is held by the controller rather than in the settings object;
    // readyStartRecording() reads it from here. An item without an id, or no item, means no sound.
    selectedAudioDevUniqueID_ = item ? DNAudioDeviceUniqueID(*item) : std::nullopt;
}

void DNSRWindowController::onSesionPresetChanged(platform::Control*) {
    const int index = sessionPreset->indexOfSelectedItem();
    // A negative index means nothing is selected; the cast below would turn it into a huge preset
    // number.
    if (index < 0) return;
    setting()->setSessionPresetIndex(static_cast<std::uint32_t>(index));
    // An existing recorder gets the preset at once; one created later takes it from the settings.
    if (screenRecorder_) screenRecorder_->setSessionPreset(static_cast<std::size_t>(index));
}

void DNSRWindowController::onMaxFramerateChanged(platform::Control*) {
    // The field and the settings both get the limited rate, not the slider's raw position, so what
    // is shown is what is stored.
    const int rate = platform::capture::frameRateLimit(maxframerateSlider->doubleValue());
    maxframerateField->setStringValue(std::to_string(rate));
    setting()->setMaxFramerate(static_cast<std::uint32_t>(rate));
}

void DNSRWindowController::onCoutDownStepperChanged(platform::Control*) {
    // Whole seconds, at least one: 5.9 becomes 5, and 0.4 is cut to 0 and then raised to 1.
    const auto seconds = static_cast<std::uint32_t>(std::max(1.0, std::trunc(countStepper->doubleValue())));
    setting()->setCountDown(seconds);
    countdownField->setStringValue(std::to_string(seconds));
}

void DNSRWindowController::onCapturemouseClicked(platform::Control*) {
    setting()->setCaptureMouse(captureMouse->state() != 0);
}

void DNSRWindowController::onOpenRecordMovieChanged(platform::Control*) {
    setting()->setOpenRecordMovie(openRecordMovie->state() != 0);
}

void DNSRWindowController::onAddToConvertListChanged(platform::Control*) {
    setting()->setAddToConvertList(addToConvertList->state() != 0);
}

void DNSRWindowController::onBrowseOutputFolder(platform::Control*) {
    auto panel = platform::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setDirectory(setting()->targetFolder());
    std::weak_ptr<DNSRWindowController> weak = weak_from_this();
    // The handler holds the folder panel strongly, as it reads the path from it, but the
    // controller only weakly, so an open panel does not prolong the controller's life.
    panel->beginSheetModalForWindow(settingPannel.get(), [weak, panel](platform::ModalResponse response) {
        auto self = weak.lock();
        // Cancelling, or an empty path, leaves the stored folder as it was.
        if (!self || response != platform::ModalResponseOK || panel->path().empty()) return;
        // Checked before storing, so a refused folder reaches neither the settings nor the field.
        if (DNRefuseUnwritableOutputFolder(panel->path(), self->settingPannel.get())) return;
        self->setting()->setTargetFolder(panel->path());
        self->targetFolder->setStringValue(panel->path());
    });
}

void DNSRWindowController::onSettingPannelOKClick(platform::Control*) {
    window_->endSheet(settingPannel.get());
}

void DNSRWindowController::onSettingPannelCancelClick(platform::Control*) {
    window_->endSheet(settingPannel.get());
}
