// DNLoadingSheetsPanel: the loaders' progress sheet and failure alerts on the interface kit, shared
// by the file loader's sheets and the disc scanner's. The progress sheet, 420 x 110, shows a line
// naming what is read, a spinner, and a Cancel button when the loader can stop. It is begun as a
// sheet on the attached window; a window queues a sheet behind the one it shows, so the sheet
// reports itself up only when the window really shows it. Alerts wait while the progress sheet is
// up and come one at a time, each once the one before it has been closed. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "assistants/DNLoadingSheets.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform {
class Alert;
class Button;
class Control;
class Panel;
class ProgressIndicator;
class TextField;
class View;
}  // namespace platform

class DNLoadingSheetsPanel : public DNLoadingSheets,
                             public std::enable_shared_from_this<DNLoadingSheetsPanel> {
public:
    // The sheet with its resting line (an English text, shown translated). With a cancel
    // handler the sheet has a Cancel button, which disables itself and runs the handler.
    static std::shared_ptr<DNLoadingSheetsPanel> make(std::string restingMessage,
                                                      std::function<void()> onCancel = {});
    ~DNLoadingSheetsPanel() override;

    // The line the sheet shows before a loader names what it reads.
    std::string restingMessage() const;
    std::shared_ptr<platform::Window> attachWindow() const { return attachWindow_.lock(); }
    bool isProgressSheetUp() const { return progressUp_; }

    void setAttachWindow(const std::shared_ptr<platform::Window>& window) override { attachWindow_ = window; }
    void showProgressSheet() override { showProgressSheetThen({}); }
    void showProgressSheetThen(std::function<void()> shown) override;
    void setProgressMessage(const std::string& format, const std::string& argument) override;
    void endProgressSheet() override;
    void showFailureAlert(const std::string& message, const std::string& informativeText,
                          const std::string& button) override {
        showFailureAlertThen(message, informativeText, button, {});
    }
    void showFailureAlertThen(const std::string& message, const std::string& informativeText,
                              const std::string& button, std::function<void()> dismissed) override;

    // A critical alert with one button; the English texts are shown translated.
    static std::shared_ptr<platform::Alert> failureAlert(const std::string& message,
                                                         const std::string& informativeText,
                                                         const std::string& button);
    // Any alert, on the attached window (or on its own without one), in turn with the others.
    void showAlert(std::shared_ptr<platform::Alert> alert, std::function<void()> dismissed);

    // Outlets.
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<platform::View> progressView;
    std::shared_ptr<platform::TextField> textfield;
    std::shared_ptr<platform::ProgressIndicator> indicator;
    std::shared_ptr<platform::Button> cancelButton;

private:
    struct WaitingAlert {
        std::shared_ptr<platform::Alert> alert;
        std::function<void()> dismissed;
    };

    explicit DNLoadingSheetsPanel(std::string restingMessage);
    void build();
    void onCancel(platform::Control* sender);
    void stopWaitingForSheet();
    void showNextAlert();

    std::string restingMessage_;
    std::function<void()> cancelHandler_;
    std::weak_ptr<platform::Window> attachWindow_;
    // The window the progress sheet was begun on, until it ends.
    std::weak_ptr<platform::Window> sheetParent_;
    platform::ObserverToken sheetUpObserver_ = 0;
    bool progressUp_ = false;
    std::deque<WaitingAlert> waitingAlerts_;
    bool alertShown_ = false;
};
