/*
 * Runs one reusable progress sheet and a first-in, first-out queue of alerts that share a window.
 * Showing the sheet sets progressUp_ at once, even while the window still has another sheet in
 * front, and that flag holds the alerts back until endProgressSheet clears it and starts the
 * queue. From there each closed alert brings up the next. Showing and ending are meant to come in
 * pairs, since alerts queued during a show wait for its end.
 */
#include "app/loaderPanel/DNLoadingSheetsPanel.h"

#include <algorithm>

#include "Utilities/Utilities.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

using platform::NotificationCenter;
using platform::Rect;

namespace {

constexpr double kWidth = 420;
constexpr double kHeight = 110;
constexpr double kMargin = 20;
// The spinner and the button share this middle line.
constexpr double kBottomLine = 32;
constexpr double kSpinnerSize = 20;
constexpr double kButtonWidth = 96;
constexpr double kButtonHeight = 32;

}  // namespace

DNLoadingSheetsPanel::DNLoadingSheetsPanel(std::string restingMessage)
    : restingMessage_(std::move(restingMessage)) {}

// The observer's block holds a plain this, so it must not outlive the object.
DNLoadingSheetsPanel::~DNLoadingSheetsPanel() {
    stopWaitingForSheet();
}

std::shared_ptr<DNLoadingSheetsPanel> DNLoadingSheetsPanel::make(std::string restingMessage,
                                                                 std::function<void()> onCancel) {
    // The constructor is private, which rules out make_shared; the shared_ptr must exist before
    // weak_from_this can serve the alerts. The controls are built first because the next lines set
    // up the button.
    std::shared_ptr<DNLoadingSheetsPanel> sheets(new DNLoadingSheetsPanel(std::move(restingMessage)));
    sheets->build();
    sheets->cancelHandler_ = std::move(onCancel);
    sheets->cancelButton->setHidden(!sheets->cancelHandler_);
    sheets->cancelButton->setTarget(sheets, &DNLoadingSheetsPanel::onCancel);
    return sheets;
}

void DNLoadingSheetsPanel::build() {
    panel = std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
    progressView = std::make_shared<platform::View>(Rect(0, 0, kWidth, kHeight));

    textfield = platform::TextField::labelWithString(restingMessage());
    textfield->setFrame(Rect(kMargin, kHeight - kMargin - 24, kWidth - 2 * kMargin, 20));
    textfield->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    progressView->addSubview(textfield);

    indicator = std::make_shared<platform::ProgressIndicator>(
        Rect(kMargin, kBottomLine - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize));
    indicator->setStyle(platform::ProgressIndicatorStyle::Spinning);
    indicator->setIndeterminate(true);
    indicator->setDisplayedWhenStopped(false);
    progressView->addSubview(indicator);

    cancelButton = std::make_shared<platform::Button>();
    cancelButton->setTitle(platform::localizedString("Cancel"));
    cancelButton->setKeyEquivalent("\x1b");
    cancelButton->sizeToFit();
    // A long translated title widens the button leftwards, keeping the right margin: at the
    // minimum width of 96 it starts at x = 420 - 20 - 96 = 304, at 120 it starts at 280.
    const double buttonWidth = std::max(kButtonWidth, cancelButton->frame().width());
    cancelButton->setFrame(
        Rect(kWidth - kMargin - buttonWidth, kBottomLine - kButtonHeight / 2, buttonWidth, kButtonHeight));
    progressView->addSubview(cancelButton);

    panel->contentView()->addSubview(progressView);
}

std::string DNLoadingSheetsPanel::restingMessage() const {
    return platform::localizedString(restingMessage_);
}

void DNLoadingSheetsPanel::onCancel(platform::Control*) {
    // One click is enough: the button stays disabled until the sheet is next shown.
    cancelButton->setEnabled(false);
    if (cancelHandler_) cancelHandler_();
}

void DNLoadingSheetsPanel::showProgressSheetThen(std::function<void()> shown) {
    // A repeated show drops the earlier wait, so only the latest shown callback can still run.
    stopWaitingForSheet();
    progressUp_ = true;
    textfield->setStringValue(restingMessage());
    cancelButton->setEnabled(true);
    auto whenUp = [this, shown = std::move(shown)] {
        indicator->startAnimation();
        if (shown) shown();
    };
    auto window = attachWindow_.lock();
    // Remembered apart from attachWindow_, which may change while the sheet is up; the end must go
    // to the window that began it.
    sheetParent_ = window;
    if (!window) {
        panel->center();
        panel->makeKeyAndOrderFront();
        whenUp();
        return;
    }
    window->beginSheet(panel);
    // If the window is already showing another sheet, ours is not the attached one yet, and the
    // callback waits for the notification below.
    if (window->attachedSheet() == panel.get()) {
        whenUp();
        return;
    }
    std::weak_ptr<platform::Window> weakWindow = window;
    sheetUpObserver_ = NotificationCenter::defaultCenter().addObserver(
        platform::WindowDidBeginSheetNotification, window.get(),
        [this, weakWindow, whenUp](const platform::Notification&) {
            auto parent = weakWindow.lock();
            // The notification tells of any sheet on this window, so one that is not ours leaves
            // the observer in place.
            if (!parent || parent->attachedSheet() != panel.get()) return;
            stopWaitingForSheet();
            whenUp();
        });
}

void DNLoadingSheetsPanel::stopWaitingForSheet() {
    if (sheetUpObserver_ == 0) return;
    NotificationCenter::defaultCenter().removeObserver(sheetUpObserver_);
    sheetUpObserver_ = 0;
}

void DNLoadingSheetsPanel::setProgressMessage(const std::string& format, const std::string& argument) {
    // The format is translated before the argument goes in, so a file name is shown as it is.
    textfield->setStringValue(DNFilledFormat(platform::localizedString(format), {argument}));
}

void DNLoadingSheetsPanel::endProgressSheet() {
    // Ending a sheet that is still waiting its turn also cancels its shown callback.
    stopWaitingForSheet();
    indicator->stopAnimation();
    if (auto parent = sheetParent_.lock())
        parent->endSheet(panel.get());
    else
        panel->orderOut();
    sheetParent_.reset();
    // Cleared before showNextAlert, which would otherwise return at once and leave the queue
    // standing.
    progressUp_ = false;
    textfield->setStringValue(restingMessage());
    showNextAlert();
}

std::shared_ptr<platform::Alert> DNLoadingSheetsPanel::failureAlert(const std::string& message,
                                                                    const std::string& informativeText,
                                                                    const std::string& button) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(message));
    alert->setInformativeText(platform::localizedString(informativeText));
    alert->addButtonWithTitle(platform::localizedString(button));
    alert->setAlertStyle(platform::AlertStyle::Critical);
    return alert;
}

void DNLoadingSheetsPanel::showFailureAlertThen(const std::string& message,
                                                const std::string& informativeText, const std::string& button,
                                                std::function<void()> dismissed) {
    showAlert(failureAlert(message, informativeText, button), std::move(dismissed));
}

void DNLoadingSheetsPanel::showAlert(std::shared_ptr<platform::Alert> alert,
                                     std::function<void()> dismissed) {
    waitingAlerts_.push_back({std::move(alert), std::move(dismissed)});
    showNextAlert();
}

void DNLoadingSheetsPanel::showNextAlert() {
    if (alertShown_ || progressUp_ || waitingAlerts_.empty()) return;
    WaitingAlert next = std::move(waitingAlerts_.front());
    waitingAlerts_.pop_front();
    alertShown_ = true;
    // A weak reference lets the alert outlast this object: dismissed still runs, and only the
    // queue steps are skipped.
    std::weak_ptr<DNLoadingSheetsPanel> weak = weak_from_this();
    next.alert->beginSheetModalForWindow(
        attachWindow_.lock().get(), [weak, dismissed = std::move(next.dismissed)](platform::ModalResponse) {
            auto self = weak.lock();
            // Cleared before dismissed runs, so an alert queued there can appear at once; the call
            // after it then finds alertShown_ set and returns. If dismissed shows the progress
            // sheet instead, the remaining alerts wait for its end.
            if (self) self->alertShown_ = false;
            if (dismissed) dismissed();
            if (self) self->showNextAlert();
        });
}
