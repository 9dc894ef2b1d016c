/*
 * Exercises window sheets, alerts, file panels, modal sessions, closing and the application's
 * launch and quit paths without a person at the screen. Tests of sheets, alerts and file panels
 * put a scoped fake in the presenter's place, load it with answers where needed, run the real kit
 * object, then check its response and what the fake recorded. The keyboard and menu tests work on
 * real Qt widgets instead. The application, notification centre and user defaults are shared by
 * the whole process, so tests that touch them clear a setting first or unhook their observer, menu
 * or delegate at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include "KitTestSupport.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "fakes/FakeWindowPresenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include "platform/kit/Alert.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Menu.h"
#include "platform/kit/Panel.h"
#include "platform/kit/SavePanel.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

std::shared_ptr<Window> sheetWindow() {
    return std::make_shared<Panel>(Rect(0, 0, 200, 100), TitledWindowMask);
}

// A window shows one of its own sheets at a time and queues the rest, but a sheet can carry a
// sheet itself. endings records the order in which the completion handlers run, so it catches a
// parent that ends before its child.
TEST(KitWindows, SheetsQueueNestAndEndChildFirst) {
    fakes::ScopedWindowPresenter presenter;
    auto parent = std::make_shared<Window>(Rect(100, 100, 400, 300));
    auto first = sheetWindow(), second = sheetWindow(), nested = sheetWindow();
    std::vector<std::string> endings;

    parent->beginSheet(first, [&](ModalResponse r) { endings.push_back("first " + std::to_string(r)); });
    parent->beginSheet(second, [&](ModalResponse r) { endings.push_back("second " + std::to_string(r)); });
    EXPECT_EQ(parent->attachedSheet(), first.get());
    EXPECT_EQ(presenter->shownSheets, (std::vector<const Window*>{first.get()}));  // second waits

    first->beginSheet(nested, [&](ModalResponse r) { endings.push_back("nested " + std::to_string(r)); });
    EXPECT_TRUE(nested->isSheet());
    EXPECT_EQ(nested->sheetParent(), first.get());
    // The two shown are first and nested; second still waits behind first.
    EXPECT_EQ(presenter->shownSheets.size(), 2u);

    // Ending first closes the sheet on top of it before itself: nested, which nobody answered,
    // ends with -1001, then first with its own 1. By the time the call returns the queue has moved
    // on and second is shown.
    parent->endSheet(first.get(), ModalResponseOK);
    EXPECT_EQ(endings, (std::vector<std::string>{"nested -1001", "first 1"}));
    EXPECT_FALSE(first->isSheet());
    EXPECT_EQ(parent->attachedSheet(), second.get());
    EXPECT_EQ(presenter->shownSheets, (std::vector<const Window*>{second.get()}));

    parent->endSheet(first.get(), ModalResponseOK);  // not a sheet any more: nothing happens
    parent->endSheet(second.get(), ModalResponseCancel);
    EXPECT_EQ(endings.back(), "second 0");
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_TRUE(presenter->shownSheets.empty());
    // A window cannot be its own sheet, nor a sheet of two windows.
    parent->beginSheet(parent);
    EXPECT_EQ(parent->attachedSheet(), nullptr);
}

TEST(KitWindows, AlertsAnswerWithTheirReturnCodes) {
    fakes::ScopedAlertPresenter alerts;
    Alert alert;
    alert.setMessageText("Replace the list?");
    alert.addButtonWithTitle("Continue");
    alert.addButtonWithTitle("Cancel");
    alert.addButtonWithTitle("Help");
    alert.setShowsSuppressionButton(true);
    // An answer holds the index of the button pressed, counted from 0, and the state of the
    // suppression box. Index 1 is Cancel here, so runModal gives the second button's code; -1
    // presses no button.
    alerts->answers = {{1, true}, {-1, false}};
    EXPECT_EQ(alert.runModal(), AlertSecondButtonReturn);
    EXPECT_EQ(alert.suppressionButton()->state(), OnState);
    EXPECT_EQ(alert.runModal(), ModalResponseAbort);  // dismissed: no button's code
    EXPECT_EQ(alert.suppressionButton()->state(), OffState);
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[0].buttonTitles, (std::vector<std::string>{"Continue", "Cancel", "Help"}));
    EXPECT_TRUE(alerts->shown[0].showsSuppressionButton);

    // Default, alternate and other buttons answer 1, 0 and -1.
    auto legacy = Alert::alertWithMessageText("Restart now?", "OK", "Cancel", "", "Takes effect next time.");
    alerts->answers = {{0}, {1}, {-1}};
    EXPECT_EQ(legacy->runModal(), AlertDefaultReturn);
    EXPECT_EQ(legacy->runModal(), AlertAlternateReturn);
    EXPECT_EQ(legacy->runModal(), AlertErrorReturn);
    EXPECT_EQ(alerts->shown.back().buttonTitles, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(alerts->shown.back().informativeText, "Takes effect next time.");

    // Without buttons an alert gets "OK".
    Alert bare;
    bare.setMessageText("No media source!");
    alerts->answers = {{0}};
    EXPECT_EQ(bare.runModal(), AlertFirstButtonReturn);
    EXPECT_EQ(alerts->shown.back().buttonTitles, (std::vector<std::string>{"OK"}));
}

TEST(KitWindows, AlertSheetsAnswerWhenTheUserDoes) {
    fakes::ScopedAlertPresenter alerts;
    auto window = std::make_shared<Window>(Rect(0, 0, 300, 200));
    ModalResponse answer = 0;
    bool answered = false;
    {
        auto alert = std::make_shared<Alert>();
        alert->setMessageText("Invalid Output Directory!");
        alert->setAlertStyle(AlertStyle::Critical);
        // The call returns at once and the handler waits for the user, so the handler captures
        // variables declared outside the block, where they outlive the local pointer to the alert.
        alert->beginSheetModalForWindow(window.get(), [&](ModalResponse r) {
            answer = r;
            answered = true;
        });
    }  // the caller let go; the sheet keeps the alert
    EXPECT_FALSE(answered);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    EXPECT_EQ(alerts->shown[0].style, AlertStyle::Critical);
    // The fake holds one pending sheet, and answering it runs the handler before respondToSheet
    // returns. A second response finds none pending and gives false.
    EXPECT_TRUE(alerts->respondToSheet({0}));
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, AlertFirstButtonReturn);
    EXPECT_FALSE(alerts->respondToSheet({0}));
}

TEST(KitWindows, FilePanelsAnswerOnlyWhatMayBeChosen) {
    fakes::ScopedFilePanelPresenter panels;
    const std::string folder = vantrel::testing::makeTempFolder("panels");
    const std::string movie = vantrel::testing::writeFile(folder + "/a.MOV", "x");
    const std::string clip = vantrel::testing::writeFile(folder + "/CLIP.AVI", "x");
    const std::string image = vantrel::testing::writeFile(folder + "/TRIAL.ISO", "x");
    const std::string text = vantrel::testing::writeFile(folder + "/b.txt", "x");
    const std::string sub = folder + "/sub";
    std::filesystem::create_directories(sub);

    auto open = OpenPanel::openPanel();
    open->setAllowedFileTypes({"mov", "avi", "iso"});
    open->setAllowsMultipleSelection(true);
    // The fake hands back more than the panel allows. The wrong type, the folder and the missing
    // file are dropped without failing the rest, and a.MOV passes for mov because extensions match
    // without regard to case.
    panels->answers = {{true, {movie, clip, image, text, sub, folder + "/missing.mov"}}};
    EXPECT_EQ(open->runModal(), ModalResponseOK);
    EXPECT_EQ(open->paths(), (std::vector<std::string>{movie, clip, image}));

    open->setCanChooseFiles(false);
    open->setCanChooseDirectories(true);
    // Of the first answer only sub is a folder, so movie is dropped. The second is a cancel even
    // though it carries a path. The third holds just a text file, so an accepted answer with
    // nothing left also counts as Cancel and leaves no earlier paths behind.
    panels->answers = {{true, {movie, sub}}, {false, {sub}}, {true, {text}}};
    EXPECT_EQ(open->runModal(), ModalResponseOK);
    EXPECT_EQ(open->path(), sub);
    EXPECT_EQ(open->runModal(), ModalResponseCancel);
    EXPECT_EQ(open->runModal(), ModalResponseCancel);  // nothing it may choose
    EXPECT_TRUE(open->paths().empty());

    // A save panel adds the type's extension and needs an existing folder.
    auto save = SavePanel::savePanel();
    save->setAllowedFileTypes({"mp4"});
    panels->answers = {{true, {folder + "/out"}}, {true, {folder + "/nowhere/out.mp4"}}};
    auto window = std::make_shared<Window>(Rect(0, 0, 300, 200));
    // 99 is neither of the responses expected here, so a handler that did not run would show up.
    // The fake answers a file panel's sheet inside the begin call, unlike an alert's.
    ModalResponse sheetAnswer = 99;
    save->beginSheetModalForWindow(window.get(), [&](ModalResponse r) { sheetAnswer = r; });
    EXPECT_EQ(sheetAnswer, ModalResponseOK);
    EXPECT_EQ(save->path(), folder + "/out.mp4");
    EXPECT_EQ(panels->shown.back().sheetParent, window.get());
    EXPECT_EQ(save->runModal(), ModalResponseCancel);
}

// A panel opens in its own folder, else where the last choice of a panel of the same purpose was
// made, else in its default folder, else at home; folders that are gone are passed over.
TEST(KitWindows, FilePanelsOpenWhereTheLastChoiceOfTheirKindWasMade) {
    fakes::ScopedFilePanelPresenter panels;
    const std::string root = vantrel::testing::makeTempFolder("panel-folders");
    const std::string videos = root + "/Videos", trips = root + "/Videos/trips", pictures = root + "/Pictures";
    for (const std::string& folder : {trips, pictures}) std::filesystem::create_directories(folder);
    const std::string clip = vantrel::testing::writeFile(trips + "/beach.mov", "x");
    const std::string home = StandardFolders::homeFolder();
    // The folders are kept in user defaults, which outlive a test, so leftovers would change where
    // the first step opens.
    UserDefaults::standard().removeObjectForKey("FilePanelLastFolders");

    // The steps run in order against the same stored folders, so moving or removing one can change
    // what later ones should expect.
    struct Step {
        const char* identifier;
        std::string directory, defaultDirectory;
        std::vector<std::string> chosen;  // accepted; empty for Cancel
        std::string opensIn;
    };
    // Accepting beach.mov stores trips, the folder that holds it, and the third step opens there.
    // Choosing the folder trips itself stores its parent, Videos, so the second photos step opens
    // in Videos. The cancelled steps in between leave both entries alone.
    const Step steps[] = {
        {"videos", "", videos, {}, videos},             // nothing kept yet: the default folder
        {"videos", "", videos, {clip}, videos},         // a cancelled panel kept nothing
        {"videos", "", videos, {}, trips},              // an accepted one keeps its choice's folder
        {"photos", "", pictures, {trips}, pictures},    // each purpose keeps its own
        {"photos", "", pictures, {}, videos},           // a chosen folder: the one that holds it
        {"videos", pictures, videos, {}, pictures},     // a folder of the panel's own comes first
        {"videos", root + "/gone", videos, {}, trips},  // folders that are gone are passed over
        {"", "", root + "/gone", {clip}, home},
        {"", "", "", {}, home},                          // no purpose: nothing was kept
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.identifier) + " in '" + step.directory + "'");
        auto open = OpenPanel::openPanel();
        open->setCanChooseDirectories(true);
        open->setIdentifier(step.identifier);
        open->setDirectory(step.directory);
        open->setDefaultDirectory(step.defaultDirectory);
        // This must be read before runModal, since an accepted answer can change the stored
        // folder.
        EXPECT_EQ(open->startingDirectory(), step.opensIn);
        panels->answers = {{!step.chosen.empty(), step.chosen}};
        open->runModal();
        EXPECT_EQ(panels->shown.back().startingDirectory, step.opensIn);
    }
    // Kept for the next start of the program.
    EXPECT_EQ(UserDefaults::standard().dictionaryForKey("FilePanelLastFolders").at("videos"), Value(trips));
}

TEST(KitWindows, ModalSessionsEndWithTheStopCode) {
    fakes::ScopedWindowPresenter presenter;
    auto window = std::make_shared<Panel>(Rect(0, 0, 200, 100));
    Application& app = Application::shared();
    // The handler stands in for the event loop and runs while the session is open, so modalWindow
    // is set inside it and null afterwards. It returns ModalResponseAbort, yet the session reports
    // 5: the code given to stopModalWithCode wins over the presenter's own result.
    presenter->modalHandler = [&](Window& w) {
        EXPECT_EQ(app.modalWindow(), &w);
        app.stopModalWithCode(5);
        return ModalResponseAbort;
    };
    EXPECT_EQ(app.runModalForWindow(*window), 5);
    EXPECT_EQ(app.modalWindow(), nullptr);
    app.stopModal();  // no session: nothing happens
}

// Refuses to close until allow is set, and counts the closes it is told about.
class ClosingDelegate : public WindowDelegate {
public:
    bool allow = false;
    int willClose = 0;
    bool windowShouldClose(Window&) override { return allow; }
    void windowWillClose(Window&) override { ++willClose; }
};

TEST(KitWindows, ClosingAsksTheDelegateAndTellsObservers) {
    auto window = kittest::showWindow(Rect(40, 40, 200, 100));
    auto delegate = std::make_shared<ClosingDelegate>();
    window->setDelegate(delegate);
    int notified = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        WindowWillCloseNotification, window.get(), [&](const Notification&) { ++notified; });
    EXPECT_FALSE(window->performClose());
    EXPECT_TRUE(window->isVisible());
    delegate->allow = true;
    EXPECT_TRUE(window->performClose());
    EXPECT_FALSE(window->isVisible());
    // One call each after two attempts shows that the refused attempt reached neither
    // windowWillClose nor the observer.
    EXPECT_EQ(delegate->willClose, 1);
    EXPECT_EQ(notified, 1);
    // The observer's lambda refers to the local notified, so it has to go before the test returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

// A tool panel (the media information window, say) goes away from the keyboard as a person
// expects; panels that cannot be closed, and a button that answers Escape, keep theirs.
TEST(KitWindows, AClosablePanelClosesOnEscapeAndControlW) {
    constexpr unsigned kTool = TitledWindowMask | ClosableWindowMask | UtilityWindowMask;
    struct Case {
        const char* what;
        unsigned styleMask;
        bool cancelButton;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", kTool, false, Qt::Key_Escape, {}, true},
        {"Control-W", kTool, false, Qt::Key_W, Qt::ControlModifier, true},
        {"W alone", kTool, false, Qt::Key_W, {}, false},
        {"Escape with a Cancel button", kTool, true, Qt::Key_Escape, {}, false},
        {"Escape, not closable", TitledWindowMask, false, Qt::Key_Escape, {}, false},
        {"Control-W, not closable", TitledWindowMask, false, Qt::Key_W, Qt::ControlModifier, false},
    };
    int panelNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = std::make_shared<Panel>(Rect(60, 60, 200, 100), c.styleMask);
        panel->setTitle("key panel " + std::to_string(++panelNumber));
        panel->setBecomesKeyOnlyIfNeeded(true);
        int cancelled = 0;
        // Declared outside the if, so the action's anchor still lives when the key arrives.
        auto anchor = std::make_shared<int>(0);
        if (c.cancelButton) {
            auto cancel = std::make_shared<Button>(Rect(10, 10, 80, 24));
            cancel->setTitle("Cancel");
            // \x1b is the Escape character, the same key this case sends, so the button's action
            // runs once and the panel stays visible.
            cancel->setKeyEquivalent("\x1b");
            cancel->setAction(anchor, [&](Control*) { ++cancelled; });
            panel->contentView()->addSubview(cancel);
        }
        panel->orderFront();
        kittest::pump();
        ASSERT_NE(kittest::qtWindow(*panel), nullptr);
        kittest::keyClick(*panel, c.key, c.modifiers);
        EXPECT_EQ(panel->isVisible(), !c.closes);
        EXPECT_EQ(cancelled, c.cancelButton ? 1 : 0);
        // Cases that must not close leave their panel on screen, so it is taken down before the
        // next one opens.
        panel->orderOut();
    }
}

TEST(KitApplication, TheMainMenuSitsAboveTheContentAndRunsItsItems) {
    auto anchor = std::make_shared<int>(0);
    int quits = 0;
    auto bar = std::make_shared<Menu>();
    auto fileMenu = std::make_shared<Menu>("File");
    fileMenu->addItemWithTitle("Quit", "q")->setAction(anchor, [&](MenuItem*) { ++quits; });
    // An item without an action still appears in the menu, but disabled, as checked below.
    fileMenu->addItemWithTitle("Not wired");
    bar->addItemWithTitle("File")->setSubmenu(fileMenu);
    Application::shared().setMainMenu(bar);

    auto window = std::make_shared<Window>(Rect(50, 50, 300, 200));
    window->setTitle("main menu window");
    window->setShowsMainMenu(true);
    // The content keeps its size and place; the bar is added above it.
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()), Rect(50, 50, 300, 200));
    EXPECT_GT(window->frame().height(), 200);
    QMenuBar* menuBar = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "main menu window") menuBar = top->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 1);
    QMenu* file = menuBar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "File");
    ASSERT_EQ(file->actions().size(), 2);
    EXPECT_EQ(file->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(file->actions()[1]->isEnabled());
    file->actions()[0]->trigger();
    EXPECT_EQ(quits, 1);
    // Clearing the menu empties the bar of a window that is already open. It also leaves the
    // shared application without this test's items, one of whose actions refers to the local
    // quits.
    Application::shared().setMainMenu(nullptr);
    EXPECT_TRUE(menuBar->actions().isEmpty());
}

TEST(KitApplication, FilesOnTheCommandLineAreCheckedAndMadeAbsolute) {
    const std::string folder = vantrel::testing::makeTempFolder("args");
    const std::string movie = vantrel::testing::writeFile(folder + "/my clip.mov", "x");
    const std::string dashed = vantrel::testing::writeFile(folder + "/-dash.mov", "x");
    // The option, the missing file and the URL with a host give nothing. A local file URL is
    // decoded (%20 becomes a space) and /./ is folded away, so both become the path of movie.
    // Repeats are kept, which is why movie appears three times, and the order is that of the
    // arguments.
    const auto files = Application::filesFromArguments(
        {"--verbose", movie, folder + "/missing.mov", "file://" + folder + "/my%20clip.mov", "file://host/x",
         folder + "/./my clip.mov", "--", dashed});
    EXPECT_EQ(files, (std::vector<std::string>{movie, movie, movie, dashed}));
}

// Logs the calls in order. reply can be changed between terminate calls, so one delegate serves
// for a refusal and for a delayed answer.
class RecordingAppDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    TerminateReply reply = TerminateReply::Cancel;
    void applicationWillFinishLaunching(Application&) override { calls.push_back("will finish"); }
    void applicationDidFinishLaunching(Application&) override { calls.push_back("did finish"); }
    void openFiles(Application&, const std::vector<std::string>&) override { calls.push_back("open"); }
    TerminateReply applicationShouldTerminate(Application&) override {
        calls.push_back("should terminate");
        return reply;
    }
    void applicationWillTerminate(Application&) override { calls.push_back("will terminate"); }
};

TEST(KitApplication, LaunchOnceAndTerminateOnlyWhenTheDelegateAgrees) {
    Application& app = Application::shared();
    auto delegate = std::make_shared<RecordingAppDelegate>();
    app.setDelegate(delegate);
    app.finishLaunching();
    app.finishLaunching();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will finish", "did finish"}));

    int posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ApplicationWillTerminateNotification, &app, [&](const Notification&) { ++posted; });
    delegate->calls.clear();
    app.terminate();
    // Later leaves the decision open until replyToApplicationShouldTerminate. The false reply
    // drops the request: nothing is posted, and the delegate has heard no more than the two
    // questions.
    delegate->reply = TerminateReply::Later;
    app.terminate();
    app.replyToApplicationShouldTerminate(false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should terminate", "should terminate"}));
    EXPECT_EQ(posted, 0);
    // reply is still Later, so this request needs the true reply that follows before the delegate
    // and the observer hear of the end.
    app.terminate();
    app.replyToApplicationShouldTerminate(true);  // no event loop runs here, so nothing quits
    EXPECT_EQ(delegate->calls.back(), "will terminate");
    EXPECT_EQ(posted, 1);
    NotificationCenter::defaultCenter().removeObserver(token);
    app.setDelegate({});
}

}  // namespace
