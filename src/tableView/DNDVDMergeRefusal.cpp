/*
 * Words the reason why a profile cannot merge titles, and gathers such reasons into one sheet.
 * DNDVDTellMergeTurnedOff adds a line to a shared pending record; the first line queues
 * showPendingSheet on the main run loop, and later ones wait there with it. The record has no
 * lock, so it must stay on the main thread.
 */
#include "tableView/DNDVDMergeRefusal.h"

#include <memory>
#include <vector>

#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Window.h"

namespace {

// More lines would make the sheet taller than the screen.
constexpr std::size_t kDiscsShown = 10;

struct PendingSheet {
    std::weak_ptr<platform::Window> window;
    std::vector<std::string> lines;
};

PendingSheet& pendingSheet() {
    static PendingSheet pending;
    return pending;
}

void showPendingSheet() {
    PendingSheet pending = std::move(pendingSheet());
    // Emptied before the early return, so that the next refusal finds no lines waiting and
    // schedules a sheet again.
    pendingSheet() = {};
    const auto window = pending.window.lock();
    if (!window || pending.lines.empty()) return;
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Informational);
    alert->setMessageText(platform::localizedString("Titles will not be merged"));
    alert->setInformativeText(
        DNListedLines(pending.lines, kDiscsShown, platform::localizedString("and %@ more")));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->beginSheetModalForWindow(window.get(), nullptr);
}

}  // namespace

std::string DNDVDMergeRefusalReason(const DNProfile* profile) {
    if (!profile || !DNProfileConvertsTitlesOneByOne(*profile)) return {};
    const char* reason = DNProfileBacksUpWholeDisc(*profile)
                             ? "\u201c%@\u201d makes one image of the whole disc, so its titles are not merged."
                             : "\u201c%@\u201d makes a file of its own for each title, so titles cannot be merged.";
    // The text is translated before the title goes in, so the lookup key is the same for every
    // profile.
    return DNFilledFormat(platform::localizedString(reason), {profile->title()});
}

void DNDVDTellMergeTurnedOff(const std::string& discName, const std::string& reason, platform::Window* window) {
    if (!window || reason.empty()) return;
    PendingSheet& pending = pendingSheet();
    // Read before the push: waiting lines mean a call is already queued, so three discs give three
    // lines but one sheet.
    const bool scheduled = !pending.lines.empty();
    pending.window = window->weak_from_this();
    pending.lines.push_back(discName.empty() ? reason : discName + ": " + reason);
    if (!scheduled) platform::RunLoop::main().performAfterDelay(0, showPendingSheet);
}
