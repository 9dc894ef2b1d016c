/*
 * Builds the file loader's alerts and open panels and ties the progress sheet's Cancel button to
 * the loader. Alerts go through the progress sheet's queue, while open panels begin directly on
 * the attached window and answer through a callback. The window is looked up at each call, so it
 * has to be attached first.
 */
#include "app/loaderPanel/DNFileLoaderPanel.h"

#include "Utilities/Utilities.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/Window.h"

namespace {
constexpr const char* kRestingMessage = "Loading...";
}  // namespace

// The loader arrives later through setLoader and is held weakly, so the handler looks it up at the
// click and does nothing if it is gone.
DNFileLoaderPanel::DNFileLoaderPanel()
    : progress_(DNLoadingSheetsPanel::make(kRestingMessage, [this] {
          if (auto loader = loader_.lock()) loader->onCancel();
      })) {}

std::string DNFileLoaderPanel::restingMessage() {
    return platform::localizedString(kRestingMessage);
}

void DNFileLoaderPanel::showSkippedFilesAlert(const std::vector<DNSkippedFile>& skipped,
                                              std::function<void()> dismissed) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(DNFileLoader::kSkippedFilesMessage));
    // The translator is passed in so that the loader can compose the list without the interface
    // kit.
    alert->setInformativeText(DNFileLoader::skippedFilesText(
        skipped, [](const std::string& text) { return platform::localizedString(text); }));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->setAlertStyle(platform::AlertStyle::Warning);
    progress_->showAlert(alert, std::move(dismissed));
}

void DNFileLoaderPanel::showOpenPanel(OpenPanelKind kind, OpenPanelDone done) {
    auto open = platform::OpenPanel::openPanel();
    open->setAllowsMultipleSelection(true);
    const bool videos = kind == OpenPanelKind::VideoFiles;
    open->setCanChooseFiles(videos);
    open->setCanChooseDirectories(!videos);
    if (videos) open->setAllowedFileTypes(DNSupportedVideoExtensions());
    open->setTitle(platform::localizedString(videos ? "Add Video Files" : "Add Photo Folders"));
    open->setIdentifier(videos ? "videos" : "photos");
    open->setDefaultDirectory(videos ? platform::StandardFolders::videosFolder()
                                     : platform::StandardFolders::picturesFolder());
    // The handler holds open so its paths can be read at the answer; done also runs on a cancel,
    // with false first.
    open->beginSheetModalForWindow(attachWindow_.lock().get(),
                                   [open, done = std::move(done)](platform::ModalResponse response) {
                                       if (done) done(response == platform::ModalResponseOK, open->paths());
                                   });
}
