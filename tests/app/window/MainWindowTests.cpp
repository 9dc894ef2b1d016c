// The main window as the interface file "MainMenu" builds it: its outlets and actions, its layout
// at several window sizes in each language that has a table (pictures of it are left in the
// pictures folder), its menu bar, its settings check boxes, and a press that ends text editing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <set>
#include <sstream>

#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "app/DNWindow.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/NXAppController.h"
#include "controls/DNButton.h"
#include "controls/DNCheckBox.h"
#include "controls/DNMenuButton.h"
#include "controls/NXOnOffSwitchControl.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Application.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/TextField.h"
#include "support/HeldProcessors.h"
#include "tableView/NXMediaTableView.h"

using layout_checks::collectViews;
using layout_checks::describe;
using layout_checks::viewsOfType;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// Counts up across every test in the process, so each shown window gets a title no earlier one
// had. The lookups through QApplication::topLevelWidgets() match on that title and could otherwise
// pick a window left from another test.
int windowCounter = 0;

// A test calls load() first and then, if it needs the Qt side, show(). The other helpers go
// through c, which is null until load() has succeeded.
class MainWindowTest : public ::testing::Test {
protected:
    // load() asks for the interface file by its name, so the name has to be registered before any
    // test body runs.
    void SetUp() override { NXRegisterMainMenuNib(); }

    // The editing test also calls this by hand at the end of each pass, and the framework then
    // runs it once more. Every step must therefore stand being repeated, which is why the delegate
    // is tested before its window is closed. c is not cleared here, so it must not be used again
    // until the next load().
    void TearDown() override {
        if (delegate && delegate->window) delegate->window->close();
        delegate.reset();
        platform::Application::shared().setMainMenu(nullptr);
        platform::LocalizedStrings::setPreferredLanguages({});
        platform::LocalizedStrings::resetCache();
    }

    // The language is set and the cache dropped before the interface file is loaded, so that texts
    // looked up for an earlier test are not reused. Returns false if the file does not load or
    // leaves the delegate without a controller, and c is then not updated.
    bool load(const std::string& language = "en") {
        platform::LocalizedStrings::setPreferredLanguages({language});
        platform::LocalizedStrings::resetCache();
        delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
        if (!platform::Nib::loadNibNamed("MainMenu", *delegate) || !delegate->appController) return false;
        // A borrowed pointer: the delegate owns the controller, so c is good only as long as the
        // delegate keeps it.
        c = delegate->appController.get();
        return true;
    }

    // Dereferences without a check, so a test asserts load() before it comes here.
    platform::Window& window() { return *c->mainWindow; }
    View& content() { return *window().contentView(); }

    // Shown under a title of its own, so that Qt's side of it can be found.
    void show() {
        window().setTitle("main window test " + std::to_string(++windowCounter));
        window().makeKeyAndOrderFront();
        // The wait gives up after two seconds and its result is dropped on purpose: a window that
        // is not exposed in time does not fail here but in the checks that follow.
        if (QWindow* handle = kittest::qtWindow(window())) (void)QTest::qWaitForWindowExposed(handle, 2000);
        kittest::pump();
    }

    // A null target means the window's own coordinates. Views with different parents can only be
    // compared after this conversion, since a frame is relative to its superview.
    Rect inWindow(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }
    platform::Point centerOf(const View& view) {
        const Rect r = inWindow(view);
        return {r.midX(), r.midY()};
    }

    std::shared_ptr<KeloVideoZadodededAppDelegate> delegate;
    NXAppController* c = nullptr;
};

TEST_F(MainWindowTest, LoadingSetsEveryOutletAndAction) {
    ASSERT_TRUE(load());
    EXPECT_EQ(delegate->window, c->mainWindow);
    EXPECT_NE(dynamic_cast<DNWindow*>(c->mainWindow.get()), nullptr);
    EXPECT_EQ(window().title(), "Vantrel");
    EXPECT_EQ(window().contentSize(), Size(980, 660));
    EXPECT_EQ(window().minSize(), Size(860, 580));
    EXPECT_TRUE(window().styleMask() & platform::ResizableWindowMask);
    EXPECT_TRUE(window().showsMainMenu());

    // Each outlet is paired with its name so that a failure tells which one is missing; a bare
    // pointer would not.
    const std::vector<std::pair<const char*, DNButton*>> imageButtons = {
        {"videoLoadButton", c->videoLoadButton.get()},
        {"photoLoadButton", c->photoLoadButton.get()},
        {"DVDLoadButton", c->DVDLoadButton.get()},
        {"youtubeDownloadButton", c->youtubeDownloadButton.get()},
        {"cameraButton", c->cameraButton.get()},
        {"recordBUtton", c->recordBUtton.get()},
        {"clearAllButton", c->clearAllButton.get()},
        {"settingButton", c->settingButton.get()},
        {"checkNewButton", c->checkNewButton.get()},
        {"cudaButton", c->cudaButton.get()},
        {"playAndStop", c->playAndStop.get()},
        {"pauseAndGoon", c->pauseAndGoon.get()},
        {"capureSnap", c->capureSnap.get()},
        {"openFile", c->openFile.get()},
        {"fullScreen", c->fullScreen.get()},
        {"right_run_btn", c->right_run_btn.get()},
    };
    for (const auto& [name, button] : imageButtons) {
        SCOPED_TRACE(name);
        // Must be an ASSERT, as the next lines dereference the button.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->window(), &window());
        EXPECT_TRUE(button->normalImage().isValid());
        EXPECT_TRUE(button->alternateImage().isValid());
        EXPECT_TRUE(button->hasAction());
        EXPECT_FALSE(button->toolTip().empty());
    }
    // Nothing plays yet, so these would do nothing.
    EXPECT_FALSE(c->capureSnap->isEnabled());
    EXPECT_FALSE(c->openFile->isEnabled());
    EXPECT_FALSE(c->fullScreen->isEnabled());
    // These outlets have different classes, so they are held by their common base and checked only
    // for being set and for sitting in this window.
    const std::vector<std::pair<const char*, View*>> views = {
        {"subWindowTrackView", c->subWindowTrackView.get()},
        {"tableView", c->tableView.get()},
        {"outputFolderField", c->outputFolderField.get()},
        {"playedDuration", c->playedDuration.get()},
        {"leftDuration", c->leftDuration.get()},
        {"rightAreaBox", c->rightAreaBox.get()},
        {"CPUCores", c->CPUCores.get()},
        {"mergeAllButton", c->mergeAllButton.get()},
    };
    for (const auto& [name, view] : views) {
        SCOPED_TRACE(name);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->window(), &window());
    }
    EXPECT_EQ(c->rightAreaBox->frame().size, Size(340, 80));
    EXPECT_EQ(c->subWindowTrackView->frame().size, Size(320, 180));
    // The controller is compared as its delegate base, because in a class with several bases the
    // address of one base can differ from that of the whole object.
    EXPECT_EQ(c->tableView->delegate().get(), static_cast<NXMediaTableViewDelegate*>(c));
    EXPECT_TRUE(c->DVDLoadButton->mTargert());
    EXPECT_TRUE(c->mergeAllButton->hasAction());
    EXPECT_FALSE(c->outputFolderField->isEditable());
    EXPECT_TRUE(c->outputFolderField->isSelectable());
    EXPECT_EQ(c->playedDuration->stringValue(), "00:00:00");
    EXPECT_EQ(c->leftDuration->stringValue(), "00:00:00");

    // The playback box keeps the places of the controller's sliders free.
    for (const Rect spot : {Rect(65, 55, 183, 10), Rect(252, 20, 76, 10)})
        for (const auto& sub : c->rightAreaBox->subviews())
            EXPECT_FALSE(sub->frame().intersects(spot)) << describe(*sub);

    // The numbers are turned into texts in the order the controller gives them, so the comparison
    // covers the order of the menu as well as its content.
    std::vector<std::string> cores;
    for (std::int32_t n : c->cpuCoresContents()) cores.push_back(std::to_string(n));
    EXPECT_EQ(c->CPUCores->items(), cores);
    EXPECT_FALSE(c->CPUCores->isEditable());
    EXPECT_EQ(c->CPUCores->stringValue(), std::to_string(c->cpuCore()));
}

// --- layout

enum Edge : unsigned { Left = 1, Right = 2, Top = 4, Bottom = 8 };

// edges is a sum of Edge bits, for example Left | Top = 1 + 4 = 5. An edge whose bit is not set
// may move freely when the window is resized.
struct PinnedView {
    const char* name;
    View* view;
    unsigned edges;  // kept at their distance from the window's edges
};

// The order is left, right, top, bottom, matching the Edge bits 1, 2, 4, 8 by position. The y axis
// points up, so the top distance is taken from maxY. For Rect(65, 55, 183, 10) in a 340 by 80 area
// the result is 65, 340 - 248 = 92, 80 - 65 = 15 and 55.
std::vector<double> distances(const Rect& r, const Size& content) {
    return {r.minX(), content.width - r.maxX(), content.height - r.maxY(), r.minY()};
}

class MainWindowLayout : public MainWindowTest {
protected:
    // The list and what it lays over itself (its drop area and empty-list prompt), with its frame.
    std::set<const View*> listAndOverlays() {
        std::set<const View*> views{c->tableView.get()};
        // Only siblings are looked at, because their frames share the list's coordinate system and
        // can be compared directly. The match is exact, so an overlay that is off by a fraction is
        // not taken in.
        for (const auto& sibling : c->tableView->superview()->subviews())
            if (sibling->frame() == c->tableView->frame()) views.insert(sibling.get());
        return views;
    }

    // Every view inside the window, no control over the media list or over another control, the
    // overlays on the list's frame, the right column clear of the bottom row, and every text whole.
    void expectCleanLayout(const std::set<const View*>& listViews) {
        // The content view's bounds are compared with rectangles in window coordinates, which
        // counts on the content view starting at the window's origin.
        const Rect bounds = content().bounds();
        const Rect list = inWindow(*c->tableView);
        EXPECT_TRUE(bounds.containsRect(list));
        for (const View* overlay : listViews) EXPECT_EQ(inWindow(*overlay), list) << describe(*overlay);
        std::vector<View*> all;
        collectViews(content(), listViews, all);
        std::vector<std::pair<View*, Rect>> controls;
        for (View* v : all) {
            const Rect r = inWindow(*v);
            EXPECT_TRUE(bounds.containsRect(r)) << describe(*v) << " leaves the window";
            const Rect overList = r.intersection(list);
            // An overlap of up to half a unit in either direction passes, so views may touch the
            // list's edge despite fractional coordinates. A view that contains the list
            // necessarily covers it, hence the exception for its ancestors.
            if (overList.width() > 0.5 && overList.height() > 0.5 && !c->tableView->isDescendantOf(v))
                ADD_FAILURE() << describe(*v) << " covers the media list";
            // An image view can also be a Control, but it is left out here so that a picture lying
            // under or against a control does not count as an overlap.
            if (dynamic_cast<platform::Control*>(v) && !dynamic_cast<platform::ImageView*>(v))
                controls.emplace_back(v, r);
            layout_checks::expectWholeText(*v);
        }
        layout_checks::expectNoOverlaps(controls);
        // With y pointing up, maxY is the upper edge. The taller of the run button and the folder
        // field sets the line that the right column must stay above.
        const double bottomRowTop =
            std::max(inWindow(*c->right_run_btn).maxY(), inWindow(*c->outputFolderField).maxY());
        std::vector<View*> column;
        // The column is found through the superview of the playback box instead of a list of
        // names, so a view added beside the box is checked without a change here.
        collectViews(*c->rightAreaBox->superview(), {}, column);
        for (View* v : column)
            EXPECT_GE(inWindow(*v).minY(), bottomRowTop) << describe(*v) << " reaches the bottom row";
    }

    // Built anew on each call but always in the same order, which lets the layout test pair entry
    // i with the distances it stored for entry i. A view pinned to two opposite edges has to
    // stretch: the folder field takes up extra width but not extra height.
    std::vector<PinnedView> pinnedViews() {
        return {
            {"videoLoadButton", c->videoLoadButton.get(), Left | Top},
            {"recordBUtton", c->recordBUtton.get(), Left | Top},
            {"clearAllButton", c->clearAllButton.get(), Right | Top},
            {"cudaButton", c->cudaButton.get(), Right | Top},
            {"tableView", c->tableView.get(), Left | Right | Top | Bottom},
            {"subWindowTrackView", c->subWindowTrackView.get(), Right | Top},
            {"rightAreaBox", c->rightAreaBox.get(), Right | Top},
            {"CPUCores", c->CPUCores.get(), Right | Top},
            {"mergeAllButton", c->mergeAllButton.get(), Right | Top},
            {"outputFolderField", c->outputFolderField.get(), Left | Right | Bottom},
            {"right_run_btn", c->right_run_btn.get(), Right | Bottom},
        };
    }
};

// A class of its own, because GoogleTest does not allow TEST_F and TEST_P in one suite and
// MainWindowLayout is used with TEST_F below.
class MainWindowLayoutTest : public MainWindowLayout, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainWindowLayoutTest, StaysCleanAtEverySizeAndLanguage) {
    const std::string language = GetParam();
    // English needs no table file. For any other language a missing table stops the test, since
    // the layout would then not be tried with that language's texts.
    ASSERT_TRUE(language == "en" ||
                !platform::Bundle::main().pathForResource("Localizable", "strings", language + ".lproj").empty())
        << "the bundle has no " << language << " table";
    ASSERT_TRUE(load(language));
    show();

    // Measured once at the size the window opens with, before any resize. Every later size is held
    // against these distances.
    std::vector<std::vector<double>> atDefault;
    for (const PinnedView& p : pinnedViews())
        atDefault.push_back(distances(inWindow(*p.view), window().contentSize()));
    const Size defaultList = c->tableView->frame().size;
    const Size defaultField = c->outputFolderField->frame().size;
    // Collected once, before the window is resized. Gathering them again at each size would match
    // only the siblings that still share the list's frame, and an overlay that had drifted away
    // would go unnoticed.
    const auto listViews = listAndOverlays();
    // The set starts with the list itself, so a size of 1 would mean that no overlay shares its
    // frame.
    EXPECT_GE(listViews.size(), 2u) << "the list lays its drop area over itself";

    // asked and expected differ only where the window's minimum size steps in.
    struct Step {
        Size asked;
        Size expected;
        bool picture;
    };
    // One window goes through all the sizes in this order, so anything the shrink to 860 by 580
    // spoils for good shows up in the growth that follows.
    const Step steps[] = {
        {{980, 660}, {980, 660}, true},
        {{860, 580}, {860, 580}, true},
        {{1400, 900}, {1400, 900}, false},
        {{600, 400}, {860, 580}, false},  // held at the minimum
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(language + " at " + std::to_string(int(step.asked.width)) + "x" +
                     std::to_string(int(step.asked.height)));
        window().setContentSize(step.asked);
        kittest::pump();
        // Everything below computes with the expected size, so a window that took another size
        // ends the test here instead of giving a row of misleading failures.
        ASSERT_EQ(window().contentSize(), step.expected);
        expectCleanLayout(listViews);
        const auto pinned = pinnedViews();
        for (size_t i = 0; i < pinned.size(); ++i) {
            const auto now = distances(inWindow(*pinned[i].view), step.expected);
            for (unsigned edge = 0; edge < 4; ++edge) {
                // Turns the position in distances() back into its Edge bit: position 2 gives 1 <<
                // 2 = 4, which is Top.
                if (pinned[i].edges & (1u << edge)) {
                    EXPECT_DOUBLE_EQ(now[edge], atDefault[i][edge]) << pinned[i].name << " edge " << edge;
                }
            }
        }
        // The list takes up the whole change in both directions and the folder field only the
        // change in width. At 1400 by 900 that is 420 more in width and 240 more in height; at 860
        // by 580 it is 120 and 80 less.
        const double dw = step.expected.width - 980, dh = step.expected.height - 660;
        EXPECT_EQ(c->tableView->frame().size, Size(defaultList.width + dw, defaultList.height + dh));
        EXPECT_EQ(c->outputFolderField->frame().size, Size(defaultField.width + dw, defaultField.height));
        EXPECT_EQ(c->rightAreaBox->frame().size, Size(340, 80));
        if (step.picture) {
            // The language and the size are both part of the name, as in
            // main-window-de-860x580.png, so the runs for different languages do not overwrite
            // each other's pictures.
            const std::string path = kittest::picturesFolder() + "/main-window-" + language + "-" +
                                     std::to_string(int(step.expected.width)) + "x" +
                                     std::to_string(int(step.expected.height)) + ".png";
            EXPECT_TRUE(window().imageOfWindow().savePNG(path)) << path;
        }
    }
}

// The list is written out by hand, so a language whose table is added to the bundle is laid out
// here only once it is named here too.
INSTANTIATE_TEST_SUITE_P(Languages, MainWindowLayoutTest,
                         ::testing::Values("en", "de", "ja", "fr", "es", "it", "pt-PT", "ko", "zh-Hans",
                                           "zh-Hant"));

// The controller's launch work adds the two sliders to the playback box and fills the output
// folder; the window stays as clean.
TEST_F(MainWindowLayout, StaysCleanAfterTheControllersLaunchWork) {
    ASSERT_TRUE(load());
    show();
    // Taken before the launch work, so the overlays are those the interface file built, and the
    // check afterwards shows that they still lie on the list.
    const auto listViews = listAndOverlays();
    // Called directly on the controller, since the test does not go through the application's own
    // launch.
    c->onApplicationDidFinishLaunching();
    kittest::pump();
    ASSERT_TRUE(c->durationSlider && c->volumeSlider);
    EXPECT_FALSE(c->outputFolderField->stringValue().empty());
    expectCleanLayout(listViews);
    const std::string path = kittest::picturesFolder() + "/main-window-en-launched.png";
    EXPECT_TRUE(window().imageOfWindow().savePNG(path)) << path;
}

// --- menus

void collectActions(QWidget* menu, std::vector<QAction*>& out) {
    for (QAction* action : menu->actions()) {
        // An action that opens a submenu is added as well, ahead of the actions inside it. Whoever
        // searches the result for real commands has to skip the actions that have a menu.
        out.push_back(action);
        if (action->menu()) collectActions(action->menu(), out);
    }
}

// Needs show() to have run: the window is recognised by its unique title and must be visible.
// Returns null if no such window is found or if it holds no menu bar.
QMenuBar* menuBarOf(const platform::Window& window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == QString::fromStdString(window.title()) && top->isVisible())
            return top->findChild<QMenuBar*>();
    return nullptr;
}

TEST_F(MainWindowTest, MenusHoldEveryActionWithItsShortcut) {
    ASSERT_TRUE(load());
    show();
    QMenuBar* bar = menuBarOf(window());
    ASSERT_NE(bar, nullptr);
    QStringList menuTitles;
    for (QAction* action : bar->actions()) menuTitles << action->text();
    EXPECT_EQ(menuTitles, QStringList({"File", "Edit", "Help"}));
    std::vector<QAction*> actions;
    collectActions(bar, actions);
    // Looks the item up by title among the actions Qt really shows and returns the first match. A
    // missing item reports a failure of its own, because the empty shortcut returned for it would
    // otherwise pass for an item that is expected to have none.
    auto shortcutOf = [&](const std::shared_ptr<platform::MenuItem>& item) {
        for (QAction* action : actions)
            if (!action->menu() && action->text() == QString::fromStdString(item->title()))
                return action->shortcut();
        ADD_FAILURE() << item->title() << " is not in the menu bar";
        return QKeySequence();
    };

    // Compared by position with the controller's actionMenuItems, so a new menu item needs its row
    // at the same place. Empty braces stand for an item without a shortcut.
    const std::vector<std::pair<std::string, QKeySequence>> expected = {
        {"loadVideos", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"loadPhotos", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"dvdLoad_Disc", {}},
        {"dvdLoad_Path", {}},
        {"dvdLoad_ISO", {}},
        {"youtubeDownloader", {}},
        {"browseToSelectOutputFolder", {}},
        {"openOutputFolder", {}},
        {"onStartConvertClick", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"mergerSelected", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"renameSelected", QKeySequence(Qt::Key_F2)},
        {"editSelected", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"infoOfSelected", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"removeSelected", QKeySequence(Qt::Key_Delete)},
        {"clearAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)},
        {"setting", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"checkNewVersion", {}},
        {"onAbout", {}},
    };
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(c->actionMenuItems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, item] = c->actionMenuItems[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(name, expected[i].first);
        EXPECT_TRUE(item->hasAction());
        EXPECT_EQ(shortcutOf(item), expected[i].second);
    }
    EXPECT_EQ(shortcutOf(delegate->quiteMainMenuBarItem), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(shortcutOf(delegate->helpMainMenuBarItem), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(delegate->quiteMainMenuBarItem->hasAction());
    EXPECT_TRUE(delegate->helpMainMenuBarItem->hasAction());
    // Relies on onAbout being the last row above; an item added after it would break this
    // comparison.
    EXPECT_EQ(delegate->aboutMainMenuBarItem, c->actionMenuItems.back().second);
    // The Language item goes into the menu of the help item.
    EXPECT_EQ(delegate->helpMainMenuBarItem->menu(), delegate->aboutMainMenuBarItem->menu());
}

// --- the settings

TEST_F(MainWindowTest, SettingControlsFollowTheSettingsBothWays) {
    // The cores menu offers the processors the program may use: two, where the machine has them.
    const vantrel::testing::HeldProcessors processors(2);
    // The hold on the processors is set before loading and lasts to the end of the test, so the
    // menu and the later calls of cpuCoresContents() see the same number.
    ASSERT_TRUE(load());
    show();
    // The boxes are found by their English titles, which works because load() uses English unless
    // told otherwise.
    const std::vector<std::pair<std::string, std::string>> boxes = {
        {"High quality engine", "useHighQualityEngine"},
        {"Deinterlace", "deinterlacing"},
        {"Safe mode", "safeMode"}};
    const auto checkBoxes = viewsOfType<DNCheckBox>(content());
    for (const auto& [title, key] : boxes) {
        SCOPED_TRACE(key);
        DNCheckBox* box = nullptr;
        for (DNCheckBox* candidate : checkBoxes)
            if (candidate->title() == title) box = candidate;
        ASSERT_NE(box, nullptr);
        // Going through on and then off forces a real change whatever the box started with. It
        // also leaves the setting off, which the first click below counts on to turn it on.
        for (bool on : {true, false}) {
            c->setValueForKey(platform::Value(on), key);
            EXPECT_EQ(box->state(), on ? platform::OnState : platform::OffState);
        }
        // The other direction: a click on the box has to reach the value the controller reports
        // for the key. The second click puts the setting back to off.
        kittest::click(window(), centerOf(*box));
        EXPECT_EQ(box->state(), platform::OnState);
        EXPECT_TRUE(c->valueForKey(key).toBool());
        kittest::click(window(), centerOf(*box));
        EXPECT_FALSE(c->valueForKey(key).toBool());
    }

    // No value is set beforehand, so a single click gives the on state only if merging starts off.
    // The result is read from the user defaults, where the setting is kept.
    kittest::click(window(), centerOf(*c->mergeAllButton));
    EXPECT_EQ(c->mergeAllButton->state(), platform::OnState);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey));

    // Starts from 1 so that choosing the last entry further down is a change and not a repeat of
    // the current count.
    c->setValueForKey(platform::Value(1), "cpuCore");
    EXPECT_EQ(c->CPUCores->stringValue(), "1");
    const auto cores = c->cpuCoresContents();
    // Skips only the choice in the menu; the checks above have run by then.
    if (cores.size() < 2) GTEST_SKIP() << "one processor leaves no other count to choose in the menu";
    QComboBox* combo = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == QString::fromStdString(window().title()))
            combo = top->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    const int last = combo->count() - 1;
    combo->setCurrentIndex(last);
    // In Qt, setCurrentIndex() does not send activated(), which is meant for choices made by the
    // user, so the signal is sent by hand to stand for one.
    Q_EMIT combo->activated(last);
    kittest::pump();
    // The menu shows the counts in the order of cpuCoresContents(), so its last entry is the last
    // count.
    EXPECT_EQ(c->cpuCore(), cores.back());
}

// --- editing

// Qt moves the focus itself on a real click; a press the program delivers (as the list's rows and
// the tool windows do) must end the editing too, before anything acts on the field's value.
TEST_F(MainWindowTest, APressAnywhereEndsTheEditingOfAField) {
    using platform::EventType;
    for (const auto& [press, release] : {std::pair{EventType::LeftMouseDown, EventType::LeftMouseUp},
                                         std::pair{EventType::RightMouseDown, EventType::RightMouseUp}}) {
        SCOPED_TRACE(press == EventType::LeftMouseDown ? "left" : "right");
        // Each pass loads a window of its own, so the right press does not start from what the
        // left press left behind.
        ASSERT_TRUE(load());
        show();
        auto field = platform::TextField::textFieldWithString("name");
        field->setFrame(Rect(500, 620, 120, 24));
        content().addSubview(field);
        int endings = 0;
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ControlTextDidEndEditingNotification, field.get(),
            [&](const platform::Notification&) { ++endings; });
        // Selects the whole text, so the key typed next replaces "name" instead of adding to it.
        // That is why the value ends up as "x".
        field->selectText();
        kittest::pump();
        kittest::keyClick(window(), Qt::Key_X);
        ASSERT_TRUE(field->isEditing());

        // The preview takes no first responder of its own.
        const platform::Point where = centerOf(*c->subWindowTrackView);
        // Handed straight to the window, past Qt's own mouse handling, so the window's code alone
        // has to end the editing.
        window().sendEvent(platform::Event::mouseEvent(press, where, 0, 0, &window(), 1));
        window().sendEvent(platform::Event::mouseEvent(release, where, 0, 0, &window(), 1));
        kittest::pump();
        EXPECT_FALSE(field->isEditing());
        // Exactly one: the press and release together must not announce the end of the editing
        // twice.
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(field->stringValue(), "x");
        EXPECT_EQ(window().firstResponder(), nullptr);
        // The observer refers to endings, which lives only for this pass, so it is removed before
        // the pass is over.
        platform::NotificationCenter::defaultCenter().removeObserver(token);
        // Closes this pass's window before the next load() replaces the delegate.
        TearDown();
    }
}

}  // namespace
