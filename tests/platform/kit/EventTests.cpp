/*
 * Sends Qt input to kit windows and checks the events, actions, drops, menus and cursors that come
 * out at the other end. Most tests show a window, put a RecordingView or a small view of their own
 * into it, send mouse or key input through the kittest helpers and compare what the view noted in
 * its events list. That list grows until a test clears it, so it is cleared between steps. Points
 * are given in window coordinates with y growing upwards and are converted for Qt on the way.
 * Cursor state is shared by the whole application, so the test that pushes cursors has to pop them
 * all again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "KitTestSupport.h"
#include "fakes/FakeMenuPresenter.h"
#include "platform/kit/Button.h"
#include "platform/kit/DraggingInfo.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Menu.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TrackingArea.h"

using namespace platform;
using kittest::RecordingView;

namespace {

// A row as the media list has them: a passive label and picture, and a button of its own.
struct RowWindow {
    std::shared_ptr<Window> window = kittest::showWindow(Rect(40, 40, 400, 300));
    // The row's origin of (20, 20) is added to each child's frame: in the window the label covers
    // x 30..150 and y 40..60, the picture x 220..260 and y 30..70, the button x 270..310 and y
    // 35..65. The click points in the tests depend on these numbers.
    std::shared_ptr<RecordingView> row = std::make_shared<RecordingView>(Rect(20, 20, 300, 60));
    std::shared_ptr<TextField> label = TextField::labelWithString("clip.mov");
    std::shared_ptr<ImageView> picture = std::make_shared<ImageView>(Rect(200, 10, 40, 40));
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect(250, 15, 40, 30));
    RowWindow() {
        // Gives the label a fixed frame in place of the one it made for its text, so that the
        // click points do not depend on the font.
        label->setFrame(Rect(10, 20, 120, 20));
        window->contentView()->addSubview(row);
        row->addSubview(label);
        row->addSubview(picture);
        row->addSubview(button);
    }
};

TEST(KitEvents, ClicksWithModifiersBubbleFromPassiveSubviewsToTheRow) {
    RowWindow w;
    int buttonActions = 0;
    // The action is tied to this object and must find it alive when the button is clicked, so it
    // is kept until the end of the test. The menu test further down shows what happens when such
    // an anchor goes.
    auto anchor = std::make_shared<int>(0);
    w.button->setAction(anchor, [&](Control*) { ++buttonActions; });

    // On the label (window 30+..150, 40..60), with Shift.
    kittest::click(*w.window, {60, 50}, Qt::ShiftModifier);
    // Exactly one press and one release: the label on top passes both on, and neither arrives
    // twice.
    ASSERT_EQ(w.row->events.size(), 2u);
    EXPECT_EQ(w.row->events[0].type, EventType::LeftMouseDown);
    EXPECT_EQ(w.row->events[1].type, EventType::LeftMouseUp);
    EXPECT_TRUE(w.row->events[0].modifierFlags & ShiftKeyMask);
    EXPECT_FALSE(w.row->events[0].modifierFlags & CommandKeyMask);
    // Window x 60 less the row's 20 is 40, and the click lands in the middle of its pixel, hence
    // 40.5. In y the half is subtracted, 30 - 0.5 = 29.5, because Qt counts downwards and the kit
    // upwards.
    EXPECT_NEAR(w.row->events[0].inView.x, 40.5, 1e-9);
    EXPECT_NEAR(w.row->events[0].inView.y, 29.5, 1e-9);
    EXPECT_EQ(w.row->events[0].clickCount, 1);

    // On the picture, with Ctrl, which stands for the command key.
    w.row->events.clear();
    kittest::click(*w.window, {240, 50}, Qt::ControlModifier);
    ASSERT_FALSE(w.row->events.empty());
    EXPECT_TRUE(w.row->events[0].modifierFlags & CommandKeyMask);

    // The button keeps its click.
    w.row->events.clear();
    kittest::click(*w.window, {290, 50});
    // The click must not reach the row as well, or pressing a row's button would also act on the
    // row.
    EXPECT_TRUE(w.row->events.empty());
    EXPECT_EQ(buttonActions, 1);
}

TEST(KitEvents, ClickCountsAndDragsFollowThePress) {
    RowWindow w;
    kittest::doubleClick(*w.window, {60, 50});
    std::vector<int> counts;
    for (const auto& e : w.row->events)
        if (e.type == EventType::LeftMouseDown) counts.push_back(e.clickCount);
    // A double click arrives as two presses, the first with count 1 and the second with count 2,
    // so a view hears a single click before it learns of the double one.
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));

    // Two separate clicks are two single clicks.
    w.row->events.clear();
    // Both clicks hit the same point, so the place alone must not turn them into a double click.
    kittest::click(*w.window, {60, 50});
    kittest::click(*w.window, {60, 50});
    counts.clear();
    for (const auto& e : w.row->events)
        if (e.type == EventType::LeftMouseDown) counts.push_back(e.clickCount);
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));

    // Drags and the release go to the view that took the press, wherever the mouse is.
    w.row->events.clear();
    kittest::press(*w.window, {60, 50});
    // This point is inside the window but well outside the row, which ends at x 320 and y 80, so
    // the drag can reach the row only because the row took the press.
    QTest::mouseMove(kittest::qtWindow(*w.window), kittest::qtPoint(*w.window, {380, 250}));
    kittest::pump();
    kittest::release(*w.window, {380, 250});
    std::vector<EventType> types;
    // Entering and leaving are left out, since only the order of press, drag and release matters
    // here. The number of drag events is left open.
    for (const auto& e : w.row->events)
        if (e.type != EventType::MouseEntered && e.type != EventType::MouseExited) types.push_back(e.type);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), EventType::LeftMouseDown);
    EXPECT_EQ(types[1], EventType::LeftMouseDragged);
    EXPECT_EQ(types.back(), EventType::LeftMouseUp);
}

// A picture that stands for its window: a drag on it moves the window.
class WindowHandleView : public RecordingView {
public:
    using RecordingView::RecordingView;
    // Tells the window that a press here starts moving it; the base class otherwise just records
    // what it hears.
    bool mouseDownCanMoveWindow() const override { return true; }
};

TEST(KitEvents, ADragOnAViewThatMovesTheWindowTakesTheWindowAlongAndNothingElse) {
    // The offscreen platform has no window manager to move windows: the window follows itself.
    auto window = kittest::showWindow(Rect(100, 100, 400, 300));
    auto handle = std::make_shared<WindowHandleView>(Rect(20, 20, 200, 150));
    auto other = std::make_shared<RecordingView>(Rect(250, 20, 100, 100));
    window->contentView()->addSubview(handle);
    window->contentView()->addSubview(other);
    const Point start = window->frame().origin;
    // The press is remembered as a point on the screen, because the window's own coordinates
    // travel with it during the drag.
    const Point pressed = window->convertPointToScreen({60, 50});
    // The pointer's way on the screen; each step reaches the window where it is by then.
    auto pointerAt = [&](Point offset) {
        // Converted anew for each step with the window's present position. After the first step
        // has moved the window by (15, -10), the pointer at offset (40, -25) is at (85, 35) in the
        // window, not at (100, 25).
        return window->convertPointFromScreen({pressed.x + offset.x, pressed.y + offset.y});
    };
    auto moveTo = [&](Point offset) {
        QTest::mouseMove(kittest::qtWindow(*window), kittest::qtPoint(*window, pointerAt(offset)));
        kittest::pump();
    };
    kittest::press(*window, {60, 50});
    // Offsets count from the press and not from the step before, so errors cannot add up unseen.
    // The last one goes to the other side of the start in both directions.
    for (const Point offset : {Point{15, -10}, Point{40, -25}, Point{-70, 30}}) {
        moveTo(offset);
        EXPECT_EQ(window->frame().origin, (Point{start.x + offset.x, start.y + offset.y}));
    }
    // The window has already followed to this offset, so the pointer is back at (60, 50) in it and
    // the release adds no movement.
    kittest::release(*window, pointerAt({-70, 30}));
    const Point moved = window->frame().origin;
    EXPECT_EQ(moved, (Point{start.x - 70, start.y + 30}));
    // Hover events may still arrive, but a press, drag or release would mean that the view and the
    // window both acted on the same gesture.
    for (const auto& e : handle->events)
        EXPECT_TRUE(e.type == EventType::MouseEntered || e.type == EventType::MouseExited ||
                    e.type == EventType::MouseMoved)
            << "the view heard the press that moved its window";
    // After the release the pointer moves alone.
    moveTo({-20, 80});
    EXPECT_EQ(window->frame().origin, moved);

    // A drag on any other view is that view's own.
    kittest::press(*window, {300, 60});
    QTest::mouseMove(kittest::qtWindow(*window), kittest::qtPoint(*window, {340, 90}));
    kittest::pump();
    kittest::release(*window, {340, 90});
    EXPECT_EQ(window->frame().origin, moved);
    ASSERT_FALSE(other->events.empty());
    EXPECT_TRUE(std::any_of(other->events.begin(), other->events.end(),
                            [](const auto& e) { return e.type == EventType::LeftMouseDragged; }));
}

TEST(KitEvents, TrackingAreasReportEnteredAndExited) {
    auto window = kittest::showWindow(Rect(40, 40, 400, 300));
    // A flipped view whose area is its top half (y 0..20 from its top).
    auto view = std::make_shared<RecordingView>(Rect(100, 100, 100, 40), true);
    window->contentView()->addSubview(view);
    // The rectangle is in the view's flipped coordinates, so y 0..20 from its top becomes y
    // 120..140 in the window.
    auto area = std::make_shared<TrackingArea>(
        Rect(0, 0, 100, 20), TrackingMouseEnteredAndExited | TrackingActiveAlways, view.get());
    view->addTrackingArea(area);

    kittest::moveMouse(*window, {50, 50});    // outside
    kittest::moveMouse(*window, {150, 110});  // the lower half: outside the area
    EXPECT_TRUE(view->events.empty());
    kittest::moveMouse(*window, {150, 130});  // the upper half
    kittest::moveMouse(*window, {160, 135});  // still inside: nothing new
    kittest::moveMouse(*window, {300, 250});  // away
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[0].type, EventType::MouseEntered);
    EXPECT_EQ(view->events[1].type, EventType::MouseExited);

    // Areas follow the view when it moves, and a removed area reports nothing.
    view->events.clear();
    // The area now covers x 200..300 and y 220..240 in the window, without having been added
    // again.
    view->setFrameOrigin({200, 200});
    kittest::moveMouse(*window, {250, 235});
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->events[0].type, EventType::MouseEntered);
    // Removed while the mouse is still over it: neither the removal nor the move away adds an exit
    // to the one event already there.
    view->removeTrackingArea(area.get());
    kittest::moveMouse(*window, {10, 10});
    EXPECT_EQ(view->events.size(), 1u);
}

// A window that goes away with the mouse over one of its areas (a sheet closed by its own button)
// tells the area that the mouse left, so that the area shows no hover when the window comes back.
TEST(KitEvents, AWindowThatHidesTellsItsAreasTheMouseLeft) {
    auto parent = kittest::showWindow(Rect(40, 40, 400, 300));
    auto sheet = std::make_shared<Window>(Rect(0, 0, 200, 100), TitledWindowMask);
    sheet->setTitle("kit test sheet");  // how the test finds its Qt window
    auto view = std::make_shared<RecordingView>(Rect(50, 30, 100, 40));
    sheet->contentView()->addSubview(view);
    view->addTrackingArea(std::make_shared<TrackingArea>(
        Rect(0, 0, 100, 40), TrackingMouseEnteredAndExited | TrackingActiveAlways, view.get()));
    const auto types = [&] {
        std::vector<EventType> seen;
        for (const auto& e : view->events) seen.push_back(e.type);
        return seen;
    };

    // The second round shows that the first left no state behind. If the area still believed the
    // mouse to be inside, it would report no new entry.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view->events.clear();
        parent->beginSheet(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(kittest::qtWindow(*sheet), 2000));
        kittest::pump();
        // First to a point outside the view, which covers x 50..150 and y 30..70, so that the next
        // move really crosses into the area.
        kittest::moveMouse(*sheet, {5, 5});
        kittest::moveMouse(*sheet, {100, 50});
        EXPECT_EQ(types(), std::vector<EventType>{EventType::MouseEntered});
        // No mouse movement follows, so the exit seen below can come only from the sheet going
        // away.
        parent->endSheet(sheet.get());
        kittest::pump();
        EXPECT_EQ(types(), (std::vector<EventType>{EventType::MouseEntered, EventType::MouseExited}));
    }

    // Ordered out by itself, too; and a window hidden with the mouse outside its areas tells nothing.
    sheet->orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(kittest::qtWindow(*sheet), 2000));
    kittest::pump();
    kittest::moveMouse(*sheet, {5, 5});
    kittest::moveMouse(*sheet, {100, 50});
    // Drops the entry just recorded, so that what remains afterwards is due to ordering the window
    // out.
    view->events.clear();
    sheet->orderOut();
    kittest::pump();
    EXPECT_EQ(types(), std::vector<EventType>{EventType::MouseExited});
    sheet->orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(kittest::qtWindow(*sheet), 2000));
    kittest::pump();
    // This time the mouse stays outside the area, so there is no entry that an exit would have to
    // match.
    kittest::moveMouse(*sheet, {5, 5});
    view->events.clear();
    sheet->orderOut();
    kittest::pump();
    EXPECT_TRUE(view->events.empty());
}

TEST(KitEvents, KeysArriveWithTheCodesTheProgramCompares) {
    auto window = kittest::showWindow(Rect(40, 40, 200, 100));
    auto view = std::make_shared<RecordingView>(Rect(0, 0, 200, 100));
    window->contentView()->addSubview(view);
    // Keys go to the first responder, so without this the view would hear none of them.
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint16_t code;
        std::string characters;  // without modifiers applied
    };
    // Qt's Backspace is the kit's Delete and Qt's Delete is ForwardDelete, so the two are easy to
    // mix up. F5 is written as F1 + 4 because the function keys' code points follow one another. A
    // shifted A keeps its key code, but its character is a capital.
    const Case cases[] = {
        {Qt::Key_Return, {}, KeyCode::Return, "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyCode::KeypadEnter, ""},
        {Qt::Key_Left, {}, KeyCode::LeftArrow, utf8FromCodePoint(FunctionKey::LeftArrow)},
        {Qt::Key_Right, {}, KeyCode::RightArrow, utf8FromCodePoint(FunctionKey::RightArrow)},
        {Qt::Key_Up, {}, KeyCode::UpArrow, utf8FromCodePoint(FunctionKey::UpArrow)},
        {Qt::Key_Escape, {}, KeyCode::Escape, "\x1b"},
        {Qt::Key_Tab, {}, KeyCode::Tab, "\t"},
        {Qt::Key_Backspace, {}, KeyCode::Delete, "\x7f"},
        {Qt::Key_Delete, {}, KeyCode::ForwardDelete, utf8FromCodePoint(FunctionKey::Delete)},
        {Qt::Key_F5, {}, KeyCode::F5, utf8FromCodePoint(FunctionKey::F1 + 4)},
        {Qt::Key_A, {}, KeyCode::A, "a"},
        {Qt::Key_A, Qt::ShiftModifier, KeyCode::A, "A"},
        {Qt::Key_Space, {}, KeyCode::Space, " "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        view->events.clear();
        kittest::keyClick(*window, k.key, k.modifiers);
        // Exactly one event is expected per click of a key, so a repeated delivery fails here.
        ASSERT_EQ(view->events.size(), 1u);
        EXPECT_EQ(view->events[0].type, EventType::KeyDown);
        EXPECT_EQ(view->events[0].keyCode, k.code);
        // An empty string in the table means that the characters are not compared, as for the
        // keypad's Enter; the type and the code still are.
        if (!k.characters.empty()) {
            EXPECT_EQ(view->events[0].charactersIgnoringModifiers, k.characters);
        }
    }
}

class DropTarget : public View {
public:
    using View::View;
    // The paths seen on entering and on performing are kept apart, so a test can tell how far a
    // drag got. The flag below them is what the view answers when asked to prepare.
    std::vector<std::string> entered, performed;
    bool prepare = true;
    std::uint32_t draggingEntered(const DraggingInfo& info) override {
        entered = info.filenames;
        // A drag operation other than none is what lets the drag in; the drop test relies on it
        // for the enter event to be accepted.
        return DragOperationCopy;
    }
    bool prepareForDragOperation(const DraggingInfo&) override { return prepare; }
    bool performDragOperation(const DraggingInfo& info) override {
        performed = info.filenames;
        return true;
    }
};

// Finds the Qt widget behind a window by its title and returns the child widget at the point, or
// the top-level widget if no child is there. The first window with the title wins, so titles
// should be unique among open windows; without a match the result is null.
QWidget* widgetAt(const Window& window, Point base) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowTitle() != QString::fromStdString(window.title())) continue;
        QWidget* child = top->childAt(kittest::qtPoint(window, base));
        return child ? child : top;
    }
    return nullptr;
}

TEST(KitEvents, AFileDropDeliversThePathsDecoded) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 200));
    auto target = std::make_shared<DropTarget>(Rect(50, 50, 100, 100));
    // The view has to name the types it takes before it is offered a drag of files.
    target->registerForDraggedTypes({FilenamesPboardType});
    window->contentView()->addSubview(target);
    QWidget* widget = widgetAt(*window, {100, 100});
    ASSERT_NE(widget, nullptr);

    QMimeData mime;
    // Of the five lines two are expected to survive: the plain local path and the one whose host
    // is localhost. The comment line, the web address and the file on another host drop out,
    // without spoiling the rest of the list.
    mime.setData("text/uri-list",
                 "file:///media/My%20Clips/a%2Bb.mov\r\n# a comment\r\nhttp://example.com/c.mp4\r\n"
                 "file://localhost/tmp/caf%C3%A9.mkv\r\nfile://otherhost/x.mov\r\n");
    // A drop event's position is relative to the widget that receives it, not to the window.
    const QPointF where(50, 50);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    // sendEvent handles the event before it returns, so the answer can be read from it in the next
    // line.
    QCoreApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The blank, the plus sign and the two UTF-8 bytes of the accented letter arrive as real
    // bytes, no longer as percent escapes.
    const std::vector<std::string> expected{"/media/My Clips/a+b.mov", "/tmp/caf\xC3\xA9.mkv"};
    EXPECT_EQ(target->entered, expected);
    EXPECT_EQ(target->performed, expected);

    // A target that declines in prepare gets no perform, and the drop is refused.
    target->performed.clear();
    target->prepare = false;
    QDropEvent refused(where, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(target->performed.empty());
}

TEST(KitEvents, URIListsGiveOnlyLocalPaths) {
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    // The scheme may be in capitals and may have one slash or three, lines may end with or without
    // a carriage return, and blanks around an entry are dropped. A bad escape discards the whole
    // entry rather than giving a shortened path, and a query or fragment is cut off.
    const Case cases[] = {
        {"file:///a/b.mov", {"/a/b.mov"}},
        {"file:/a/b.mov\n", {"/a/b.mov"}},
        {"FILE:///a%20b", {"/a b"}},
        {"file:///x%00y", {}},  // a NUL cannot be in a name
        {"file:///x%4", {}},    // cut-off escape
        {"file://host/x", {}},
        {"relative/x.mov", {}},
        {"  file:///a  \r\n\r\nfile:///b", {"/a", "/b"}},
        {"file:///a?query#frag", {"/a"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list);
        EXPECT_EQ(filenamesFromURIList(k.list), k.paths);
    }
}

TEST(KitEvents, RightClickShowsTheViewsMenuAndRunsTheChoice) {
    // Stands in for the real menu display while it is in scope: it notes each menu shown and
    // answers with the index the test has put into choices.
    fakes::ScopedMenuPresenter menus;
    auto window = kittest::showWindow(Rect(40, 40, 300, 200));
    auto view = std::make_shared<View>(Rect(10, 10, 100, 100));
    window->contentView()->addSubview(view);
    auto menu = std::make_shared<Menu>("row");
    int revealed = 0;
    auto anchor = std::make_shared<int>(0);
    menu->addItemWithTitle("Play");  // no action: shown disabled, cannot be chosen
    menu->addItem(MenuItem::separatorItem());
    menu->addItemWithTitle("Show in Folder")->setAction(anchor, [&](MenuItem*) { ++revealed; });
    view->setMenu(menu);

    // The index counts the separator too: 0 is "Play", 1 the separator and 2 "Show in Folder".
    menus->choices = {2};
    kittest::click(*window, {30, 40}, {}, Qt::RightButton);
    ASSERT_EQ(menus->shown.size(), 1u);
    EXPECT_EQ(menus->shown[0].titles, (std::vector<std::string>{"Play", "-", "Show in Folder"}));
    EXPECT_EQ(menus->shown[0].view, view.get());
    // The location is in the view's coordinates: window x 30 less the view's 10, plus half a
    // pixel.
    EXPECT_NEAR(menus->shown[0].location.x, 20.5, 1e-9);
    EXPECT_EQ(revealed, 1);
    EXPECT_FALSE(menu->isItemEnabled(*menu->itemAtIndex(0)));

    menus->choices = {0};  // a disabled item chosen anyway runs nothing
    kittest::click(*window, {30, 40}, {}, Qt::RightButton);
    EXPECT_EQ(revealed, 1);
    anchor.reset();  // the target is gone: the item runs nothing and shows disabled
    // Calling the item directly leaves the presenter out, so the false result comes from the item
    // itself having lost its target.
    EXPECT_FALSE(menu->itemAtIndex(2)->performAction());
    EXPECT_FALSE(menu->isItemEnabled(*menu->itemAtIndex(2)));
}

class HandCursorView : public View {
public:
    using View::View;
    // The rectangle is in the view's own coordinates, so it covers only one corner of the 50 by 50
    // view used below.
    void resetCursorRects() override { addCursorRect(Rect(0, 0, 20, 20), Cursor::pointingHandCursor()); }
};

TEST(KitEvents, CursorRectanglesSetTheCursorUnderTheMouse) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 200));
    auto view = std::make_shared<HandCursorView>(Rect(100, 100, 50, 50));
    window->contentView()->addSubview(view);
    // The rectangle spans 100..120 in the window. The first point is inside; the second, at x 125,
    // is still on the view but past the rectangle.
    EXPECT_EQ(window->cursorAtPoint({110, 110}).kind(), Cursor::Kind::PointingHand);
    EXPECT_EQ(window->cursorAtPoint({125, 110}).kind(), Cursor::Kind::Arrow);
    kittest::moveMouse(*window, {110, 110});
    // The shape is read from the top-level widget, because childAt may have returned a widget
    // further down.
    QWidget* top = widgetAt(*window, {110, 110})->window();
    EXPECT_EQ(top->cursor().shape(), Qt::PointingHandCursor);
    kittest::moveMouse(*window, {10, 10});
    EXPECT_EQ(top->cursor().shape(), Qt::ArrowCursor);
    // Moving the view moves its rectangles.
    view->setFrameOrigin({0, 0});
    // The same point gave the arrow cursor before the move.
    EXPECT_EQ(window->cursorAtPoint({10, 10}).kind(), Cursor::Kind::PointingHand);
}

TEST(KitEvents, PushedAndHiddenCursorsNest) {
    // Reads the cursor that Qt really shows for the application; LastCursor stands for no override
    // at all, as no test expects that shape.
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::LastCursor;
    };
    Cursor::pointingHandCursor().push();
    EXPECT_EQ(shape(), Qt::PointingHandCursor);
    Cursor::hide();
    // Hiding is counted, so two calls to hide need two to unhide. After the first the pointer is
    // still blank.
    Cursor::hide();
    Cursor::IBeamCursor().push();  // pushed while hidden: shows once the pointer is back
    Cursor::unhide();
    EXPECT_EQ(shape(), Qt::BlankCursor);
    Cursor::unhide();
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    // Replaces the cursor in use without adding one to the stack. The pop that follows therefore
    // goes straight back to the pointing hand, and the I-beam does not return.
    Cursor::crosshairCursor().set();
    EXPECT_EQ(Cursor::currentCursor().kind(), Cursor::Kind::Crosshair);
    Cursor::pop();
    EXPECT_EQ(shape(), Qt::PointingHandCursor);
    Cursor::pop();
    Cursor::pop();  // one too many: nothing happens
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Cursor::isHidden());
}

}  // namespace
