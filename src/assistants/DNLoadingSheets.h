// DNLoadingSheets: the progress sheet and failure alert that the loaders (files, photos, discs)
// show while they work. Texts are given in English; the interface shows their translations.
// Called on the main thread; every operation does nothing unless the interface overrides it.
#pragma once

#include <string>

class DNLoadingSheets {
public:
    virtual ~DNLoadingSheets() = default;
    // Opens the progress sheet with its spinner running and the Cancel button enabled.
    virtual void showProgressSheet() {}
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
};
