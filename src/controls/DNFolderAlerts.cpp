/*
 * Opens folders for the user and checks output folders before they are written to, explaining each
 * failure in an alert. Opening may fail at once or later through the opener's callback, and both
 * ways end in showUnopenedFolder. The output check returns true when it refuses, so a caller must
 * stop on true.
 */
#include "controls/DNFolderAlerts.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Window.h"
#include "platform/system/Workspace.h"

namespace {

void showUnopenedFolder(const std::string& folder, const std::weak_ptr<platform::Window>& window,
                        const std::shared_ptr<bool>& alertShown) {
    DNLog("Nothing opened the folder %s", folder.c_str());
    // The flag is set and its old value tested in one step, so among calls sharing it only the
    // first failure shows an alert; later ones are just logged. Without a flag each failure shows
    // one.
    if (alertShown && std::exchange(*alertShown, true)) return;
    auto alert = platform::Alert::alertWithMessageText(
        platform::localizedString("The folder could not be opened."), platform::localizedString("OK"), {}, {},
        DNFilledFormat(platform::localizedString("No file manager opened it. You can find it here:\n%@"),
                       {folder}));
    alert->setInformativeTextSelectable(true);
    // The window is held weakly because it may be gone by the time the failure arrives; a closed
    // or hidden one leaves the alert without a parent.
    const auto parent = window.lock();
    alert->beginSheetModalForWindow(parent && parent->isVisible() ? parent.get() : nullptr,
                                    [alert](platform::ModalResponse) {});
}

}  // namespace

void DNOpenFolderOrShowItsPath(const std::string& folder, const std::weak_ptr<platform::Window>& window,
                               std::shared_ptr<bool> alertShown) {
    // The opener reports on a thread of its own; the alert and its flag are the main thread's.
    const bool started =
        platform::Workspace::shared().openFile(folder, [folder, window, alertShown](int status) {
            if (status == 0) return;
            platform::RunLoop::main().perform(
                [folder, window, alertShown] { showUnopenedFolder(folder, window, alertShown); });
        });
    if (!started) showUnopenedFolder(folder, window, alertShown);
}

bool DNFolderTakesNewFiles(const std::string& folder) {
    // An empty name would otherwise become "/." and test the root folder.
    if (folder.empty()) return false;
    // Through "/.", a file standing where the folder should be is refused as not being a folder.
    return ::access((folder + "/.").c_str(), W_OK | X_OK) == 0;
}

// The result does not depend on how the alert is answered, as its handler does nothing but hold
// the alert.
bool DNRefuseUnwritableOutputFolder(const std::string& folder, platform::Window* window) {
    if (DNFolderTakesNewFiles(folder)) return false;
    DNLog("The output folder %s cannot be written to: %s", folder.c_str(), std::strerror(errno));
    auto alert = platform::Alert::alertWithMessageText(
        platform::localizedString("The output folder cannot be written to."), platform::localizedString("OK"),
        {}, {},
        platform::localizedString("You may not have permission to write there, or the disk is read-only. "
                                  "Choose another output folder."));
    alert->setAlertStyle(platform::AlertStyle::Critical);
    alert->beginSheetModalForWindow(window, [alert](platform::ModalResponse) {});
    return true;
}

bool DNRefuseOutputFolderBeforeStart(const std::string& folder, platform::Window* window) {
    // Creating comes first so that a folder is not refused merely for being missing. The outcome
    // is not looked at here, since a folder that could not be made fails the check that follows.
    DNCreateDirectory(folder);  // does nothing where something already stands
    return DNRefuseUnwritableOutputFolder(folder, window);
}
