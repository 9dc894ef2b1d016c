// The interface file "ScreenRecorder": the recorder window (the live picture on top, the region's
// size and the full-screen box under it, the elapsed time and the four image buttons at the foot)
// and its settings sheet (quality, sound input, frame rate, folder, count-down, three switches).
#include "controls/DNButton.h"
#include "controls/LayoutControls.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "screenrecord/DNCapturePreviewView.h"
#include "screenrecord/DNSRWindowController.h"

using platform::localizedString;
using platform::Rect;

namespace {

// Sizes in points, y upwards as the sums below use it. The frames below are reckoned from these,
// but many offsets in them are plain numbers that suit just these sizes.
constexpr double kWindowWidth = 480;
constexpr double kWindowHeight = 360;
constexpr double kSheetWidth = 460;
constexpr double kSheetHeight = 350;
constexpr double kLabelWidth = 130;

// The four buttons share one size and height and differ only in x; their tops at 14 + 48 = 62 stay
// below the region row, which begins at 82.
std::shared_ptr<DNButton> imageButton(double x) {
    return borderlessImageButton(Rect(x, 14, 48, 48));
}

void buildWindow(DNSRWindowController& c) {
    c.window_ = std::make_shared<platform::Window>(
        Rect(0, 0, kWindowWidth, kWindowHeight),
        platform::TitledWindowMask | platform::ClosableWindowMask | platform::MiniaturizableWindowMask);
    const auto& content = c.window_->contentView();
    // The picture is 448 by 226: it starts at 118, above the region row, and ends at 344, which
    // leaves the same margin of 16 at the top as at the sides.
    c.captureView =
        std::make_shared<DNCapturePreviewView>(Rect(16, 118, kWindowWidth - 32, kWindowHeight - 134));
    content->addSubview(c.captureView);

    auto region = localizedLabel("Region:", Rect(16, 84, 60, 22));
    c.recordRegionField = platform::TextField::labelWithString({});
    c.recordRegionField->setFrame(Rect(78, 84, 196, 22));
    // Needs both frames set first, since it works on the label and the field together. Before
    // fitting, the label spans 16 to 76 and the field 78 to 274, short of the check box at 280.
    fitLabelBeforeControl(*region, *c.recordRegionField);
    content->addSubview(region);
    content->addSubview(c.recordRegionField);
    c.fullscreen = localizedCheckBox("Full Screen", Rect(280, 82, 184, 26));
    content->addSubview(c.fullscreen);

    c.recordDurationField = platform::TextField::labelWithString("00:00:00");
    c.recordDurationField->setFont(platform::Font::boldSystemFont(20));
    c.recordDurationField->setFrame(Rect(16, 24, 130, 30));
    content->addSubview(c.recordDurationField);

    // A step of 60 with buttons 48 wide leaves gaps of 12: they start at 240, 300, 360 and 420,
    // and the last ends at 468, 12 from the window's edge.
    c.cropButton = imageButton(kWindowWidth - 4 * 60);
    c.StartButton = imageButton(kWindowWidth - 3 * 60);
    c.openFolderButton = imageButton(kWindowWidth - 2 * 60);
    c.settingButton = imageButton(kWindowWidth - 60);
    for (const auto& button : {c.cropButton, c.StartButton, c.openFolderButton, c.settingButton}) {
        content->addSubview(button);
        button->setupTrackArea();
    }
}

// Lays the sheet out from the top down by lowering y after each row, then wires its controls. The
// two buttons at the foot have fixed places, so added rows must stay above them.
void buildSettingSheet(DNSRWindowController& c) {
    c.settingPannel =
        std::make_shared<platform::Panel>(Rect(0, 0, kSheetWidth, kSheetHeight), platform::TitledWindowMask);
    const auto& content = c.settingPannel->contentView();
    // Controls start at x = 150 and may be 290 wide, which leaves 20 free at the right edge.
    const double x = 20 + kLabelWidth, wide = kSheetWidth - x - 20;
    double y = kSheetHeight - 44;
    std::vector<std::shared_ptr<platform::TextField>> labels;
    // Takes y by reference and so uses its value at the call: call it before y is lowered for the
    // next row. The order of the calls also fixes the indexes into labels used further down.
    auto row = [&](const std::string& title) {
        labels.push_back(localizedLabel(title, Rect(20, y + 2, kLabelWidth - 8, 22)));
        content->addSubview(labels.back());
    };

    row("Quality:");
    c.sessionPreset = std::make_shared<platform::PopUpButton>(Rect(x, y, 200, 26));
    content->addSubview(c.sessionPreset);
    y -= 36;
    row("Sound:");
    c.audioDevices = std::make_shared<platform::PopUpButton>(Rect(x, y, wide, 26));
    content->addSubview(c.audioDevices);
    y -= 36;
    row("Frame rate:");
    // The slider gives up 56 of the width for its value: it ends at 384, and the field runs from
    // 394 to 440.
    c.maxframerateSlider = std::make_shared<platform::Slider>(Rect(x, y, wide - 56, 24));
    c.maxframerateSlider->setMinValue(1);
    c.maxframerateSlider->setMaxValue(30);
    c.maxframerateField = platform::TextField::labelWithString({});
    c.maxframerateField->setFrame(Rect(kSheetWidth - 66, y + 2, 46, 22));
    content->addSubview(c.maxframerateSlider);
    content->addSubview(c.maxframerateField);
    y -= 36;
    row("Count-down:");
    c.countStepper = std::make_shared<platform::Slider>(Rect(x, y, wide - 56, 24));
    c.countdownField = platform::TextField::labelWithString({});
    c.countdownField->setFrame(Rect(kSheetWidth - 66, y + 2, 46, 22));
    content->addSubview(c.countStepper);
    content->addSubview(c.countdownField);
    y -= 36;
    row("Save to:");
    c.targetFolder = platform::TextField::labelWithString({});
    c.targetFolder->setFrame(Rect(x, y + 2, wide - 96, 22));
    c.targetFolder->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    auto browse = platform::Button::pushButton(localizedString("Browse..."), "", 90, 30);
    // The button's width is read back instead of assumed, so the folder field gets what is really
    // left. With a width of 90 the button starts at 350 and the field is 350 - 6 - 150 = 194 wide.
    browse->setFrameOrigin({kSheetWidth - 20 - browse->frame().width(), y - 3});
    c.targetFolder->setFrameSize({browse->frame().minX() - 6 - x, 22});
    // Pairs each label with the control of its row, by the order in which row was called; a row
    // put in between shifts the indexes. It comes after the folder field has got its final width.
    fitLabelColumn({{labels[0].get(), c.sessionPreset.get()},
                    {labels[1].get(), c.audioDevices.get()},
                    {labels[2].get(), c.maxframerateSlider.get()},
                    {labels[3].get(), c.countStepper.get()},
                    {labels[4].get(), c.targetFolder.get()}});
    content->addSubview(c.targetFolder);
    content->addSubview(browse);
    // The rows above started at 306 and went down by 36 to 162; this brings y to 122, and the
    // three boxes stand at 122, 94 and 66, clear of the buttons, which reach up to 46.
    y -= 40;
    c.captureMouse = localizedCheckBox("Mark mouse clicks", Rect(20, y, kSheetWidth - 40, 24));
    c.openRecordMovie =
        localizedCheckBox("Open the recording when it is finished", Rect(20, y - 28, kSheetWidth - 40, 24));
    c.addToConvertList =
        localizedCheckBox("Add the last recording to the list", Rect(20, y - 56, kSheetWidth - 40, 24));
    for (const auto& box : {c.captureMouse, c.openRecordMovie, c.addToConvertList}) content->addSubview(box);

    auto ok = platform::Button::pushButton(localizedString("OK"), "\r", 96, 32);
    // OK spans 344 to 440 and Cancel 240 to 336 before the fitting, which is given the rightmost
    // button first.
    ok->setFrameOrigin({kSheetWidth - 116, 14});
    auto cancel = platform::Button::pushButton(localizedString("Cancel"), "\x1b", 96, 32);
    cancel->setFrameOrigin({kSheetWidth - 220, 14});
    fitButtonsFromRight({ok.get(), cancel.get()});
    content->addSubview(ok);
    content->addSubview(cancel);

    // Wired here and not in build, because browse, ok and cancel have no outlet and can be named
    // only in this function. The controller must already be held by a shared_ptr, or
    // shared_from_this throws.
    auto self = c.shared_from_this();
    c.sessionPreset->setTarget(self, &DNSRWindowController::onSesionPresetChanged);
    c.audioDevices->setTarget(self, &DNSRWindowController::onAudioDeviceChanged);
    c.maxframerateSlider->setTarget(self, &DNSRWindowController::onMaxFramerateChanged);
    c.countStepper->setTarget(self, &DNSRWindowController::onCoutDownStepperChanged);
    browse->setTarget(self, &DNSRWindowController::onBrowseOutputFolder);
    c.captureMouse->setTarget(self, &DNSRWindowController::onCapturemouseClicked);
    c.openRecordMovie->setTarget(self, &DNSRWindowController::onOpenRecordMovieChanged);
    c.addToConvertList->setTarget(self, &DNSRWindowController::onAddToConvertListChanged);
    ok->setTarget(self, &DNSRWindowController::onSettingPannelOKClick);
    cancel->setTarget(self, &DNSRWindowController::onSettingPannelCancelClick);
}

// Both halves are built before the window's buttons get their actions, since the outlets used
// below are null until buildWindow has filled them.
void build(DNSRWindowController& c) {
    buildWindow(c);
    buildSettingSheet(c);
    auto self = c.shared_from_this();
    c.cropButton->setTarget(self, &DNSRWindowController::onSetRecordRegion);
    c.StartButton->setTarget(self, &DNSRWindowController::onStartRecord);
    c.openFolderButton->setTarget(self, &DNSRWindowController::onOpenRecordLocation);
    c.settingButton->setTarget(self, &DNSRWindowController::onSettingClick);
    c.fullscreen->setTarget(self, &DNSRWindowController::onKeepFullScreen);
}

}  // namespace

void DNRegisterScreenRecorderNib() {
    // The name is the key, so further calls change nothing. Registering only hands over build; no
    // window is made until the interface file is loaded for a controller.
    if (platform::Nib::isRegistered("ScreenRecorder")) return;
    platform::Nib::registerNibForOwner<DNSRWindowController>("ScreenRecorder", build);
}
