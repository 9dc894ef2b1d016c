// The interface file "NXProgressPanel": the sheet's panel with the two check boxes and the stop
// button along its bottom, the conversion view and the photos view, each the size of the panel's
// content. The controller it makes is handed to the owner.
#include <algorithm>
#include <utility>
#include <vector>

#include "controls/BundleImage.h"
#include "controls/DNButton.h"
#include "controls/DNProgressIndicator.h"
#include "controls/LayoutControls.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "convertAndProfile/progress/NXProgressController.h"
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

// The times under the bar, each a caption on the left of its value, three to a row from the left
// margin; where a language makes the captions too long for three columns, two.
void addTimeRows(View& view, const std::vector<std::pair<const char*, std::shared_ptr<TextField>*>>& rows) {
    constexpr double kLeft = 20, kValueWidth = 70, kColumnGap = 12;
    std::vector<std::shared_ptr<TextField>> captions;
    double captionWidth = 0;
    for (const auto& [caption, value] : rows) {
        captions.push_back(TextField::labelWithString(platform::localizedString(caption)));
        captions.back()->sizeToFit();
        captionWidth = std::max(captionWidth, captions.back()->frame().width());
    }
    const double column = captionWidth + 4 + kValueWidth + kColumnGap;
    const size_t perRow = kLeft + 3 * column - kColumnGap <= kContentWidth - kLeft ? 3 : 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double x = kLeft + static_cast<double>(i % perRow) * column;
        const double y = 150 - 26 * static_cast<double>(i / perRow);
        captions[i]->setFrame(Rect(x, y, captionWidth, 18));
        captions[i]->setAlignment(platform::TextAlignment::Right);
        view.addSubview(captions[i]);
        *rows[i].second = addLabel(view, Rect(x + captionWidth + 4, y, kValueWidth, 18), kZeroTime);
    }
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
    addTimeRows(*view, {{"Start:", &c.startTimeLabel},
                        {"End:", &c.endTimeLabel},
                        {"Duration:", &c.medioDuration},
                        {"Converted:", &c.converttime},
                        {"Remaining:", &c.timeRemaid},
                        {"FPS:", &c.convertfps},
                        {"Frames:", &c.totalFrams}});
    c.convertfps->setStringValue("0");
    c.totalFrams->setStringValue("0");
    c.videoConvertView = view;
}

void buildPhotosView(NXProgressController& c) {
    auto view = std::make_shared<View>(Rect(0, 0, kContentWidth, kContentHeight));
    c.photoEncodeProgress = std::make_shared<ImgEncodeProgressView>(Rect(20, 96, 480, 190));
    view->addSubview(c.photoEncodeProgress);
    c.encodePhotoProgress = addBar(*view, Rect(20, 70, 300, 16));
    c.encodeFrameLabel = addLabel(*view, Rect(330, 68, 170, 20), "", platform::TextAlignment::Right);
    // The counter shows whole for the widest count in the language shown; the bar gives way.
    c.layoutFrameCounter(NXProgressController::frameCounterText(NXProgressController::kWidestFrameCount,
                                                                NXProgressController::kWidestFrameCount));
    c.photoEncodeView = view;
}

void buildPanel(NXProgressController& c) {
    c.progressPanel_ = std::make_shared<platform::Panel>(Rect(0, 0, kContentWidth, kContentHeight),
                                                         platform::TitledWindowMask);
    // A batch can run for hours: quitting, closing the window and the menus stay within reach.
    c.progressPanel_->setLeavesParentMenusWorking(true);
    View& content = *c.progressPanel_->contentView();
    c.stopButton = std::make_shared<DNButton>(Rect(410, 14, 90, 32));
    c.stopButton->setTitle(platform::localizedString("Stop"));
    // Its own face to go back to when the mouse leaves: without one it would keep the highlight.
    c.stopButton->setNormalImage(controls::bundleImageNamed("Convert_Stop.png"));
    c.stopButton->setHighlightImageName("Convert_Stop_on.png");
    c.stopButton->setEnabled(false);
    widenToFit(*c.stopButton, 90);
    c.shutdownButton = addCheckBox(content, Rect(20, 34, 300, 18), "Shut down the computer when done");
    c.openButton = addCheckBox(content, Rect(20, 12, 300, 18), "Open the output folder when done");
    const double boxWidth = std::max(widenToFit(*c.shutdownButton, 300), widenToFit(*c.openButton, 300));
    // The check boxes on the left and Stop on the right; a language with longer texts widens the panel.
    const double width = std::max(kContentWidth, 20 + boxWidth + 10 + c.stopButton->frame().width() + 20);
    c.progressPanel_->setContentSize({width, kContentHeight});
    c.stopButton->setFrameOrigin({width - 20 - c.stopButton->frame().width(), 14});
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
