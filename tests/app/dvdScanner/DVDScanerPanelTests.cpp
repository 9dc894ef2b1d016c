// The interface file "NXDVDScaner" driving the real disc scanner on the tiny test DVD: a disc
// image and a VIDEO_TS folder chosen through the browse panels and read under the progress sheet,
// a folder without a DVD and an unreadable image refused with their alerts, the disc tab on a
// system without a disc and after one is mounted, and the layout of every tab in every language
// (pictures of it are left in the pictures folder). The kit's presenters are fakes; time runs on
// the run loop's virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "DVDTestSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/loaderPanel/DNLoadingSheetsPanel.h"
#include "controls/TabView.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "fakes/FakeWindowPresenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using platform::Rect;
using Strings = std::vector<std::string>;

namespace {

// Stands in for the object that loads the interface file: loading hands the panel over through the
// setter, and this owner keeps it alive.
class ScanerOwner : public NXDVDScanerOwner {
public:
    void setDVDScanerPanel(std::shared_ptr<NXDVDScanerPanel> panel) override {
        this->panel = std::move(panel);
    }
    std::shared_ptr<NXDVDScanerPanel> panel;
};

// What the main window's list does with each DVD node: keeps it.
struct NodeSink : platform::Object {
    // Nodes stay in the order they arrived, which the tests rely on when they index them.
    std::vector<std::shared_ptr<DNDVDNode>> nodes;
    void add(std::shared_ptr<DNDVDNode> node) { nodes.push_back(std::move(node)); }
};

// A system tree without an optical disc; mountDisc puts one named FILM in a drive.
struct FakeSystem {
    FakeSystem() {
        // The folder is resolved to its real path first, so the mount point written into mountinfo
        // is the same path a scanner would get after following links.
        root = fs::canonical(vantrel::testing::makeTempFolder("system")).string();
        roots = {root + "/proc", root + "/sys", root + "/dev"};
        // One mounted file system, the root on device 8:1, so a scan finds mounts to read but no
        // disc among them.
        vantrel::testing::writeFile(roots.proc + "/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    }
    void mountDisc() const {
        // The device number 11:0 ties the pieces together: the mountinfo line gives it for the
        // mount, and the folder of that name under sys describes the drive, here sr0.
        vantrel::testing::writeFile(roots.sys + "/dev/block/11:0/uevent", "DEVNAME=sr0\n");
        vantrel::testing::writeFile(roots.sys + "/dev/block/11:0/device/type", "5\n");
        fs::create_directories(root + "/media/FILM/VIDEO_TS");
        // The file is written whole, so the root's line is repeated before the disc's. The mount
        // point ends in FILM, which is the name the disc list is expected to show.
        vantrel::testing::writeFile(roots.proc + "/self/mountinfo",
                                    "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n30 22 11:0 / " + root +
                                        "/media/FILM ro - udf /dev/sr0 ro\n");
    }
    std::string root;
    platform::SystemRoots roots;
};

// Loads the real panel and scanner over fake presenters. The members are destroyed in reverse
// order, so the system tree, the presenters and the clock outlast the window, the panel and the
// scanner that use them.
class DVDScanerPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        NXRegisterDVDScanerNib();
        clock = std::make_unique<platform::VirtualClock>();
        window = std::make_shared<platform::Window>(Rect(100, 100, 800, 560));
        window->makeKeyAndOrderFront();
        // Loading calls the owner's setter, so the panel can be taken from the owner right after.
        // The interface file must have been registered by then.
        ASSERT_TRUE(platform::Nib::loadNibNamed("NXDVDScaner", owner));
        panel = owner.panel;
        ASSERT_TRUE(panel);
        scaner = panel->scaner();
        // Pointed at the made-up tree before any scan, so the drives of the machine running the
        // tests have no say in the results.
        scaner->setSystemRoots(system.roots);
        scaner->setPacing(0, 0.5);
        action = NXAction::actionWithTarget(sink, &NodeSink::add);
        finishedObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
            NXMediaFileLoadFinished, nullptr, [this](const platform::Notification& n) {
                auto type = n.userInfo.find(NXDiscScanerController::kMediaLoadTypeKey);
                // Only notifications that carry load type 2 are counted; others, or ones without
                // the key, are passed over. The value must be held as exactly std::int32_t, or
                // any_cast throws.
                if (type != n.userInfo.end() && std::any_cast<std::int32_t>(type->second) == 2) ++finished;
            });
    }
    void TearDown() override {
        // The observer's lambda holds this fixture's address, so it is removed before the members
        // go.
        platform::NotificationCenter::defaultCenter().removeObserver(finishedObserver_);
        window->orderOut();
        // Moves time on while the window and panel still exist, so that animations begun by
        // closing a sheet can run to their end.
        clock->advance(1.0);
    }

    // Runs the main loop for the analysis thread's hand-overs, moving the virtual clock on a little
    // between turns; false when the predicate does not hold within a minute.
    bool runUntil(const std::function<bool()>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            platform::RunLoop::main().runUntil(predicate, 0.02);
            // The clock moves only while the condition is unmet, 0.05 virtual seconds a turn,
            // while the deadline is measured in real time because the analysis runs on a real
            // thread.
            if (!predicate()) clock->advance(0.05);
        }
        return true;
    }
    // The comings and goings of the sheet on the window, oldest first: "up" or "down".
    Strings sheetEvents(const platform::Window& sheet) const {
        Strings out;
        // Keeps the events of this one sheet on this window, so an alert or a browse panel in
        // between does not show up in the list.
        for (const auto& event : windows->sheetEvents)
            if (event.sheet == &sheet && event.parent == window.get())
                out.push_back(event.presented ? "up" : "down");
        return out;
    }
    const platform::Window& progressPanel() const { return *panel->progressSheet()->panel; }

    FakeSystem system;
    platform::fakes::ScopedWindowPresenter windows;
    platform::fakes::ScopedFilePanelPresenter filePanels;
    platform::fakes::ScopedAlertPresenter alerts;
    std::unique_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::Window> window;
    ScanerOwner owner;
    std::shared_ptr<NXDVDScanerPanel> panel;
    std::shared_ptr<NXDiscScanerController> scaner;
    std::shared_ptr<NodeSink> sink = std::make_shared<NodeSink>();
    std::shared_ptr<NXAction> action;
    // Loads of discs reported as finished, whether they gave a node or failed; tests compare it
    // with an earlier count or with an exact number.
    int finished = 0;

private:
    platform::ObserverToken finishedObserver_ = 0;
};

// Runs both ways of choosing a source through the same steps on one panel, so the second round
// also shows that the first left nothing behind.
TEST_F(DVDScanerPanelTest, AnImageOrAVideoTSFolderChosenThroughTheSheetBecomesADVDNode) {
    struct Case {
        const char* what;
        NXDVDScanerPanel::Tab tab;
        std::string chosen;
        // What the field and the scanner hold after the choice. It differs from the chosen path
        // only for the folder, where the trailing /VIDEO_TS is dropped.
        std::string remembered;
        Strings types;
    };
    const Case cases[] = {
        {"image",
         NXDVDScanerPanel::TabImage,
         dvd_testing::fixtureImage(),
         dvd_testing::fixtureImage(),
         {"iso"}},
        // A folder named VIDEO_TS stands for the folder that holds it.
        {"VIDEO_TS folder",
         NXDVDScanerPanel::TabFolder,
         dvd_testing::fixtureFolder() + "/VIDEO_TS",
         dvd_testing::fixtureFolder(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The presenter gathers events for the whole test; without this the second round would
        // find the first round's ups and downs in front of its own.
        windows->sheetEvents.clear();
        const bool image = c.tab == NXDVDScanerPanel::TabImage;
        if (image)
            panel->loadISOFilePanel(window, action);
        else
            panel->loadDVDFolderPanel(window, action);
        EXPECT_EQ(window->attachedSheet(), panel->dvdLoadPanel.get());
        EXPECT_EQ(panel->tabView->indexOfSelectedItem(), c.tab);
        EXPECT_FALSE(panel->okbutton->isEnabled()) << "nothing chosen yet";

        // The answer is queued before the click, because the browse panel is answered while the
        // click is handled and the field is read right afterwards.
        filePanels->answers.push_back({true, {c.chosen}});
        (image ? panel->isoBrowseButton : panel->folderBrowseButton)->performClick();
        ASSERT_FALSE(filePanels->shown.empty());
        // The browse panel hangs on the DVD sheet and not on the main window, which already has
        // that sheet.
        EXPECT_EQ(filePanels->shown.back().sheetParent, panel->dvdLoadPanel.get());
        EXPECT_EQ(filePanels->shown.back().allowedFileTypes, c.types);
        const auto& field = image ? panel->isoPathFeild : panel->dvdFolderPathFeild;
        EXPECT_EQ(field->stringValue(), c.remembered);
        EXPECT_EQ(image ? scaner->isoFilePath() : scaner->dvdFolderPath(), c.remembered);
        EXPECT_TRUE(panel->okbutton->isEnabled());

        // Both counts run on through the cases, so the round is judged by how much they grow.
        const int finishedBefore = finished;
        const std::size_t nodesBefore = sink->nodes.size();
        panel->okbutton->performClick();
        // The sheet is gone as soon as the click returns, before the analysis has reported
        // anything.
        EXPECT_EQ(sheetEvents(*panel->dvdLoadPanel), (Strings{"up", "down"}));
        EXPECT_EQ(field->stringValue(), "") << "the paths are forgotten";
        // The joined string is empty only if both paths are.
        EXPECT_EQ(scaner->isoFilePath() + scaner->dvdFolderPath(), "");
        // The analysis hands its result over from another thread, so the loop must turn here. The
        // node is checked without a further wait, so it has to be delivered by the time the finish
        // is posted.
        ASSERT_TRUE(runUntil([&] { return finished > finishedBefore; }));
        ASSERT_EQ(sink->nodes.size(), nodesBefore + 1);
        const auto& node = sink->nodes.back();
        EXPECT_EQ(node->nodeInfo()->displayName(), "TINYDVD");
        EXPECT_EQ(node->titles().size(), 3u);
        EXPECT_EQ(sheetEvents(progressPanel()), (Strings{"up", "down"}));
        EXPECT_EQ(panel->progressSheet()->textfield->stringValue(), "Loading DVD ...");
        EXPECT_FALSE(panel->progressSheet()->indicator->isAnimating());
        EXPECT_TRUE(alerts->shown.empty());
    }
    // Nodes lie in the order of the cases: the first came from the image, the second from the
    // folder, whose path is the one holding VIDEO_TS.
    EXPECT_EQ(sink->nodes[0]->sourceInfo()->sourceType(), NXDVDSourceTypeISO);
    EXPECT_EQ(sink->nodes[1]->sourceInfo()->path(), dvd_testing::fixtureFolder());
}

TEST_F(DVDScanerPanelTest, AFolderWithoutADVDIsRefusedAtOnceAndNothingIsRemembered) {
    const std::string holiday = vantrel::testing::makeTempFolder("Holiday");
    panel->loadDVDFolderPanel(window, action);
    filePanels->answers.push_back({true, {holiday}});
    panel->folderBrowseButton->performClick();

    // Checked without turning the loop: the folder is refused while the browse click is handled,
    // and no analysis is started.
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto& alert = alerts->shown[0];
    EXPECT_EQ(alert.messageText, "The folder holds no DVD.");
    // The text names only the last part of the path, so the expected string is built from the
    // temporary folder's own name.
    EXPECT_EQ(alert.informativeText, "\u201c" + fs::path(holiday).filename().string() +
                                         "\u201d has no VIDEO_TS folder. Choose the folder that holds "
                                         "VIDEO_TS, or the VIDEO_TS folder itself.");
    EXPECT_EQ(alert.style, platform::AlertStyle::Critical);
    EXPECT_EQ(alert.sheetParent, panel->dvdLoadPanel.get());
    alerts->respondToSheet({});
    // Neither the scanner nor the field keeps the refused folder, and so OK stays off.
    EXPECT_EQ(scaner->dvdFolderPath(), "");
    EXPECT_EQ(panel->dvdFolderPathFeild->stringValue(), "");
    EXPECT_FALSE(panel->okbutton->isEnabled());
    EXPECT_EQ(window->attachedSheet(), panel->dvdLoadPanel.get()) << "the sheet stays for another choice";

    panel->cancelButton->performClick();
    EXPECT_EQ(window->attachedSheet(), nullptr);
    // Gives anything put off on the clock a second to run before the test states that no load
    // finished and no node came.
    clock->advance(1.0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(sink->nodes.empty());
}

TEST_F(DVDScanerPanelTest, AnUnreadableImageEndsWithTheReadFailedAlertOnceTheProgressSheetIsDown) {
    // The name passes for an image but the content does not. An ISO 9660 image has its volume
    // descriptors from sector 16, byte 32768, and this file ends after 8192 bytes.
    const std::string broken = vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("broken") + "/Broken.iso", std::string(8192, 'b'));
    panel->loadISOFilePanel(window, action);
    filePanels->answers.push_back({true, {broken}});
    panel->isoBrowseButton->performClick();
    panel->okbutton->performClick();
    // Looked at right after OK, while the progress sheet is up for the analysis.
    EXPECT_TRUE(panel->progressSheet()->cancelButton->isHidden()) << "an analysis cannot be stopped";

    // Waits for both the finish and the alert, so the test does not depend on which comes first.
    ASSERT_TRUE(runUntil([&] { return finished == 1 && alerts->pendingSheetCount() == 1; }));
    EXPECT_TRUE(sink->nodes.empty());
    // Already up and down again when the alert is waiting, which leaves the main window free to
    // carry the alert as its sheet.
    EXPECT_EQ(sheetEvents(progressPanel()), (Strings{"up", "down"}));
    const auto& alert = alerts->shown.at(0);
    EXPECT_EQ(alert.messageText, "Read DVD Structure Failed!");
    EXPECT_EQ(alert.informativeText, "Please check the input DVD and try again.");
    EXPECT_EQ(alert.buttonTitles, Strings{"OK"});
    EXPECT_EQ(alert.style, platform::AlertStyle::Critical);
    EXPECT_EQ(alert.sheetParent, window.get());
    alerts->respondToSheet({});
}

TEST_F(DVDScanerPanelTest, TheDiscTabListsNoDiscFoundWithOKOffUntilADiscIsMounted) {
    panel->showScanerPanel(window, action);
    EXPECT_EQ(panel->tabView->indexOfSelectedItem(), NXDVDScanerPanel::TabDisc);
    // Lets a quarter of a virtual second pass, so that work the panel puts off when it opens can
    // run before the list is read.
    clock->advance(0.25);
    // The placeholder is a real entry of the list, so the list itself is disabled to keep it from
    // counting as a choice.
    EXPECT_EQ(panel->chooseList->itemTitles(), Strings{"No Disc Found"});
    EXPECT_FALSE(panel->chooseList->isEnabled());
    EXPECT_FALSE(panel->okbutton->isEnabled());

    // What the mount watcher does when a disc comes.
    system.mountDisc();
    // Called by hand, as no watcher looks at the made-up tree. The list is read on the next line,
    // so it must be refilled within the call.
    scaner->scanDisc();
    EXPECT_EQ(panel->chooseList->itemTitles(), Strings{"FILM"});
    // The new disc is selected without a click, and that is enough to turn OK on.
    EXPECT_EQ(panel->chooseList->indexOfSelectedItem(), 0);
    EXPECT_TRUE(panel->chooseList->isEnabled());
    EXPECT_TRUE(panel->okbutton->isEnabled());

    // OK follows the tab shown: nothing is chosen on the folder tab.
    panel->tabView->selectTabViewItemAtIndex(NXDVDScanerPanel::TabFolder);
    EXPECT_FALSE(panel->okbutton->isEnabled());
    panel->tabView->selectTabViewItemAtIndex(NXDVDScanerPanel::TabDisc);
    // Coming back to the disc tab turns OK on again without a new scan or choice, so the selection
    // survived the change of tab.
    EXPECT_TRUE(panel->okbutton->isEnabled());
    panel->cancelButton->performClick();
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

// Takes its language from the parameter and shares nothing with the panel fixture above, so its
// test makes its own owner and system tree.
class DVDScanerLayoutTest : public layout_checks::LanguageTest {};

// Every tab in turn, and the progress sheet with the line naming the disc.
TEST_P(DVDScanerLayoutTest, EveryTabShowsItsWholeTextsWithoutOverlaps) {
    const std::string language = GetParam();
    // The language is set before the interface file is loaded, so that the panel is built with
    // that language's texts.
    ASSERT_TRUE(useLanguage());
    NXRegisterDVDScanerNib();
    ScanerOwner owner;
    ASSERT_TRUE(platform::Nib::loadNibNamed("NXDVDScaner", owner));
    // A plain reference to the panel the owner holds, so the owner has to stay in scope to the end
    // of the test.
    auto& sheet = *owner.panel;
    FakeSystem system;
    system.mountDisc();
    // The tree already has its disc when the scanner is pointed at it, so the disc tab is laid out
    // with a real entry.
    sheet.scaner()->setSystemRoots(system.roots);
    sheet.scaner()->scanDisc();
    // Sample text to fill the field; the file need not exist, as nothing is loaded here.
    sheet.isoPathFeild->setStringValue("/home/ann/Videos/SUMMER_2023.iso");

    auto& tabs = *sheet.tabView;
    for (int tab = 0; tab < tabs.numberOfTabViewItems(); ++tab) {
        SCOPED_TRACE(tabs.tabViewItems()[static_cast<std::size_t>(tab)]->identifier());
        tabs.selectTabViewItemAtIndex(tab);
        layout_checks::expectCleanLayout(*sheet.dvdLoadPanel->contentView());
        // The last tab's right edge is compared with the strip's, so longer words in a translation
        // that push the tabs too far show up here.
        EXPECT_LE(tabs.rectOfTabAtIndex(tabs.numberOfTabViewItems() - 1).maxX(), tabs.bounds().maxX())
            << "the tabs fit their strip";
        // Language and tab index are both in the name, so no picture overwrites another: tab 0
        // ends in "-0.png".
        EXPECT_TRUE(sheet.dvdLoadPanel->imageOfWindow(2).savePNG(
            kittest::picturesFolder() + "/load-dvd-" + language + "-" + std::to_string(tab) + ".png"));
    }
    auto& progress = *sheet.progressSheet();
    // The name takes the place of %@, so the line is measured at the length a person would see.
    progress.setProgressMessage("Analyzing %@, Please wait...", "TINYDVD.iso");
    layout_checks::expectCleanLayout(*progress.panel->contentView());
    // Started only for the picture, so that the indicator is drawn as it looks at work, and
    // stopped again afterwards.
    progress.indicator->startAnimation();
    EXPECT_TRUE(progress.panel->imageOfWindow(2).savePNG(kittest::picturesFolder() + "/dvd-progress-" +
                                                         language + ".png"));
    progress.indicator->stopAnimation();
}

// Makes one test for each language the program offers, named after it, so a failure points to its
// translation.
INSTANTIATE_TEST_SUITE_P(Languages, DVDScanerLayoutTest,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
