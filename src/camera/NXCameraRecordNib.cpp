// The interface file "NXCameraRecord": the recorder window (the mirrored live picture on top with
// what it says when there is no picture, the level meter under it, the camera, sound, size and
// volume controls, the elapsed time and the three image buttons at the foot) and its settings
// sheet (recordings folder and what to do with a finished recording).
#include "camera/NXCameraRecorderController.h"
#include "camera/NXCameraTransformers.h"
#include "camera/NXMovableImageView.h"
#include "camera/NXTimerRemaidView.h"
#include "camera/NXWaveView.h"
#include "controls/DNButton.h"
#include "controls/LayoutControls.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "screenrecord/DNCapturePreviewView.h"

using platform::localizedString;
using platform::Rect;

namespace {

// The layout below is worked out from these sizes, so changing one moves or stretches what depends
// on it. The preview takes 560 - 32 = 528 by 500 - 206 = 294, which puts its top edge at 190 + 294
// = 484, 16 below the window's.
constexpr double kWindowWidth = 560;
constexpr double kWindowHeight = 500;
constexpr double kSheetWidth = 480;
constexpr double kSheetHeight = 200;

std::shared_ptr<DNButton> imageButton(double x) {
    return borderlessImageButton(Rect(x, 22, 48, 48));
}

// Two bindings and the pop-up's action share one list of titles. The first binding fills the list
// together with the menu, the second looks the current size up in it, and the action reads the
// chosen row from it. The list keeps the untranslated text, so the lookup and the value sent back
// do not depend on the user's language.
void bindResolutions(NXCameraRecorderController& c) {
    auto titles = std::make_shared<std::vector<std::string>>();
    auto popUp = c.resolutionPopUp;
    // The titles as the transformer gives them; the pop-up shows them translated.
    c.bindings.push_back(std::make_shared<platform::Binding>(
        c, "videoResolutions",
        [titles, popUp](const platform::Value& value) {
            // The list and the menu are emptied and refilled together because a row is matched to
            // its title by position alone. If "videoResolutions" changed and only one of them were
            // cleared, index 0 in the menu would no longer mean index 0 in the list.
            titles->clear();
            popUp->removeAllItems();
            for (const auto& title : value.arrayValue()) {
                titles->push_back(title.toString());
                popUp->addItemWithTitle(localizedString(title.toString()));
            }
        },
        "NXRArrayTransformer"));
    // This binding follows the current size, whose key is "resolutions"; the list of choices above
    // is "videoResolutions". A size whose title is not in the list leaves the pop-up's selection
    // as it was.
    auto selected = std::make_shared<platform::Binding>(
        c, "resolutions",
        [titles, popUp](const platform::Value& value) {
            for (std::size_t i = 0; i < titles->size(); ++i)
                if ((*titles)[i] == value.toString()) popUp->selectItemAtIndex(static_cast<int>(i));
        },
        "NXResolutionTransformer");
    c.bindings.push_back(selected);
    // The action holds the binding weakly, so the controller's bindings list remains its owner.
    // Once that list is cleared, the lock gives nothing and a choice in the pop-up is ignored.
    std::weak_ptr<platform::Binding> binding = selected;
    popUp->setAction(c.shared_from_this(), [titles, binding](platform::Control* sender) {
        const int index = static_cast<platform::PopUpButton*>(sender)->indexOfSelectedItem();
        auto b = binding.lock();
        // The sign is tested before the cast, since a negative index turned into size_t would
        // become a huge number. An index outside the list sends nothing back.
        if (b && index >= 0 && static_cast<std::size_t>(index) < titles->size())
            b->targetValueChanged(platform::Value((*titles)[index]));
    });
}

// The volume travels both ways. The binding moves the slider when the value changes, and the
// slider's action writes through setValueForKey, so a drag gets the same clamping, storing and
// change notice as any other keyed write.
void bindVolume(NXCameraRecorderController& c) {
    auto slider = c.volumeSlider;
    c.bindings.push_back(std::make_shared<platform::Binding>(
        c, "audioPreviewVolume",
        [slider](const platform::Value& value) { slider->setDoubleValue(value.toReal()); }));
    // The slider belongs to the controller and keeps this action, so a shared pointer captured
    // here would close a circle and the controller would never be freed.
    std::weak_ptr<NXCameraRecorderController> weak = c.shared_from_this();
    slider->setAction(c.shared_from_this(), [weak](platform::Control* sender) {
        if (auto self = weak.lock())
            self->setValueForKey(platform::Value(sender->doubleValue()), "audioPreviewVolume");
    });
}

void buildWindow(NXCameraRecorderController& c) {
    c.window_ = std::make_shared<platform::Window>(
        Rect(0, 0, kWindowWidth, kWindowHeight),
        platform::TitledWindowMask | platform::ClosableWindowMask | platform::MiniaturizableWindowMask);
    const auto& content = c.window_->contentView();
    // Vertical positions count from the foot of the window: the picture starts at 190, the meter
    // below it at 168, the two control rows near 130 and 94, and the buttons at 22.
    const Rect preview(16, 190, kWindowWidth - 32, kWindowHeight - 206);
    c.recodQTCaptureView = std::make_shared<NXMovableImageView>(preview);
    content->addSubview(c.recodQTCaptureView);
    // The message shares the picture's area and is added after it. The preview's middle is at 190
    // + 147 = 337, so the 60-high field runs from 307 to 367. updateControls fills it and hides it
    // when there is nothing to say.
    c.previewMessageField = platform::TextField::labelWithString({});
    c.previewMessageField->setFrame(Rect(preview.minX() + 20, preview.midY() - 30, preview.width() - 40, 60));
    c.previewMessageField->setAlignment(platform::TextAlignment::Center);
    c.previewMessageField->setTextColor(platform::Color::whiteColor());
    c.previewMessageField->setFont(platform::Font::boldSystemFont(15));
    content->addSubview(c.previewMessageField);
    c.audioLevelView = std::make_shared<NXWaveView>(Rect(16, 168, kWindowWidth - 32, 14));
    content->addSubview(c.audioLevelView);

    // The controls stand in two columns of 264. The left pop-ups run from 100 to 268; the right
    // column's labels start at 288 and its controls run from 364 to 544, which keeps the same
    // margin of 16 as the preview.
    const double half = (kWindowWidth - 32) / 2;
    auto cameraLabel = localizedLabel("Camera:", Rect(16, 132, 84, 22));
    c.videoDevicePopUp = std::make_shared<platform::PopUpButton>(Rect(100, 128, half - 96, 26));
    auto soundLabel = localizedLabel("Sound:", Rect(16 + half + 8, 132, 76, 22));
    c.audioDevicePopUp = std::make_shared<platform::PopUpButton>(Rect(16 + half + 84, 128, half - 84, 26));
    auto sizeLabel = localizedLabel("Size:", Rect(16, 96, 84, 22));
    c.resolutionPopUp = std::make_shared<platform::PopUpButton>(Rect(100, 92, half - 96, 26));
    auto volumeLabel = localizedLabel("Volume:", Rect(16 + half + 8, 96, 76, 22));
    c.volumeSlider = std::make_shared<platform::Slider>(Rect(16 + half + 84, 94, half - 84, 24));
    // The slider covers the same 0 to 1 that setAudioPreviewVolume clamps to, so no position on it
    // is altered when it is stored.
    c.volumeSlider->setMinValue(0);
    c.volumeSlider->setMaxValue(1);
    const std::pair<std::shared_ptr<platform::TextField>, std::shared_ptr<platform::View>> rows[] = {
        {cameraLabel, c.videoDevicePopUp},
        {soundLabel, c.audioDevicePopUp},
        {sizeLabel, c.resolutionPopUp},
        {volumeLabel, c.volumeSlider},
    };
    // Pairing a label with its control lets one loop fit the label against that control's frame
    // and add both. A new row has to be listed here too, or its views never reach the window.
    for (const auto& [label, control] : rows) {
        fitLabelBeforeControl(*label, *control);
        content->addSubview(label);
        content->addSubview(control);
    }

    c.timeRecordView = std::make_shared<NXTimerRemaidView>(Rect(16, 12, 140, 68));
    content->addSubview(c.timeRecordView);
    // The buttons are 48 wide and start 60 apart, at 380, 440 and 500. That leaves 12 between them
    // and 12 between the last one's end at 548 and the window's edge.
    c.startAndStop = imageButton(kWindowWidth - 3 * 60);
    c.openRecorderTarget = imageButton(kWindowWidth - 2 * 60);
    c.settingRecorder = imageButton(kWindowWidth - 60);
    for (const auto& button : {c.startAndStop, c.openRecorderTarget, c.settingRecorder}) {
        content->addSubview(button);
        button->setupTrackArea();
    }
}

// Rows are laid out downwards from y = 156. After the folder row y drops to 116, which puts the
// check boxes at 116, 88 and 60; the OK button, 32 high from 14, ends at 46 and so stays clear of
// them.
void buildSettingSheet(NXCameraRecorderController& c) {
    c.settingPanel =
        std::make_shared<platform::Panel>(Rect(0, 0, kSheetWidth, kSheetHeight), platform::TitledWindowMask);
    const auto& content = c.settingPanel->contentView();
    double y = kSheetHeight - 44;
    auto browse = platform::Button::pushButton(localizedString("Browse..."), "", 100, 30);
    // The button is placed before the folder field because the field's width is measured from the
    // button's left edge. With a button 100 wide that edge is at 360, and the field gets 360 - 10
    // - 110 = 240.
    browse->setFrameOrigin({kSheetWidth - 20 - browse->frame().width(), y - 3});
    content->addSubview(browse);
    auto saveTo = localizedLabel("Save to:", Rect(20, y + 2, 90, 22));
    c.targetFolderField = platform::TextField::labelWithString({});
    c.targetFolderField->setFrame(Rect(110, y + 2, browse->frame().minX() - 10 - 110, 22));
    // Cutting a long path in the middle keeps both its beginning and the name of the last folder
    // readable.
    c.targetFolderField->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    fitLabelBeforeControl(*saveTo, *c.targetFolderField);
    content->addSubview(saveTo);
    content->addSubview(c.targetFolderField);
    y -= 40;
    c.finishedOpenItBox =
        localizedCheckBox("Open the recording when it is finished", Rect(20, y, kSheetWidth - 40, 24));
    c.showInFinderBox =
        localizedCheckBox("Show the recording in its folder", Rect(20, y - 28, kSheetWidth - 40, 24));
    c.autoAddBox =
        localizedCheckBox("Add the last recording to the list", Rect(20, y - 56, kSheetWidth - 40, 24));
    for (const auto& box : {c.finishedOpenItBox, c.showInFinderBox, c.autoAddBox}) content->addSubview(box);
    auto ok = platform::Button::pushButton(localizedString("OK"), "\r", 96, 32);
    ok->setFrameOrigin({kSheetWidth - 116, 14});
    content->addSubview(ok);

    auto self = c.shared_from_this();
    browse->setTarget(self, &NXCameraRecorderController::chooseRecordTargetFolder);
    c.finishedOpenItBox->setTarget(self, &NXCameraRecorderController::onFinishedOpenItChanged);
    c.showInFinderBox->setTarget(self, &NXCameraRecorderController::onShowInFinderChanged);
    c.autoAddBox->setTarget(self, &NXCameraRecorderController::onAutoAddChanged);
    ok->setTarget(self, &NXCameraRecorderController::endRecorderSettingSheet);
}

// The two build steps come first because everything after them copies or dereferences the controls
// they make; bindResolutions run earlier would capture an empty pop-up pointer. The controller
// must already be held by a shared_ptr, as create() arranges, since shared_from_this throws
// otherwise.
void build(NXCameraRecorderController& c) {
    buildWindow(c);
    buildSettingSheet(c);
    bindResolutions(c);
    bindVolume(c);
    auto self = c.shared_from_this();
    c.startAndStop->setTarget(self, &NXCameraRecorderController::onRecord);
    c.openRecorderTarget->setTarget(self, &NXCameraRecorderController::openRecordTargetFolder);
    c.settingRecorder->setTarget(self, &NXCameraRecorderController::recorderRequestSetting);
    c.videoDevicePopUp->setTarget(self, &NXCameraRecorderController::onVideoDeviceChosen);
    c.audioDevicePopUp->setTarget(self, &NXCameraRecorderController::onAudioDeviceChosen);
}

}  // namespace

void NXRegisterCameraRecordNib() {
    // The bindings ask for their transformers by name, so these are registered before the
    // interface can be built. This runs on each call, whereas the interface itself is registered
    // once.
    NXRegisterCameraTransformers();
    if (platform::Nib::isRegistered("NXCameraRecord")) return;
    platform::Nib::registerNibForOwner<NXCameraRecorderController>("NXCameraRecord", build);
}
