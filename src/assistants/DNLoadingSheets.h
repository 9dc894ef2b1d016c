// DNLoadingSheets: the progress sheet and failure alert that the loaders (files, photos, discs)
// show while they work. Texts are given in English; the interface shows their translations.
// Called on the main thread; every operation does nothing unless the interface overrides it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Window;
}

// Posted by the loaders (files, photos, discs) when a request has ended and its sheet closed.
inline constexpr const char* NXMediaFileLoadFinished = "NXMediaFileLoadFinished o.o";

class DNLoadingSheets {
public:
    virtual ~DNLoadingSheets() = default;
    // The window that the sheets and alerts attach to; without one they show on their own.
    virtual void setAttachWindow(const std::shared_ptr<platform::Window>& window) { (void)window; }
    // Opens the progress sheet with its spinner running and the Cancel button enabled.
    virtual void showProgressSheet() {}
    // Opens the progress sheet and runs `shown` once it is up. A window shows one sheet at a
    // time, so a sheet that waits behind another one runs `shown` only when it comes up.
    virtual void showProgressSheetThen(std::function<void()> shown) {
        showProgressSheet();
        if (shown) shown();
    }
    // The line that says what is loading: `format` holds at most one "%@", for the argument.
    virtual void setProgressMessage(const std::string& format, const std::string& argument) {
        (void)format;
        (void)argument;
    }
    // Stops the spinner and closes the sheet (which then shows its resting message again).
    virtual void endProgressSheet() {}
    // A critical alert on the window.
    virtual void showFailureAlert(const std::string& message, const std::string& informativeText,
                                  const std::string& button) {
        (void)message;
        (void)informativeText;
        (void)button;
    }
    // The same alert, running `dismissed` once the user has closed it.
    virtual void showFailureAlertThen(const std::string& message, const std::string& informativeText,
                                      const std::string& button, std::function<void()> dismissed) {
        showFailureAlert(message, informativeText, button);
        if (dismissed) dismissed();
    }
};
