/*
 * Runs the Load DVD sheet and turns the user's choice into a reading job for the scanner. A
 * request remembers the window, stores the finishing action in the scanner and opens the sheet on
 * one of three tabs; OK then closes the sheet and, after a short pause, starts the progress
 * display and the reading. The scanner holds the discs, the selected index and the chosen paths,
 * and the controls are brought into line with it through an observer and updateOKButton. shown_
 * guards against opening the sheet twice and is cleared on each way of closing it. Requests that
 * bring their own paths bypass the sheet.
 */
#include "app/dvdScanner/NXDVDScanerPanel.h"

#include "Utilities/DNLogger.h"
#include "Utilities/NXAction.h"
#include "Utilities/Utilities.h"
#include "app/loaderPanel/DNLoadingSheetsPanel.h"
#include "controls/TabView.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"

namespace {

// The pause between a request and its next step: the sheet has settled by then.
constexpr double kSheetPause = 0.25;

}  // namespace

NXDVDScanerPanel::NXDVDScanerPanel()
    : scaner_(std::make_shared<NXDiscScanerController>()),
      progress_(DNLoadingSheetsPanel::make("Loading DVD ...")) {
    // The panel and the scanner share one progress sheet, so the window set in rememberWindow also
    // serves the scanner's progress.
    scaner_->setSheets(progress_);
}

NXDVDScanerPanel::~NXDVDScanerPanel() {
    // The scanner can outlive this panel, because a delayed reading started by makeChoose holds it
    // by shared_ptr; the observer is therefore taken off by hand.
    scaner_->removeObserver(discsObserver_);
}

// Needs the panel to be owned by a shared_ptr already, so this cannot move into the constructor.
// The callbacks hold the panel weakly, as they are stored in objects that the panel itself holds.
void NXDVDScanerPanel::awakeFromNib() {
    std::weak_ptr<NXDVDScanerPanel> weak = weak_from_this();
    discsObserver_ = scaner_->addObserver("", [weak](const std::string& key) {
        auto self = weak.lock();
        if (!self) return;
        if (key == "discs") self->reloadDiscList();
        if (key == "selectedDiscIndex")
            self->chooseList->selectItemAtIndex(self->scaner_->selectedDiscIndex());
    });
    tabView->setDidSelectTabViewItem([weak](controls::TabView& tabs, controls::TabViewItem&) {
        if (auto self = weak.lock()) self->tabViewDidSelectTabViewItem(tabs.indexOfSelectedItem());
    });
    // Comes last so that a change the scanner announces while waking already finds the observer in
    // place.
    scaner_->awakeFromNib();
}

// --- what the main window asks for

void NXDVDScanerPanel::showScanerPanel(const std::shared_ptr<platform::Window>& window,
                                       std::shared_ptr<NXAction> action) {
    // Tested here as well as in showPanelWithAction_type, because the lines below would otherwise
    // empty the list of a sheet that is already open.
    if (shown_) return;
    rememberWindow(window);
    showPanelWithAction_type(std::move(action), TabDisc);
    // Until the list is read again it shows nothing that could be chosen.
    chooseList->removeAllItems();
    // Must follow showPanelWithAction_type, whose tab step runs updateOKButton and may enable OK
    // for discs known from an earlier scan.
    okbutton->setEnabled(false);
    std::weak_ptr<NXDiscScanerController> scaner = scaner_;
    platform::RunLoop::main().performAfterDelay(kSheetPause, [scaner] {
        if (auto alive = scaner.lock()) alive->scanDisc();
    });
}

void NXDVDScanerPanel::loadDVDFolderPanel(const std::shared_ptr<platform::Window>& window,
                                          std::shared_ptr<NXAction> action) {
    rememberWindow(window);
    showPanelWithAction_type(std::move(action), TabFolder);
}

void NXDVDScanerPanel::loadISOFilePanel(const std::shared_ptr<platform::Window>& window,
                                        std::shared_ptr<NXAction> action) {
    rememberWindow(window);
    showPanelWithAction_type(std::move(action), TabImage);
}

void NXDVDScanerPanel::loadDVDFoldersProgressWithoutOpenPanel_files_action(
    const std::shared_ptr<platform::Window>& window, const std::vector<std::string>& paths,
    std::shared_ptr<NXAction> action) {
    // No choosing sheet opens here; the window is remembered for the progress sheet, and the
    // action travels with the paths instead of through setActionForFinish.
    rememberWindow(window);
    scaner_->loadDVDFoldersProgressWithoutOpenPanel_files_action(paths, std::move(action));
}

void NXDVDScanerPanel::loadISOsProgressWithoutOpenPanel_files_action(
    const std::shared_ptr<platform::Window>& window, const std::vector<std::string>& paths,
    std::shared_ptr<NXAction> action) {
    rememberWindow(window);
    scaner_->loadISOsProgressWithoutOpenPanel_files_action(paths, std::move(action));
}

void NXDVDScanerPanel::showPanelWithAction_type(std::shared_ptr<NXAction> action, int tab) {
    // While the sheet is open a further request is dropped before its action is stored, so the
    // first request keeps its own.
    if (shown_) return;
    scaner_->setActionForFinish(std::move(action));
    tabView->selectTabViewItemAtIndex(tab);
    // Called directly so that the first scan and the state of OK do not depend on whether
    // selecting a tab from code sends the callback.
    tabViewDidSelectTabViewItem(tabView->indexOfSelectedItem());
    shown_ = true;
    auto window = attenchWindow_.lock();
    // With no window to attach to, the panel stands alone. It then has no end handler, and
    // endLoadSheet does the closing by itself.
    if (!window) {
        dvdLoadPanel->center();
        dvdLoadPanel->makeKeyAndOrderFront();
        return;
    }
    std::weak_ptr<NXDVDScanerPanel> weak = weak_from_this();
    window->beginSheet(dvdLoadPanel, [weak](platform::ModalResponse) {
        auto self = weak.lock();
        if (!self) return;
        self->dvdLoadPanel->orderOut();
        self->shown_ = false;
    });
}

void NXDVDScanerPanel::rememberWindow(const std::shared_ptr<platform::Window>& window) {
    // The window is kept weakly, so a remembered window that has closed is treated like none at
    // all.
    attenchWindow_ = window;
    progress_->setAttachWindow(window);
}

// --- the sheet's controls

void NXDVDScanerPanel::broweToSelectISOFile(platform::Control*) {
    auto open = platform::OpenPanel::openPanel();
    open->setCanChooseFiles(true);
    open->setCanChooseDirectories(false);
    open->setAllowsMultipleSelection(false);
    open->setAllowedFileTypes({"iso"});
    open->setTitle(platform::localizedString("Choose a DVD Image"));
    open->setIdentifier("dvd");
    open->setDefaultDirectory(platform::StandardFolders::videosFolder());
    std::weak_ptr<NXDVDScanerPanel> weak = weak_from_this();
    // The handler holds the open panel too, since it reads the chosen paths from it after the user
    // has answered. Cancelling leaves an earlier choice untouched.
    open->beginSheetModalForWindow(dvdLoadPanel.get(), [weak, open](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::ModalResponseOK || open->paths().empty()) return;
        self->scaner_->setIsoFilePath(open->paths().back());
        self->isoPathFeild->setStringValue(self->scaner_->isoFilePath());
        self->okbutton->setEnabled(true);
    });
}

void NXDVDScanerPanel::broweToSelectDVDFolder(platform::Control*) {
    auto open = platform::OpenPanel::openPanel();
    open->setCanChooseFiles(false);
    open->setCanChooseDirectories(true);
    open->setAllowsMultipleSelection(false);
    open->setTitle(platform::localizedString("Choose a DVD Folder"));
    open->setIdentifier("dvd");
    open->setDefaultDirectory(platform::StandardFolders::videosFolder());
    std::weak_ptr<NXDVDScanerPanel> weak = weak_from_this();
    open->beginSheetModalForWindow(dvdLoadPanel.get(), [weak, open](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::ModalResponseOK || open->paths().empty()) return;
        const std::string chosen = open->paths().back();
        // The result may differ from the folder the user picked, so the resolved folder is what
        // gets stored and shown. When there is none, the alert appears over the sheet and an
        // earlier choice stays as it was.
        const auto folder = NXDiscScanerController::dvdFolderForChosenFolder(chosen);
        if (!folder) {
            DNLog("no DVD in the chosen folder %s", chosen.c_str());
            auto alert = DNLoadingSheetsPanel::failureAlert("The folder holds no DVD.", {}, "OK");
            alert->setInformativeText(DNFilledFormat(
                platform::localizedString(
                    "\u201c%@\u201d has no VIDEO_TS folder. Choose the folder that holds VIDEO_TS, or the "
                    "VIDEO_TS folder itself."),
                {platform::FileManager::lastPathComponent(chosen)}));
            alert->beginSheetModalForWindow(self->dvdLoadPanel.get(), [alert](platform::ModalResponse) {});
            return;
        }
        self->scaner_->setDvdFolderPath(*folder);
        self->dvdFolderPathFeild->setStringValue(*folder);
        self->okbutton->setEnabled(true);
    });
}

void NXDVDScanerPanel::makeChoose(platform::Control*) {
    // A shared copy, not a weak one: once the user has confirmed, the reading goes ahead even if
    // the panel is gone when the pause ends.
    const auto scaner = scaner_;
    const int tab = tabView->indexOfSelectedItem();
    std::function<void()> read;
    if (tab == TabDisc) {
        // With nothing to read, here or with an empty path below, the sheet stays open and nothing
        // is forgotten.
        if (!scaner->isReadHaveDVD()) return;
        DNLog("-->user add disc");
        read = [scaner] { scaner->findDVDSelector(); };
    } else {
        const bool image = tab == TabImage;
        // The delayed reading keeps its own path: the sheet forgets the choice now.
        const std::string path = image ? scaner->isoFilePath() : scaner->dvdFolderPath();
        if (path.empty()) return;
        DNLog(image ? "-->user add iso:%s" : "-->user add dvd folder:%s", path.c_str());
        read = [scaner, path, image] {
            if (image)
                scaner->loadISOFileFromContentOfFile(path);
            else
                scaner->loadDVDFolderFromContentOfFile(path);
        };
    }
    // The sheet closes first and the reading waits out the pause, so the progress sheet does not
    // open on a window whose old sheet is still closing. Progress is shown before read() so that
    // it is already up when the work begins.
    endLoadSheet();
    forgetPaths();
    platform::RunLoop::main().performAfterDelay(kSheetPause, [scaner, read] {
        scaner->showProgressSelector();
        read();
    });
}

void NXDVDScanerPanel::cancelChoose(platform::Control*) {
    endLoadSheet();
    forgetPaths();
}

void NXDVDScanerPanel::chooseDisc(platform::Control*) {
    // The row number is used as the disc index, so the pop-up must list the discs in the scanner's
    // order.
    scaner_->setSelectedDiscIndex(chooseList->indexOfSelectedItem());
}

void NXDVDScanerPanel::tabViewDidSelectTabViewItem(int index) {
    // Discs already found are reused when the user returns to this tab; a scan starts here only
    // while the list is empty.
    if (index == TabDisc && scaner_->discs().empty()) scaner_->scanDisc();
    updateOKButton();
}

// --- steps

void NXDVDScanerPanel::reloadDiscList() {
    chooseList->removeAllItems();
    if (scaner_->isReadHaveDVD()) {
        chooseList->addItemsWithTitles(NXDVDDiscTransformer::transformedValue(scaner_->discs()));
    } else {
        // This placeholder counts as an item: with no disc the pop-up holds one row, which is why
        // updateOKButton asks the scanner as well as counting rows.
        chooseList->addItemWithTitle(platform::localizedString("No Disc Found"));
    }
    chooseList->setEnabled(scaner_->isReadHaveDVD());
    chooseList->selectItemAtIndex(scaner_->selectedDiscIndex());
    updateOKButton();
}

void NXDVDScanerPanel::updateOKButton() {
    bool ready = false;
    switch (tabView->indexOfSelectedItem()) {
        case TabDisc:
            // Both tests matter. After showScanerPanel empties the pop-up the scanner may still
            // know discs from before, and the count of 0 keeps OK disabled until the list is
            // filled again.
            ready = scaner_->isReadHaveDVD() && chooseList->numberOfItems() > 0;
            break;
        case TabFolder:
            ready = !scaner_->dvdFolderPath().empty();
            break;
        case TabImage:
            ready = !scaner_->isoFilePath().empty();
            break;
        default:
            break;
    }
    okbutton->setEnabled(ready);
}

// Clears the scanner's paths and the fields together so that they agree. OK is not touched here;
// the next opening works it out again through the tab step.
void NXDVDScanerPanel::forgetPaths() {
    scaner_->setDvdFolderPath({});
    scaner_->setIsoFilePath({});
    dvdFolderPathFeild->setStringValue({});
    isoPathFeild->setStringValue({});
}

void NXDVDScanerPanel::endLoadSheet() {
    if (auto window = attenchWindow_.lock())
        window->endSheet(dvdLoadPanel.get());
    else
        dvdLoadPanel->orderOut();
    // The end handler clears this too, but the branch without a window has no handler, so it is
    // set here for both.
    shown_ = false;
}
