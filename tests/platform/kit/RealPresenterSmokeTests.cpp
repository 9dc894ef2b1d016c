// The real Qt presenters, once each, closed from a timer the way a person would answer them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "KitDialogAnswers.h"
#include "KitTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/MenuPresenter.h"
#include "platform/kit/Panel.h"
#include "platform/kit/SavePanel.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

TEST(KitRealPresenters, SheetsAttachToTheirWindowAndComeOff) {
    auto parent = kittest::showWindow(Rect(100, 100, 400, 300));
    auto sheet = std::make_shared<Panel>(Rect(0, 0, 200, 100), TitledWindowMask);
    ModalResponse ended = 0;
    parent->beginSheet(sheet, [&](ModalResponse r) { ended = r; });
    kittest::pump();
    EXPECT_TRUE(sheet->isVisible());
    // Hung from the parent's top edge, centred.
    EXPECT_NEAR(sheet->frame().midX(), parent->frame().midX(), 1);
    EXPECT_NEAR(sheet->frame().maxY(), parent->frame().maxY(), 1);
    parent->endSheet(sheet.get(), ModalResponseOK);
    kittest::pump();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ended, ModalResponseOK);
}

// The sheet of a long task: the parent's content takes no input, while its menus, their keys and
// its close button stay with the user (Qt would block them all under a modal sheet).
TEST(KitRealPresenters, ASheetLeavingTheMenusWorkingBlocksOnlyTheParentsContent) {
    auto anchor = std::make_shared<int>(0);
    int quits = 0;
    auto bar = std::make_shared<Menu>();
    auto fileMenu = std::make_shared<Menu>("File");
    fileMenu->addItemWithTitle("Quit", "q")->setAction(anchor, [&](MenuItem*) { ++quits; });
    auto add = fileMenu->addItemWithTitle("Add", "o");
    add->setAction(anchor, [](MenuItem*) {});
    bar->addItemWithTitle("File")->setSubmenu(fileMenu);
    Application::shared().setMainMenu(bar);
    auto parent = kittest::showWindow(Rect(100, 100, 400, 300));
    parent->setShowsMainMenu(true);
    kittest::pump();
    auto content = std::make_shared<kittest::RecordingView>(Rect(0, 0, 400, 300));
    parent->contentView()->addSubview(content);

    auto sheet = std::make_shared<Panel>(Rect(0, 0, 200, 100), TitledWindowMask);
    sheet->setLeavesParentMenusWorking(true);
    parent->beginSheet(sheet);
    kittest::pump();
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "Qt blocks nothing, the close button included";

    kittest::click(*parent, {200, 50});
    EXPECT_TRUE(content->events.empty()) << "the content took a click from under the sheet";
    QWidget* parentWidget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == kittest::qtWindow(*parent)) parentWidget = top;
    ASSERT_NE(parentWidget, nullptr);
    parentWidget->activateWindow();
    kittest::pump();
    kittest::keyClick(*parent, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1) << "the menu key did not reach the menu";

    // An item disabled after the menu bar was made shows disabled when its menu opens.
    add->setEnabled(false);
    QMenu* file = parentWidget->findChild<QMenuBar*>()->actions()[0]->menu();
    emit file->aboutToShow();
    EXPECT_FALSE(file->actions()[1]->isEnabled());

    parent->endSheet(sheet.get());
    kittest::pump();
    kittest::click(*parent, {200, 50});
    EXPECT_FALSE(content->events.empty()) << "the content takes clicks again once the sheet is gone";
    Application::shared().setMainMenu(nullptr);
}

TEST(KitRealPresenters, AnAlertsInformativeTextCanBeSelected) {
    auto alert = Alert::alertWithMessageText("The folder could not be opened.", "OK", {}, {}, "/a/b/c");
    alert->setInformativeTextSelectable(true);
    Qt::TextInteractionFlags flags;
    kittest::answerWhenShown<QMessageBox>([&](QMessageBox* box) {
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
            flags = label->textInteractionFlags();
        box->buttons().front()->click();
    });
    alert->runModal();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
}

TEST(KitRealPresenters, AnAlertRunsModallyUntilAButtonIsPressed) {
    Alert alert;
    alert.setMessageText("Are you sure you want to remove all download jobs?");
    alert.addButtonWithTitle("OK");
    alert.addButtonWithTitle("Cancel");
    alert.setShowsSuppressionButton(true);
    kittest::answerWhenShown<QMessageBox>([](QMessageBox* box) {
        ASSERT_NE(box->checkBox(), nullptr);
        box->checkBox()->setChecked(true);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Cancel") b->click();
    });
    EXPECT_EQ(alert.runModal(), AlertSecondButtonReturn);
    EXPECT_EQ(alert.suppressionButton()->state(), OnState);
}

// The keys of a pop-up menu start from the item it opens on, the one shown ticked: Down goes to the
// next item, Up to the one before.
TEST(KitRealPresenters, APopUpMenusKeysStartFromTheItemItOpensOn) {
    auto window = kittest::showWindow(Rect(100, 100, 300, 200));
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Down, "French"}, std::pair{Qt::Key_Up, "Chinese"}}) {
        Menu menu;
        menu.setAutoenablesItems(false);
        for (const char* title : {"Chinese", "English", "French", "German"}) menu.addItemWithTitle(title, "");
        auto* poll = new QTimer(QCoreApplication::instance());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, key] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup || !popup->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            for (const Qt::Key pressed : {key, Qt::Key_Return}) {
                QKeyEvent press(QEvent::KeyPress, pressed, Qt::NoModifier);
                QApplication::sendEvent(popup, &press);
            }
            // A menu that took no choice is closed, so that the test ends.
            if (popup->isVisible()) popup->close();
        });
        poll->start();
        const auto chosen = MenuPresenter::shared().popUpMenu(menu, menu.itemAtIndex(1).get(), Point(20, 20),
                                                              window->contentView().get());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->title(), expected) << "after " << (key == Qt::Key_Down ? "Down" : "Up");
    }
}

struct SheetCase {
    const char* name;
    // Opens the sheet on the window with the handler; presses the dialog's accepting button.
    std::function<void(Window&, std::function<void()>)> open;
    std::function<void(QDialog*)> press;
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

class KitSheetHandlers : public ::testing::TestWithParam<SheetCase> {};

// A sheet deletes itself when it closes, and Qt's code for the pressed button goes on using it
// after the handler returns. A handler that spins the run loop (as a blocking animation does) must
// not run inside that code, or the dialog is deleted under it.
TEST_P(KitSheetHandlers, RunAfterTheDialogsButtonCodeHasReturned) {
    auto parent = kittest::showWindow(Rect(100, 100, 500, 400));
    bool handled = false;
    GetParam().open(*parent, [&] {
        RunLoop::main().runFor(0.05);
        handled = true;
    });
    kittest::pump();
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    bool pressing = false, deletedWhilePressed = false;
    QObject::connect(dialog, &QObject::destroyed, [&] { deletedWhilePressed = pressing; });
    pressing = true;
    GetParam().press(dialog);
    pressing = false;
    EXPECT_FALSE(deletedWhilePressed) << "the sheet was deleted under its button's code";
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return handled; }, 10)) << "the handler never ran";
}

INSTANTIATE_TEST_SUITE_P(
    AlertAndPanel, KitSheetHandlers,
    ::testing::Values(
        SheetCase{"Alert",
                  [](Window& window, std::function<void()> handler) {
                      auto alert = Alert::alertWithMessageText("Stop the downloads?", "OK", "Cancel", {}, {});
                      alert->beginSheetModalForWindow(&window, [handler](ModalResponse) { handler(); });
                  },
                  [](QDialog* dialog) { qobject_cast<QMessageBox*>(dialog)->buttons().front()->click(); }},
        SheetCase{"OpenPanel",
                  [](Window& window, std::function<void()> handler) {
                      auto panel = OpenPanel::openPanel();
                      panel->setCanChooseDirectories(true);
                      panel->setCanChooseFiles(false);
                      panel->setDirectory(vantrel::testing::makeTempFolder("sheet-handler"));
                      panel->beginSheetModalForWindow(&window,
                                                      [panel, handler](ModalResponse) { handler(); });
                  },
                  [](QDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A question the program takes down itself (the thing it asked about has gone) answers as
// dismissed, from the main loop as a pressed button's answer does, so that a handler spinning the
// loop never runs inside Qt's closing code; the user's half-made answer (the check box) is not
// taken. Only a sheet that is up can be taken down: not twice, not once the user has answered.
TEST(KitRealPresenters, AnAlertSheetTakenDownByTheProgramAnswersAsDismissed) {
    auto parent = kittest::showWindow(Rect(100, 100, 500, 400));
    auto alert = Alert::alertWithMessageText("Stop the downloads?", "OK", "Cancel", {}, {});
    alert->setShowsSuppressionButton(true);
    std::vector<ModalResponse> answers;
    alert->beginSheetModalForWindow(parent.get(), [&](ModalResponse response) {
        RunLoop::main().runFor(0.05);
        answers.push_back(response);
    });
    kittest::pump();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->checkBox()->setChecked(true);
    bool deleted = false;
    QObject::connect(box, &QObject::destroyed, [&] { deleted = true; });

    EXPECT_TRUE(alert->endSheet());
    EXPECT_TRUE(answers.empty()) << "answered inside the closing code";
    EXPECT_FALSE(alert->endSheet()) << "taken down twice";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !answers.empty() && deleted; }, 10));
    EXPECT_EQ(answers, std::vector<ModalResponse>{AlertErrorReturn});
    EXPECT_EQ(alert->suppressionButton()->state(), OffState);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(alert->endSheet());

    // Once the user has pressed a button, the sheet is theirs: their answer comes, and only it.
    answers.clear();
    alert->beginSheetModalForWindow(parent.get(),
                                    [&](ModalResponse response) { answers.push_back(response); });
    kittest::pump();
    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->buttons().front()->click();
    EXPECT_FALSE(alert->endSheet());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !answers.empty(); }, 10));
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(answers, std::vector<ModalResponse>{AlertDefaultReturn});
}

TEST(KitRealPresenters, AnOpenPanelAnswersTheChosenFile) {
    const std::string folder = vantrel::testing::makeTempFolder("real-open");
    const std::string movie = vantrel::testing::writeFile(folder + "/clip.mov", "x");
    auto panel = OpenPanel::openPanel();
    panel->setDirectory(folder);
    panel->setAllowedFileTypes({"mov"});
    kittest::answerWhenShown<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(movie));
        QMetaObject::invokeMethod(dialog, "accept");  // as the dialog's Open button does
    });
    EXPECT_EQ(panel->runModal(), ModalResponseOK);
    EXPECT_EQ(panel->path(), movie);

    kittest::answerWhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(panel->runModal(), ModalResponseCancel);
}

TEST(KitRealPresenters, AModalWindowRunsUntilStopped) {
    auto window = std::make_shared<Panel>(Rect(100, 100, 200, 100), TitledWindowMask);
    QTimer::singleShot(20, [] { Application::shared().stopModalWithCode(7); });
    EXPECT_EQ(Application::shared().runModalForWindow(*window), 7);
    // Closing the window ends its session rather than leaving the loop waiting.
    QTimer::singleShot(20, [&] { window->close(); });
    EXPECT_EQ(Application::shared().runModalForWindow(*window), ModalResponseAbort);
}

}  // namespace
