// The sheet's state texts (waiting, converting, stopping), the slide between its two views, and the
// photos view emptied for each slideshow rendered.
#include <fmt/printf.h>

#include "Utilities/DNLogger.h"
#include "controls/DNButton.h"
#include "controls/DNProgressIndicator.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewAnimation.h"

using platform::View;

namespace {

// Half a second at 20 frames a second makes about ten steps for a slide.
constexpr double kSlideSeconds = 0.5;
constexpr double kSlideFrameRate = 20;
const char* const kZeroTime = "00:00:00";

void showSpinner(DNProgressIndicator& spinner, bool shown) {
    spinner.setHidden(!shown);
    if (shown)
        spinner.startAnimation();
    else
        spinner.stopAnimation();
}

}  // namespace

// The stop button stays disabled until onConvertConverting enables it.
void NXProgressController::onConvertStarting() {
    stopButton->setEnabled(false);
    state_remain_above_progress->setStringValue(platform::localizedString("Waiting..."));
    showSpinner(*waitingProgress, true);
}

void NXProgressController::onConvertConverting() {
    stopButton->setEnabled(true);
    state_remain_above_progress->setStringValue(platform::localizedString("Converting..."));
    showSpinner(*waitingProgress, false);
}

// Disabling the button keeps a second stop from being requested while the first is under way.
void NXProgressController::onConvertStoping() {
    stopButton->setEnabled(false);
    state_remain_above_progress->setStringValue(platform::localizedString("Stopping..."));
    showSpinner(*waitingProgress, true);
}

void NXProgressController::onConvertStopped() {
    state_remain_above_progress->setStringValue("");
    showSpinner(*waitingProgress, false);
    // The fields are cleared from a block given to the main run loop. It holds the controller
    // weakly, so nothing is cleared if the controller has gone by then.
    std::weak_ptr<NXProgressController> weak = weak_from_this();
    platform::RunLoop::main().perform([weak] {
        if (auto self = weak.lock()) self->cleanAllFieldData();
    });
}

void NXProgressController::cleanAllFieldData() {
    stopButton->setEnabled(false);
    cleanConversionNumbers();
    currentTitle->setStringValue("");
    // The name has to be emptied here, because showTargetName ignores an empty name and would
    // leave the previous item's name standing.
    currentTargetName->setStringValue("");
    for (platform::TextField* field : {startTimeLabel.get(), endTimeLabel.get(), medioDuration.get()})
        field->setStringValue(kZeroTime);
}

void NXProgressController::cleanConversionNumbers() {
    convertfps->setStringValue("0");
    curProgress->setDoubleValue(0);
    totalFrams->setStringValue("0");
    converttime->setStringValue(kZeroTime);
    progress->setStringValue(fmt::sprintf("%d %%", 0));
    timeRemaid->setStringValue(kZeroTime);
    // setConvertProgress counts its estimate down while the percent repeats. Without this reset,
    // an item first reported at 40 % after another last seen at 40 % with 90 s left would show 89
    // s instead of its own estimate.
    lastPercentSeen_ = 0;
    lastEstimate_ = 0;
}

// Puts a view in place without a slide. A running slide is stopped first, since its finish handler
// also places and removes views. Any value other than BeginWithConvertView selects the photos
// view.
void NXProgressController::showFirstView(unsigned beginView) {
    if (viewSwitch_) viewSwitch_->stopAnimation();
    const bool photos = beginView != BeginWithConvertView;
    const std::shared_ptr<View>& shown = photos ? photoEncodeView : videoConvertView;
    const std::shared_ptr<View>& hidden = photos ? videoConvertView : photoEncodeView;
    hidden->removeFromSuperview();
    // Setting the frame to the bounds returns the view to its resting place, whatever offset a
    // slide left on it.
    shown->setFrame(shown->bounds());
    // Under the check boxes and the stop button, which stay where they are.
    progressPanel_->contentView()->addSubview(shown, platform::WindowOrderingMode::Below, nullptr);
    showsConvertView_ = !photos;
}

bool NXProgressController::isShowConvertView() const {
    return showsConvertView_;
}

// The flag changes when the slide begins, not when it ends, so a repeated call during the slide
// does nothing and isShowConvertView already names the view being moved to.
void NXProgressController::showConvertViewView() {
    if (showsConvertView_) return;
    showsConvertView_ = true;
    slideIn(videoConvertView, photoEncodeView, -1);
}

void NXProgressController::showPhotos2VideoView() {
    if (!showsConvertView_) return;
    showsConvertView_ = false;
    slideIn(photoEncodeView, videoConvertView, 1);
}

// Run before a slideshow's first photo, so that it goes straight onto the stack. The counter stays
// blank until showRenderInfo next fills it, which it does not do during a slide.
void NXProgressController::slideshowRenderingBegins() {
    photoEncodeProgress->forgetPhotos();
    encodeFrameLabel->setStringValue("");
    encodePhotoProgress->setDoubleValue(0);
}

// The incoming view slides in from one panel width to the side (`fromOffset` -1 left, 1 right)
// while the outgoing one slides out the other way and is then removed.
void NXProgressController::slideIn(const std::shared_ptr<View>& incoming,
                                   const std::shared_ptr<View>& outgoing, double fromOffset) {
    // A switch back while one runs ends that one where it was going first.
    if (viewSwitch_) viewSwitch_->stopAnimation();
    // Set only after the old slide was stopped, because that slide's finish handler clears the
    // flag through animationDidEnd. While it is set, showRenderInfo leaves the counters and photos
    // alone.
    pflag_.isAnimationStart = true;
    const double width = progressPanel_->contentView()->bounds().width();
    const platform::Rect home = incoming->bounds();
    // With a panel 500 wide and fromOffset -1, the incoming view starts at x = -500 and moves to 0
    // while the outgoing one moves from 0 to 500.
    incoming->setFrame(home.offset(fromOffset * width, 0));
    if (!incoming->superview())
        progressPanel_->contentView()->addSubview(incoming, platform::WindowOrderingMode::Below, nullptr);

    auto slide = std::make_shared<platform::ViewAnimation>(std::vector<platform::ViewAnimationEntry>{
        {incoming, std::nullopt, home, platform::ViewAnimationEffect::None},
        {outgoing, std::nullopt, outgoing->frame().offset(-fromOffset * width, 0),
         platform::ViewAnimationEffect::None}});
    slide->setDuration(kSlideSeconds);
    slide->setFrameRate(kSlideFrameRate);
    slide->setAnimationBlockingMode(platform::AnimationBlockingMode::Nonblocking);
    std::weak_ptr<NXProgressController> weak = weak_from_this();
    // Holds both views strongly, so they outlive the slide even when removed from the panel, but
    // the controller weakly. Setting the final frames here matters when the slide is stopped
    // halfway; the outgoing view is moved back to its resting place for its next use.
    auto finish = [weak, incoming, outgoing, home](platform::Animation&) {
        incoming->setFrame(home);
        outgoing->removeFromSuperview();
        outgoing->setFrame(outgoing->bounds());
        if (auto self = weak.lock()) self->animationDidEnd();
    };
    // Both endings share one handler, so a slide that is cut short leaves the views and the flag
    // as a completed one does.
    slide->didEnd = finish;
    slide->didStop = finish;
    viewSwitch_ = slide;
    slide->startAnimation();
}

// Lets showRenderInfo update again and releases the finished slide, so a later switch finds none
// to stop.
void NXProgressController::animationDidEnd() {
    pflag_.isAnimationStart = false;
    viewSwitch_.reset();
    DNConsoleLog("animationDidEnd.");
}
