#include "convertAndProfile/progress/NXProgressController.h"

#include <fmt/printf.h>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "controls/DNButton.h"
#include "controls/DNFolderAlerts.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

using platform::RunLoop;

namespace {

constexpr double kUpdateInterval = 1.0;
// How often a stop for quitting is repeated while the batch ends.
constexpr double kStopRepeatInterval = 0.1;

}  // namespace

int NXProgressController::secondsNow() {
    return static_cast<int>(RunLoop::clock().now());
}

NXProgressController::~NXProgressController() {
    invalidateTimer();
    // A running slide holds itself and both views until it ends, which its clock may never let it
    // do once the sheet is gone.
    if (viewSwitch_) viewSwitch_->stopAnimation();
    // The converter may be waiting for the main thread, which must not wait for it in turn; it
    // holds what it needs and finds this sheet gone when it returns.
    if (worker_.joinable()) worker_.detach();
}

void NXProgressController::awakeFromNib() {
    if (photoEncodeProgress) photoEncodeProgress->awakeFromNib();
}

void NXProgressController::showWithInWindow(const std::shared_ptr<platform::Window>& window,
                                            Converter converter, InfoGetter infoGetter,
                                            Interrupter interrupter, unsigned beginView,
                                            std::shared_ptr<void> target) {
    if (running_) {
        DNLog("A conversion batch is running already; the progress sheet does not start another.");
        return;
    }
    if (!window || !progressPanel_ || !converter) return;
    running_ = true;
    stopping_ = false;
    endingForQuit_ = false;
    failedItems_.clear();
    convertedCount_ = 0;
    pflag_.convert_init_status = 0;
    pflag_.currentConvertCount = 0;
    // A new batch does not count down from the last one's estimate.
    lastPercentSeen_ = 0;
    lastEstimate_ = 0;
    const auto settings = DNSetting::shareSetting()->appSetting();
    shutdownButton->setState(settings->isShutdowWhenDone() ? 1 : 0);
    openButton->setState(settings->isOpenFolderWhenDone() ? 1 : 0);

    showFirstView(beginView);
    // The photos view opens with nothing of the last batch's slideshow.
    slideshowRenderingBegins();

    ptrZadodeded = std::move(converter);
    ptrUpdater = std::move(infoGetter);
    ptrInterrupter = std::move(interrupter);
    this->target = std::move(target);
    parentWindow_ = window;
    std::weak_ptr<NXProgressController> weak = weak_from_this();
    window->beginSheet(progressPanel_, [weak](platform::ModalResponse code) {
        if (auto self = weak.lock()) self->progressSheetDidEnd(code);
    });

    curProgress->setDoubleValue(0);
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([converter = ptrZadodeded, keep = this->target, weak] {
        (void)keep;
        converter();
        RunLoop::main().perform([weak] {
            if (auto self = weak.lock()) self->progressDidEnd();
        });
    });

    pflag_.startConvertDate = secondsNow();
    invalidateTimer();
    currentTargetName->setStringValue(platform::localizedString("fetching..."));
    updateTimer = RunLoop::main().scheduleRepeatingTimer(kUpdateInterval, [weak] {
        if (auto self = weak.lock()) self->updateInfomation();
    });
}

void NXProgressController::invalidateTimer() {
    if (updateTimer) RunLoop::main().cancel(updateTimer);
    updateTimer = 0;
}

void NXProgressController::setTotalConvertCount(std::int32_t count) {
    pflag_.totoalConvertCount = count;
}

void NXProgressController::setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    mediaNode_ = node;
    pflag_.itemStarted = false;
    pflag_.currentConvertCount += 1;
    state_remain->setStringValue(fmt::sprintf(platform::localizedString("%d / %d Converting"),
                                              pflag_.currentConvertCount, pflag_.totoalConvertCount));
    // The previous item's numbers and output name are not this one's.
    cleanConversionNumbers();
    currentTargetName->setStringValue(platform::localizedString("fetching..."));
    // The count and the names change together; a short item may end before the next poll.
    showItemLabels();
    onConvertStarting();
}

void NXProgressController::setStartConvertFailed(bool failed) {
    pflag_.convert_init_status = failed ? 1 : 0;
}

void NXProgressController::addFailedItem(const NXConvertFailedItem& item) {
    failedItems_.push_back(item);
}

void NXProgressController::addConvertedOutput(const std::string&) {
    ++convertedCount_;
}

void NXProgressController::zadodededStateDidChanged(std::int32_t code) {
    // An engine that got going just before the stop does not bring the sheet back to converting.
    if (code != DNConvertEventStarted || stopping_) return;
    // Each run of an item starts the engine anew; the item's time runs from the first.
    if (!pflag_.itemStarted) pflag_.startConvertDate = secondsNow();
    pflag_.itemStarted = true;
    onConvertConverting();
}

void NXProgressController::updateInfomation() {
    if (!ptrUpdater) return;
    const platform::Value info = ptrUpdater();
    if (info.isNull()) return;
    const std::int64_t category = info["EncodeCategory"].toInteger(-1);
    if (category == 1 || category == 2) {
        showConversionInfo(info);
    } else if (category == 0) {
        showRenderInfo(info);
    }
}

void NXProgressController::stopProgress(platform::Control*) {
    if (!running_ || stopping_) return;
    stopping_ = true;
    if (ptrInterrupter) ptrInterrupter();
    invalidateTimer();
    mediaNode_.reset();
    onConvertStoping();
}

void NXProgressController::stopAndWaitForEnd() {
    if (!running_) return;
    const std::shared_ptr<NXProgressController> keep = weak_from_this().lock();
    endingForQuit_ = true;
    stopProgress(nullptr);
    // A batch that has not begun yet does not hear a stop, so the stop is repeated until it ends.
    while (running_) {
        RunLoop::main().runUntil([this] { return !running_; }, kStopRepeatInterval);
        if (running_ && ptrInterrupter) ptrInterrupter();
    }
    // The end's notification reaches its observers before the caller goes on to quit.
    auto endPosted = std::make_shared<bool>(false);
    RunLoop::main().perform([endPosted] { *endPosted = true; });
    while (!*endPosted) RunLoop::main().runUntil([endPosted] { return *endPosted; }, kStopRepeatInterval);
}

void NXProgressController::progressDidEnd() {
    if (worker_.joinable()) worker_.join();
    pflag_.currentConvertCount = 0;
    const bool endActions = !endingForQuit_;
    if (endActions && shutdownButton->state() == 1) {
        // The user would never see which items failed; and a batch the user stopped is not done.
        if (stopping_)
            DNLog("The conversion was stopped, so the computer is not shut down.");
        else if (failedItems_.empty())
            DNSystemShutDown();
        else
            DNLog("%zu items were not converted, so the computer is not shut down.", failedItems_.size());
    }
    DNLog("progressDidEnd");
    const std::shared_ptr<platform::Window> parent = parentWindow_.lock();
    if (endActions && openButton->state() == 1 && convertedCount_ > 0)
        DNOpenFolderOrShowItsPath(DNSetting::shareSetting()->appSetting()->videoOutputDirectory(), parent,
                                  unopenedFolderAlertShown_);

    if (parent) {
        parent->endSheet(progressPanel_.get());
    } else {
        progressSheetDidEnd(platform::ModalResponseStop);
    }
    const int failed = pflag_.convert_init_status == 1 ? 1 : 0;
    RunLoop::main().perform([failed] {
        platform::NotificationCenter::defaultCenter().post(NXProgressDidEndNotification, nullptr, failed);
    });
    onConvertStopped();

    ptrZadodeded = nullptr;
    ptrUpdater = nullptr;
    ptrInterrupter = nullptr;
    target.reset();
    running_ = false;
    stopping_ = false;
    // Last: without a parent window the alert is modal.
    if (endActions && !failedItems_.empty()) showFailedItemsAlert(parent);
}

void NXProgressController::progressSheetDidEnd(platform::ModalResponse) {
    invalidateTimer();
    progressPanel_->orderOut();
}
