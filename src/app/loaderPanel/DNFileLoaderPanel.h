// DNFileLoaderPanel: the file loader's sheets on the interface kit. The open panels, the small
// progress sheet (a line naming the file, a spinner and Cancel) and the alerts attach to the
// request's window. The progress sheet is a panel begun as a sheet there; a window queues a sheet
// behind the one it shows, so the sheet reports itself up, and the loading starts, only when the
// window really shows it. The interface file "DNFileLoader" builds it together with its loader
// for the owner, the main window controller. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assistants/DNFileLoader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Nib.h"

namespace platform {
class Alert;
class Button;
class Control;
class Panel;
class ProgressIndicator;
class TextField;
class View;
}  // namespace platform

class DNFileLoaderPanel : public DNFileLoaderSheets {
public:
    DNFileLoaderPanel() = default;
    ~DNFileLoaderPanel() override;

    void setLoader(std::weak_ptr<DNFileLoader> loader) { loader_ = std::move(loader); }
    // The Cancel button: disables itself and stops the loader after the current file.
    void onCancel(platform::Control* sender);
    // The line the sheet shows before the loader names a file.
    static std::string restingMessage();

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
    void showOpenPanel(OpenPanelKind kind, OpenPanelDone done) override;
    void showSkippedFilesAlert(const std::vector<DNSkippedFile>& skipped,
                               std::function<void()> dismissed) override;

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<platform::View> progressView;
    std::shared_ptr<platform::TextField> textfield;
    std::shared_ptr<platform::ProgressIndicator> indicator;
    std::shared_ptr<platform::Button> cancelButton;

private:
    void showAlert(const std::shared_ptr<platform::Alert>& alert, std::function<void()> dismissed);
    void stopWaitingForSheet();

    std::weak_ptr<DNFileLoader> loader_;
    std::weak_ptr<platform::Window> attachWindow_;
    // The window the progress sheet was begun on, until it ends.
    std::weak_ptr<platform::Window> sheetParent_;
    platform::ObserverToken sheetUpObserver_ = 0;
};

// Who loads "DNFileLoader": the main window controller.
class DNFileLoaderOwner : public platform::NibOwner {
public:
    virtual void setFileLoader(std::shared_ptr<DNFileLoader> loader) = 0;
};

// Registers the interface file "DNFileLoader", which makes the loader with its sheets and hands
// it to the owner; once is enough.
void DNRegisterFileLoaderNib();
