#include "app/loaderPanel/DNFileLoaderPanel.h"

#include "Utilities/Utilities.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

using platform::NotificationCenter;

DNFileLoaderPanel::~DNFileLoaderPanel() {
    stopWaitingForSheet();
}

std::string DNFileLoaderPanel::restingMessage() {
    return platform::localizedString("Loading...");
}

void DNFileLoaderPanel::onCancel(platform::Control*) {
    cancelButton->setEnabled(false);
    if (auto loader = loader_.lock()) loader->onCancel();
}

void DNFileLoaderPanel::showProgressSheetThen(std::function<void()> shown) {
    stopWaitingForSheet();
    textfield->setStringValue(restingMessage());
    cancelButton->setEnabled(true);
    auto whenUp = [this, shown = std::move(shown)] {
        indicator->startAnimation();
        if (shown) shown();
    };
    auto window = attachWindow_.lock();
    sheetParent_ = window;
    if (!window) {
        panel->center();
        panel->makeKeyAndOrderFront();
        whenUp();
        return;
    }
    window->beginSheet(panel);
    if (window->attachedSheet() == panel.get()) {
        whenUp();
        return;
    }
    std::weak_ptr<platform::Window> weakWindow = window;
    sheetUpObserver_ = NotificationCenter::defaultCenter().addObserver(
        platform::WindowDidBeginSheetNotification, window.get(),
        [this, weakWindow, whenUp](const platform::Notification&) {
            auto parent = weakWindow.lock();
            if (!parent || parent->attachedSheet() != panel.get()) return;
            stopWaitingForSheet();
            whenUp();
        });
}

void DNFileLoaderPanel::stopWaitingForSheet() {
    if (sheetUpObserver_ == 0) return;
    NotificationCenter::defaultCenter().removeObserver(sheetUpObserver_);
    sheetUpObserver_ = 0;
}

void DNFileLoaderPanel::setProgressMessage(const std::string& format, const std::string& argument) {
    textfield->setStringValue(DNFilledFormat(platform::localizedString(format), {argument}));
}

void DNFileLoaderPanel::endProgressSheet() {
    stopWaitingForSheet();
    indicator->stopAnimation();
    if (auto parent = sheetParent_.lock())
        parent->endSheet(panel.get());
    else
        panel->orderOut();
    sheetParent_.reset();
    textfield->setStringValue(restingMessage());
}

void DNFileLoaderPanel::showFailureAlertThen(const std::string& message, const std::string& informativeText,
                                             const std::string& button, std::function<void()> dismissed) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(message));
    alert->setInformativeText(platform::localizedString(informativeText));
    alert->addButtonWithTitle(platform::localizedString(button));
    alert->setAlertStyle(platform::AlertStyle::Critical);
    showAlert(alert, std::move(dismissed));
}

void DNFileLoaderPanel::showSkippedFilesAlert(const std::vector<DNSkippedFile>& skipped,
                                              std::function<void()> dismissed) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(DNFileLoader::kSkippedFilesMessage));
    alert->setInformativeText(DNFileLoader::skippedFilesText(
        skipped, [](const std::string& text) { return platform::localizedString(text); }));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->setAlertStyle(platform::AlertStyle::Warning);
    showAlert(alert, std::move(dismissed));
}

void DNFileLoaderPanel::showAlert(const std::shared_ptr<platform::Alert>& alert,
                                  std::function<void()> dismissed) {
    alert->beginSheetModalForWindow(attachWindow_.lock().get(),
                                    [dismissed = std::move(dismissed)](platform::ModalResponse) {
                                        if (dismissed) dismissed();
                                    });
}

void DNFileLoaderPanel::showOpenPanel(OpenPanelKind kind, OpenPanelDone done) {
    auto open = platform::OpenPanel::openPanel();
    open->setAllowsMultipleSelection(true);
    const bool videos = kind == OpenPanelKind::VideoFiles;
    open->setCanChooseFiles(videos);
    open->setCanChooseDirectories(!videos);
    if (videos) open->setAllowedFileTypes(DNSupportedVideoExtensions());
    open->beginSheetModalForWindow(attachWindow_.lock().get(),
                                   [open, done = std::move(done)](platform::ModalResponse response) {
                                       if (done) done(response == platform::ModalResponseOK, open->paths());
                                   });
}
