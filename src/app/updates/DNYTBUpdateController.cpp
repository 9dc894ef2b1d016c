/*
 * Runs an update check on a background thread while a timer on the main loop moves a progress bar,
 * then shows the outcome in the same panel. Opening the panel creates a Check object that both the
 * thread and the timer carry along; the answer is stored in it on the main loop. The bar pauses at
 * the halfway point until that answer is in, and whichever of the two comes last carries on.
 * Closing the panel goes through upgradeSheetDidEnd, whether it was a sheet or a free window.
 */
#include "app/updates/DNYTBUpdateController.h"

#include "Utilities/DNLogger.h"
#include "Utilities/DNWebAddresses.h"
#include "Utilities/Utilities.h"
#include "app/updates/DNUpdateCheckThreads.h"
#include "app/updates/DNYTBUpdateWebParser.h"
#include "controls/DNLinkButton.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "platform/net/URL.h"
#include "platform/system/Workspace.h"

namespace {

constexpr double kStepSeconds = 0.1;
// The bar runs to 50 while the list is fetched, and on to 90 once it is in.
constexpr int kStepsBeforeAnswer = 5;
// Steps count ten points each, so step 9 is 90. The tick after it shows the result instead of
// moving the bar.
constexpr int kLastStep = 9;
constexpr double kResetDelay = 0.3;

// A host is required as well as the scheme, so text that parses as a URL but names no server is
// refused.
bool isWebAddress(const std::string& address) {
    const auto url = platform::net::URL::URLWithString(address);
    return url && !url->host().empty() && (url->scheme() == "http" || url->scheme() == "https");
}

}  // namespace

DNYTBUpdateController::DNYTBUpdateController() : checker_(&DNYTBUpdateController::checkServerInformation) {}

// --- the check itself

bool DNYTBUpdateController::hasNewVersion(std::string* failureReason) {
    const CheckResult result = checkServerInformation();
    if (failureReason) *failureReason = result.failureReason;
    // A failed check has code -1 and so also answers false; only the reason tells it apart from
    // being up to date. After a successful check the reason is set to empty.
    return result.code == 1;
}

std::string DNYTBUpdateController::getcurrentVersion() {
    return DNAppVersion();
}

DNYTBUpdateController::CheckResult DNYTBUpdateController::checkServerInformation() {
    DNYTBUpdateWebParser parser;
    if (!parser.checkServerUpdateInfo()) {
        // Keeps the default code of -1, which the wizard reads as a failure.
        CheckResult failed;
        failed.failureReason = parser.failureReason();
        return failed;
    }
    return resultForServerVersion(parser.versionFromServer(), getcurrentVersion(),
                                  parser.productDownloadURLReg());
}

DNYTBUpdateController::CheckResult DNYTBUpdateController::resultForServerVersion(
    const std::optional<std::string>& serverVersion, const std::string& runningVersion,
    const std::optional<std::string>& downloadURL) {
    CheckResult result;
    // A list without a version text gives 0, not -1, since the fetch itself succeeded. An equal or
    // older server version gives 0 too.
    result.code = serverVersion && DNCompareVersions(*serverVersion, runningVersion) == 1 ? 1 : 0;
    result.title = platform::localizedString(result.code == 1 ? kDNNewVersionText : kDNLatestVersionText);
    result.downloadURL = downloadURL.value_or("");
    return result;
}

// --- the wizard

void DNYTBUpdateController::showUpgradePanel(const std::shared_ptr<platform::Window>& window) {
    if (isShown() || !upgradePanel) return;
    // The previous check may still be running, because closing through onVisitWebSite does not
    // stop it.
    if (check_) check_->exitCheckNewVersion = true;
    auto check = std::make_shared<Check>();
    check_ = check;
    resetUpgradePanel();
    stage_ = Stage::Progress;
    progressIndicator->setDoubleValue(0);
    progressIndicator->startAnimation();
    // Return belongs to the Cancel button of the view now showing. endProgressIndecator moves it
    // to the other view's button, so the two never hold it together.
    cancelCheckButton->setKeyEquivalent("\r");
    cancelPanel->setKeyEquivalent({});
    progressView->setHidden(false);
    appNameField->setStringValue(
        DNFilledFormat(platform::localizedString("%@ Update Wizard"), {DNAppName()}));
    if (window) {
        // The callback holds the controller weakly, so an open sheet does not keep it alive.
        std::weak_ptr<DNYTBUpdateController> weak = weak_from_this();
        window->beginSheet(upgradePanel, [weak](platform::ModalResponse) {
            if (auto self = weak.lock()) self->upgradeSheetDidEnd();
        });
    } else {
        upgradePanel->center();
        upgradePanel->makeKeyAndOrderFront();
    }
    startCheckThread(check);
    scheduleStep(check);
}

// The checker is copied into the thread, so the work needs no access to the controller, which may
// be gone by the time the answer comes.
void DNYTBUpdateController::startCheckThread(const std::shared_ptr<Check>& check) {
    std::weak_ptr<DNYTBUpdateController> weak = weak_from_this();
    // The thread holds nothing of the interface; quitting cancels it and hardly waits.
    DNUpdateCheckThreads::start([weak, check, checker = checker_] {
        // An empty checker yields the default result, which counts as a failed check.
        CheckResult result = checker ? checker() : CheckResult{};
        // Only an early way out. The flag can still be set after this test, so checkDidAnswer
        // tests again on the main loop.
        if (check->exitCheckNewVersion) return;
        DNUpdateCheckThreads::deliver([weak, check, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->checkDidAnswer(check, std::move(result));
        });
    });
}

// Comparing the pointers rejects a check replaced by a newer opening, and the flag rejects one
// that was cancelled with no successor yet.
bool DNYTBUpdateController::isCurrent(const std::shared_ptr<Check>& check) const {
    return check && check == check_ && !check->exitCheckNewVersion;
}

void DNYTBUpdateController::scheduleStep(const std::shared_ptr<Check>& check) {
    std::weak_ptr<DNYTBUpdateController> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(kStepSeconds, [weak, check] {
        if (auto self = weak.lock()) self->step(check);
    });
}

// With a quick answer the bar moves to 10, 20 and so on up to 90, and the tenth tick shows the
// result after about a second. Without one it stops at 50 with no timer pending.
void DNYTBUpdateController::step(const std::shared_ptr<Check>& check) {
    if (!isCurrent(check)) return;
    if (check->step == kLastStep) {
        // The result is present here: no check gets past step 5 without one.
        endProgressIndecator(*check->result);
        return;
    }
    ++check->step;
    progressIndicator->setDoubleValue(check->step * 10);
    if (check->step < kStepsBeforeAnswer) {
        scheduleStep(check);
        return;
    }
    if (!check->result) return;  // the answer continues the bar
    if (check->result->code < 0) {
        showCheckFailure();
        return;
    }
    scheduleStep(check);
}

void DNYTBUpdateController::checkDidAnswer(const std::shared_ptr<Check>& check, CheckResult result) {
    if (!isCurrent(check)) return;
    if (result.code < 0) DNLog("The update check failed: %s", result.failureReason.c_str());
    check->result = std::move(result);
    // A timer is still pending at this point. Scheduling another would start a second chain of
    // steps and run the bar at double speed.
    if (check->step < kStepsBeforeAnswer) return;  // the bar's next step reads it
    if (check->result->code < 0) {
        showCheckFailure();
        return;
    }
    scheduleStep(check);
}

// The progress view stays visible, so its Cancel button still closes the panel.
void DNYTBUpdateController::showCheckFailure() {
    stage_ = Stage::Failure;
    progressIndicator->stopAnimation();
    internetFailed->setHidden(false);
    checkManually->setHidden(false);
}

void DNYTBUpdateController::endProgressIndecator(const CheckResult& result) {
    stage_ = Stage::Result;
    progressIndicator->stopAnimation();
    progressView->setHidden(true);
    upgradeTitle->setStringValue(result.title);
    upgradeURLReg_ = result.downloadURL;
    vistWebButton->setHidden(result.code != 1);
    // A newer version without a usable web address shows the button greyed out.
    vistWebButton->setEnabled(result.code == 1 && isWebAddress(upgradeURLReg_));
    upgradeInfoView->setHidden(false);
    cancelCheckButton->setKeyEquivalent({});
    cancelPanel->setKeyEquivalent("\r");
}

void DNYTBUpdateController::resetUpgradePanel() {
    progressView->setHidden(false);
    upgradeInfoView->setHidden(true);
    internetFailed->setHidden(true);
    checkManually->setHidden(true);
}

// --- actions

void DNYTBUpdateController::cancelUpdateWindow(platform::Control*) {
    // Set before closing, so that an answer or step already queued is ignored when it runs.
    if (check_) check_->exitCheckNewVersion = true;
    endSheet();
}

void DNYTBUpdateController::onVisitWebSite(platform::Control*) {
    if (isWebAddress(upgradeURLReg_))
        platform::Workspace::shared().openURL(upgradeURLReg_);
    else if (!upgradeURLReg_.empty())
        DNLog("The update list's download address is not a web address: %s", upgradeURLReg_.c_str());
    endSheet();
}

void DNYTBUpdateController::onCheckManually(platform::Control*) {
    DNOpenURL(DNHomePageAddress());
}

void DNYTBUpdateController::endSheet() {
    if (!isShown()) return;
    // A sheet is ended through its parent, whose completion handler then calls upgradeSheetDidEnd.
    // A panel opened without a window has no parent and needs the direct call below.
    if (platform::Window* parent = upgradePanel->sheetParent()) {
        parent->endSheet(upgradePanel.get());
        return;
    }
    upgradeSheetDidEnd();
}

void DNYTBUpdateController::upgradeSheetDidEnd() {
    // Marks the panel closed at once, so it can be reopened before the delayed reset has run.
    stage_ = Stage::Closed;
    progressIndicator->stopAnimation();
    upgradePanel->orderOut();
    std::weak_ptr<DNYTBUpdateController> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(kResetDelay, [weak] {
        // A new opening within the pause has laid the sheet out itself.
        if (auto self = weak.lock(); self && !self->isShown()) self->resetUpgradePanel();
    });
}
