// DNFileLoaderPanel: the file loader's sheets on the interface kit: the loaders' shared progress
// sheet and alerts (DNLoadingSheetsPanel, here with a Cancel button that stops the loader), the
// open panels and the alert about the files passed over, all on the request's window. The
// interface file "DNFileLoader" builds it together with its loader for the owner, the main
// window controller. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/loaderPanel/DNLoadingSheetsPanel.h"
#include "assistants/DNFileLoader.h"
#include "platform/kit/Nib.h"

class DNFileLoaderPanel : public DNFileLoaderSheets {
public:
    DNFileLoaderPanel();
    DNFileLoaderPanel(const DNFileLoaderPanel&) = delete;
    DNFileLoaderPanel& operator=(const DNFileLoaderPanel&) = delete;

    void setLoader(std::weak_ptr<DNFileLoader> loader) { loader_ = std::move(loader); }
    // The progress sheet and the alerts.
    const std::shared_ptr<DNLoadingSheetsPanel>& progressSheet() const { return progress_; }
    // The line the sheet shows before the loader names a file.
    static std::string restingMessage();

    void setAttachWindow(const std::shared_ptr<platform::Window>& window) override {
        attachWindow_ = window;
        progress_->setAttachWindow(window);
    }
    void showProgressSheet() override { progress_->showProgressSheet(); }
    void showProgressSheetThen(std::function<void()> shown) override {
        progress_->showProgressSheetThen(std::move(shown));
    }
    void setProgressMessage(const std::string& format, const std::string& argument) override {
        progress_->setProgressMessage(format, argument);
    }
    void endProgressSheet() override { progress_->endProgressSheet(); }
    void showFailureAlert(const std::string& message, const std::string& informativeText,
                          const std::string& button) override {
        progress_->showFailureAlert(message, informativeText, button);
    }
    void showFailureAlertThen(const std::string& message, const std::string& informativeText,
                              const std::string& button, std::function<void()> dismissed) override {
        progress_->showFailureAlertThen(message, informativeText, button, std::move(dismissed));
    }
    void showOpenPanel(OpenPanelKind kind, OpenPanelDone done) override;
    void showSkippedFilesAlert(const std::vector<DNSkippedFile>& skipped,
                               std::function<void()> dismissed) override;

private:
    std::weak_ptr<DNFileLoader> loader_;
    std::weak_ptr<platform::Window> attachWindow_;
    std::shared_ptr<DNLoadingSheetsPanel> progress_;
};

// Who loads "DNFileLoader": the main window controller.
class DNFileLoaderOwner : public platform::NibOwner {
public:
    virtual void setFileLoader(std::shared_ptr<DNFileLoader> loader) = 0;
};

// Registers the interface file "DNFileLoader", which makes the loader with its sheets and hands
// it to the owner; once is enough.
void DNRegisterFileLoaderNib();
