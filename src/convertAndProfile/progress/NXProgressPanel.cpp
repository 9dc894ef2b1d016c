// The interface file "NXProgressPanel": the sheet's panel with the two check boxes and the stop
// button along its bottom, the conversion view and the photos view, each the size of the panel's
// content. The controller it makes is handed to the owner.
#include "controls/BundleImage.h"
#include "controls/DNButton.h"
#include "controls/DNProgressIndicator.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

using platform::Rect;
using platform::TextField;
using platform::View;

namespace {

constexpr double kContentWidth = 520;
constexpr double kContentHeight = 300;
const char* const kZeroTime = "00:00:00";

std::shared_ptr<TextField> addLabel(View& view, const Rect& frame, const std::string& text,
                                    platform::TextAlignment alignment = platform::TextAlignment::Left) {
    auto label = TextField::labelWithString(text);
    label->setFrame(frame);
    label->setAlignment(alignment);
    view.addSubview(label);
    return label;
}

std::shared_ptr<platform::ProgressIndicator> addBar(View& view, const Rect& frame) {
    auto bar = std::make_shared<platform::ProgressIndicator>(frame);
    bar->setStyle(platform::ProgressIndicatorStyle::Bar);
    bar->setIndeterminate(false);
    bar->setMinValue(0);
    bar->setMaxValue(100);
    view.addSubview(bar);
    return bar;
}

std::shared_ptr<platform::Button> addCheckBox(View& view, const Rect& frame, const std::string& title) {
    auto box = std::make_shared<platform::Button>(frame);
    box->setButtonType(platform::ButtonType::Switch);
    box->setTitle(platform::localizedString(title));
    view.addSubview(box);
    return box;
}

// A caption on the left of a value.
std::shared_ptr<TextField> addTimeRow(View& view, double x, double y, const std::string& caption,
                                      const std::string& value = kZeroTime) {
    addLabel(view, Rect(x, y, 80, 18), platform::localizedString(caption), platform::TextAlignment::Right);
    return addLabel(view, Rect(x + 84, y, 76, 18), value);
}

void buildConvertView(NXProgressController& c) {
    auto view = std::make_shared<View>(Rect(0, 0, kContentWidth, kContentHeight));
    c.state_remain_above_progress = addLabel(*view, Rect(20, 266, 280, 20), "");
    c.waitingProgress = std::make_shared<DNProgressIndicator>(Rect(306, 266, 20, 20));
    c.waitingProgress->setHidden(true);
    view->addSubview(c.waitingProgress);
    c.state_remain = addLabel(*view, Rect(330, 266, 170, 20), "", platform::TextAlignment::Right);
    c.curProgress = addBar(*view, Rect(20, 240, 410, 16));
    c.progress = addLabel(*view, Rect(440, 238, 60, 20), "0 %", platform::TextAlignment::Right);
    c.currentTitle = addLabel(*view, Rect(20, 206, 480, 20), "");
    c.currentTargetName = addLabel(*view, Rect(20, 184, 480, 20), "");
    c.startTimeLabel = addTimeRow(*view, 0, 150, "Start:");
    c.endTimeLabel = addTimeRow(*view, 170, 150, "End:");
    c.medioDuration = addTimeRow(*view, 340, 150, "Duration:");
    c.converttime = addTimeRow(*view, 0, 124, "Converted:");
    c.timeRemaid = addTimeRow(*view, 170, 124, "Remaining:");
    c.convertfps = addTimeRow(*view, 340, 124, "FPS:", "0");
    c.totalFrams = addTimeRow(*view, 0, 98, "Frames:", "0");
    c.videoConvertView = view;
}

void buildPhotosView(NXProgressController& c) {
    auto view = std::make_shared<View>(Rect(0, 0, kContentWidth, kContentHeight));
    c.photoEncodeProgress = std::make_shared<ImgEncodeProgressView>(Rect(20, 96, 480, 190));
    view->addSubview(c.photoEncodeProgress);
    c.encodePhotoProgress = addBar(*view, Rect(20, 70, 300, 16));
    c.encodeFrameLabel = addLabel(*view, Rect(330, 68, 170, 20), "", platform::TextAlignment::Right);
    c.photoEncodeView = view;
}

void buildPanel(NXProgressController& c) {
    c.progressPanel_ = std::make_shared<platform::Panel>(Rect(0, 0, kContentWidth, kContentHeight),
                                                         platform::TitledWindowMask);
    // A batch can run for hours: quitting, closing the window and the menus stay within reach.
    c.progressPanel_->setLeavesParentMenusWorking(true);
    View& content = *c.progressPanel_->contentView();
    c.shutdownButton = addCheckBox(content, Rect(20, 34, 300, 18), "Shut down the computer when done");
    c.openButton = addCheckBox(content, Rect(20, 12, 300, 18), "Open the output folder when done");
    c.stopButton = std::make_shared<DNButton>(Rect(410, 14, 90, 32));
    c.stopButton->setTitle(platform::localizedString("Stop"));
    // Its own face to go back to when the mouse leaves: without one it would keep the highlight.
    c.stopButton->setNormalImage(controls::bundleImageNamed("Convert_Stop.png"));
    c.stopButton->setHighlightImageName("Convert_Stop_on.png");
    c.stopButton->setEnabled(false);
    content.addSubview(c.stopButton);
    buildConvertView(c);
    buildPhotosView(c);
    content.addSubview(c.videoConvertView, platform::WindowOrderingMode::Below, nullptr);
}

}  // namespace

void NXRegisterProgressPanelNib() {
    if (platform::Nib::isRegistered("NXProgressPanel")) return;
    platform::Nib::registerNibForOwner<NXProgressPanelOwner>(
        "NXProgressPanel", [](NXProgressPanelOwner& owner) {
            auto controller = std::make_shared<NXProgressController>();
            buildPanel(*controller);
            controller->stopButton->setTarget(controller, &NXProgressController::stopProgress);
            controller->awakeFromNib();
            owner.setProgressController(controller);
        });
}
