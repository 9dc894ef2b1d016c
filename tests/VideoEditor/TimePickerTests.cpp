/*
 * Drives NXTimePicker and its cell NXTimeCell, which hold a time as hours, minutes and seconds,
 * through keys, clicks, setters, the archive and accessibility, and checks the total in seconds
 * and the actions sent. HostedPicker puts a picker in a shown window and collects the values it
 * sends. Two clocks matter: digits are grouped by the time stamps in their key events, while the
 * delayed sending of a lone digit runs on the VirtualClock, which a test advances itself. Steps by
 * the user send an action, the value setters do not, and the limits hold for both.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "ControlsTestSupport.h"
#include "KitTestSupport.h"
#include "VideoEditor/NXTimePicker.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"

using namespace platform;
using controlstest::ActionCounter;

namespace {

// A picker 120 points wide in a shown window, first responder, with an action that records the
// value it carried.
struct HostedPicker {
    std::shared_ptr<Window> window = controlstest::showWindow({200, 60});
    std::shared_ptr<NXTimePicker> picker = std::make_shared<NXTimePicker>(Rect(10, 20, 120, 21));
    std::shared_ptr<ActionCounter> target = std::make_shared<ActionCounter>();
    std::vector<int> sent;
    HostedPicker() {
        window->contentView()->addSubview(picker);
        picker->setAction(target, [this](Control* sender) {
            target->fired(sender);
            sent.push_back(static_cast<NXTimePicker*>(sender)->intValue());
        });
        // Key clicks go to the window, which hands them to its first responder; without this line
        // the picker would not get them.
        window->makeFirstResponder(picker.get());
        kittest::pump();
    }
    // A digit typed at time stamp t (seconds).
    void type(int digit, double t) {
        static const std::uint16_t codes[] = {KeyCode::Zero,  KeyCode::One,  KeyCode::Two, KeyCode::Three,
                                              KeyCode::Four,  KeyCode::Five, KeyCode::Six, KeyCode::Seven,
                                              KeyCode::Eight, KeyCode::Nine};
        Event e = Event::keyEvent(EventType::KeyDown, codes[digit], std::to_string(digit), 0, window.get());
        // Set by hand, since the stamps of two digits decide whether they belong together; the
        // test does not wait in real time.
        e.timestamp = t;
        picker->keyDown(e);
    }
    // A click in the middle of field i (window coordinates).
    void clickField(int index) {
        // Asks the cell for the rect, so the click follows whatever alignment and style are set;
        // 10 and 20 are the picker's origin in the window.
        const Rect field = picker->cell().timeRectWidhtIndex(index, picker->bounds().width());
        kittest::click(*window, {10 + field.midX(), 20 + field.midY()});
    }
};

// What a screen reader finds at `base` (window coordinates): the deepest accessible object there,
// reached from the window down as assistive technology walks it.
QAccessibleInterface* accessibleAt(const Window& window, Point base) {
    QWindow* qtWindow = kittest::qtWindow(window);
    QWidget* top = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == qtWindow) top = widget;
    if (!top) return nullptr;
    // QAccessibleInterface::childAt takes screen coordinates, hence the step through mapToGlobal.
    // The interface returned belongs to Qt and is not to be deleted by the caller.
    const QPoint global = qtWindow->mapToGlobal(kittest::qtPoint(window, base));
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(top);
    while (QAccessibleInterface* child = found ? found->childAt(global.x(), global.y()) : nullptr) found = child;
    return found;
}

}  // namespace

// In the third case a digit serves twice: 0 and 5 give 5, then the same 5 begins a pair with 3 and
// gives 53. In the fourth the digits are 1.5 s apart, so 2 replaces 1, and the 1 is not sent
// because the virtual clock has not moved in between. 45 minutes are 2700 s.
TEST(TimePicker, TwoDigitsWithinASecondAreSentAtOnceALoneDigitASecondLater) {
    struct Case {
        const char* name;
        int field;  // -1: none selected, the seconds take the digits
        std::vector<std::pair<int, double>> digits;
        std::vector<int> sentAtOnce;  // after the last digit, before any time passes
        std::vector<int> sentInTheEnd;
    };
    const std::vector<Case> cases = {
        {"4 then 5 into the minutes", 1, {{4, 100.0}, {5, 100.5}}, {2700}, {2700}},
        // 7 cannot begin a two-digit entry, so 5 starts a new one.
        {"7 then 5 into the minutes", 1, {{7, 100.0}, {5, 100.6}}, {}, {300}},
        {"0, 5, 3 into the seconds", -1, {{0, 100.0}, {5, 100.4}, {3, 100.8}}, {5, 53}, {5, 53}},
        {"a pause ends the entry", -1, {{1, 100.0}, {2, 101.5}}, {}, {2}},
        {"two digits into the hours", 0, {{1, 100.0}, {2, 100.2}}, {12 * 3600}, {12 * 3600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the picker, and so destroyed after it: the picker's delayed send counts on
        // this clock.
        VirtualClock clock;
        HostedPicker h;
        if (c.field >= 0) h.clickField(c.field);
        for (auto [digit, t] : c.digits) h.type(digit, t);
        EXPECT_EQ(h.sent, c.sentAtOnce);
        // 0.99 and then 0.02 bracket the second: nothing more at 0.99 s, the lone digit by 1.01 s.
        // A value sent at once must not be sent again.
        clock.advance(0.99);
        EXPECT_EQ(h.sent, c.sentAtOnce);
        clock.advance(0.02);
        EXPECT_EQ(h.sent, c.sentInTheEnd);
        EXPECT_FALSE(h.picker->hasPendingSend());
    }
}

TEST(TimePicker, KeypadDigitsCountLikeTheMainRow) {
    VirtualClock clock;
    HostedPicker h;
    for (auto [code, t] : {std::pair{KeyCode::Keypad3, 10.0}, std::pair{KeyCode::Keypad9, 10.3}}) {
        Event e = Event::keyEvent(EventType::KeyDown, code, "", NumericPadKeyMask, h.window.get());
        e.timestamp = t;
        h.picker->keyDown(e);
    }
    EXPECT_EQ(h.sent, std::vector<int>{39});
}

TEST(TimePicker, EverySentValueStaysInsideTheLimits) {
    VirtualClock clock;
    HostedPicker h;
    h.picker->setMinTimeValue(10);
    h.picker->setMaxTimeValue(20);
    h.picker->setIntValue(15);
    // The first digit alone sends nothing yet; the second completes 30, which the upper limit
    // brings to 20 before it is sent.
    h.type(3, 50.0);
    h.type(0, 50.5);  // 30 typed
    EXPECT_EQ(h.sent.back(), 20);

    kittest::keyClick(*h.window, Qt::Key_Up);  // 21 before the limits
    EXPECT_EQ(h.sent.back(), 20);
    EXPECT_EQ(h.picker->intValue(), 20);

    // The built-in stepper sends through the same limits.
    const Rect stepper = NXTimeCell::stepperRect(h.picker->bounds().width());
    // The upper half of the stepper steps up and the lower one down: 21 is held to 20, then 20
    // goes to 19.
    kittest::click(*h.window, {10 + stepper.midX(), 20 + stepper.maxY() - 3});
    EXPECT_EQ(h.sent.back(), 20);
    EXPECT_EQ(h.picker->intValue(), 20);
    kittest::click(*h.window, {10 + stepper.midX(), 20 + stepper.minY() + 3});
    EXPECT_EQ(h.sent.back(), 19);

    // Programmatic values are held to the limits without an action.
    const auto count = h.sent.size();
    h.picker->setDoubleValue(3);
    EXPECT_EQ(h.picker->intValue(), 10);
    h.picker->setIntegerValue(99);
    EXPECT_EQ(h.picker->intValue(), 20);
    EXPECT_EQ(h.sent.size(), count);
}

TEST(TimePicker, ArrowsTabAndSpaceMoveBetweenFieldsAndStepThem) {
    HostedPicker h;
    auto selected = [&] { return h.picker->cell().selectIndex(); };
    kittest::keyClick(*h.window, Qt::Key_Right);
    EXPECT_EQ(selected(), 0);  // none → hours
    kittest::keyClick(*h.window, Qt::Key_Tab);
    EXPECT_EQ(selected(), 1);
    kittest::keyClick(*h.window, Qt::Key_Space);
    EXPECT_EQ(selected(), 2);
    kittest::keyClick(*h.window, Qt::Key_Right);
    EXPECT_EQ(selected(), 0);  // wraps
    kittest::keyClick(*h.window, Qt::Key_Left);
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(h.sent.empty());  // moving sends nothing

    // The seconds are still selected, so the step of 1 turns 59 into 60, which carries into a
    // minute.
    h.picker->setIntValue(59);
    kittest::keyClick(*h.window, Qt::Key_Up);
    EXPECT_EQ(h.picker->stringValue(), "0:1:0");
    h.picker->setIntValue(0);
    // A step down at 0 stays at 0 and is sent all the same, hence the 0 that ends the list below.
    kittest::keyClick(*h.window, Qt::Key_Down);
    EXPECT_EQ(h.picker->stringValue(), "0:0:0");
    EXPECT_EQ(h.sent, (std::vector<int>{60, 0}));

    // A left arrow with nothing selected selects the seconds.
    h.picker->cell().setSelectIndex(-1);
    kittest::keyClick(*h.window, Qt::Key_Left);
    EXPECT_EQ(selected(), 2);
}

TEST(TimePicker, ADisabledPickerIgnoresKeysAndClicks) {
    VirtualClock clock;
    HostedPicker h;
    h.picker->setIntValue(30);
    h.picker->setEnabled(false);
    for (auto key :
         {Qt::Key_Right, Qt::Key_Left, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Up, Qt::Key_Down, Qt::Key_5})
        kittest::keyClick(*h.window, key);
    h.clickField(1);
    // Gives a delayed send of the 5 time to happen, so the empty list below shows that none was
    // waiting.
    clock.advance(2);
    EXPECT_EQ(h.picker->cell().selectIndex(), -1);
    EXPECT_EQ(h.picker->intValue(), 30);
    EXPECT_TRUE(h.sent.empty());
}

TEST(TimePicker, ClicksSelectTheFieldUnderThePointerForEveryLayout) {
    HostedPicker h;
    for (int alignment : {0, 1, 2}) {
        for (int style : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << " style " << style);
            h.picker->cell().setAlignment(alignment);
            h.picker->setPickerStyle(style);
            for (int field : {0, 1, 2}) {
                h.clickField(field);
                EXPECT_EQ(h.picker->cell().selectIndex(), field);
            }
            // The gap between two fields selects nothing.
            const Rect minutes = h.picker->cell().timeRectWidhtIndex(1, 120);
            // Half way into the 8 points between two fields that are 20 wide and 28 apart. Field 2
            // was selected just before, so -1 shows that the click cleared the selection.
            kittest::click(*h.window, {10 + minutes.maxX() + 4, 30});
            EXPECT_EQ(h.picker->cell().selectIndex(), -1);
        }
    }
    // Centred with the stepper: 28 apart, centred 8 left of the middle.
    EXPECT_EQ(h.picker->cell().timeRectWidhtIndex(0, 120), Rect(10, 0, 20, 21));
    h.picker->cell().setAlignment(1);
    EXPECT_EQ(h.picker->cell().timeRectWidhtIndex(2, 120), Rect(71, 0, 20, 21));
    EXPECT_TRUE(h.sent.empty());
}

TEST(TimePicker, ValuesSplitIntoFieldsAndFieldsShowAsWrittenUntilNormalised) {
    NXTimePicker picker(Rect(0, 0, 120, 21));
    picker.setDoubleValue(3599.2);  // the next whole second up
    EXPECT_EQ(picker.stringValue(), "1:0:0");
    picker.setIntValue(3723);
    EXPECT_EQ(picker.stringValue(), "1:2:3");
    EXPECT_EQ(picker.doubleValue(), 3723);

    picker.setIntValue(0);
    // The minutes field keeps 75 as given and the total is 75 * 60 = 4500; carrying into the hours
    // waits until something normalises the fields.
    picker.setMinutes(75);
    EXPECT_EQ(picker.minutes(), 75);
    EXPECT_EQ(picker.intValue(), 4500);
    const auto drawn = controlstest::record(picker);
    std::vector<std::string> texts;
    for (const auto& r : drawn->records(DrawingRecord::Kind::Text)) texts.push_back(r.text);
    // Drawn fields have two digits, unlike those in stringValue, and the two colons are drawn
    // after the three fields.
    EXPECT_EQ(texts, (std::vector<std::string>{"00", "75", "00", ":", ":"}));
    // With no field selected this steps the seconds: 4501 s, which is 1:15:1.
    picker.cell().moveUp();  // normalises
    EXPECT_EQ(picker.stringValue(), "1:15:1");

    // A copy of the cell carries the total only.
    picker.cell().setSelectIndex(1);
    NXTimeCell copy(picker.cell());
    EXPECT_EQ(copy.intValue(), 4501);
    EXPECT_EQ(copy.selectIndex(), -1);

    // Huge totals are held at the largest second count, never wrapped.
    picker.setHours(2000000);
    // 2,000,000 hours are 7,200,000,000 s, more than three times what an int can hold.
    picker.cell().verificationTimeFormat();
    EXPECT_EQ(picker.intValue(), INT_MAX);
}

TEST(TimePicker, ANewWindowKeyStateRedrawsTheFocusedPicker) {
    HostedPicker h;
    // Drawing first clears the request left over from showing the window, so the one seen at the
    // end comes from the notification.
    h.picker->displayIfNeeded();
    ASSERT_FALSE(h.picker->needsDisplay());
    NotificationCenter::defaultCenter().post(WindowDidResignKeyNotification, h.window.get());
    EXPECT_TRUE(h.picker->needsDisplay());
}

TEST(TimePicker, TheCellArchivesItsTotalOnly) {
    // The archive names the class as a string, so the name has to be registered before a cell can
    // be read back; the objects built by hand below need it too.
    NXTimeCell::registerArchiveClass();
    NXTimeCell cell;
    cell.setIntValue(3723);
    cell.setSelectIndex(2);
    const auto data = KeyedArchiver::archivedDataWithRootObject(cell);
    ASSERT_TRUE(data);
    const auto back = KeyedUnarchiver::unarchiveObjectOfClass<NXTimeCell>(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stringValue(), "1:2:3");
    EXPECT_EQ(back->selectIndex(), -1);

    // The stored seconds are truncated; an absurd count is held to what an int can count.
    for (auto [stored, expected] : {std::pair{90.9, 90}, std::pair{1e300, INT_MAX}}) {
        // Building the object by hand allows seconds that are not whole or far too large. 90.9
        // goes down to 90, where setDoubleValue would go up to 91. 1e300 has to be limited before
        // it becomes an int, as C++ leaves such a conversion undefined.
        const Dictionary fields{{"nx_time_control", Value(stored)}};
        const Dictionary object{{"$class", Value("NXTimeCell")}, {"fields", Value(fields)}};
        const auto decoded =
            std::dynamic_pointer_cast<NXTimeCell>(KeyedUnarchiver::objectFromEncodedValue(Value(object)));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->intValue(), expected);
    }
}

TEST(TimePicker, AssistiveTechnologyReadsATimePickerAndStepsItLikeTheArrowKeys) {
    HostedPicker h;
    h.picker->setMaxTimeValue(3600 + 60);
    h.picker->setIntValue(3600 + 59);
    QAccessibleInterface* picker = accessibleAt(*h.window, {10 + 30, 20 + 10});
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->role(), QAccessible::SpinBox);
    EXPECT_EQ(picker->text(QAccessible::Description), "Time Picker");
    EXPECT_EQ(picker->text(QAccessible::Value), "1:0:59");

    QAccessibleActionInterface* actions = picker->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString increment = QAccessibleActionInterface::increaseAction();
    const QString decrement = QAccessibleActionInterface::decreaseAction();
    EXPECT_EQ(actions->actionNames(), QStringList({increment, decrement}));
    EXPECT_EQ(actions->localizedActionName(increment), "Increment");
    EXPECT_EQ(actions->localizedActionName(decrement), "Decrement");

    // With no field selected the seconds step; each step reaches the owner inside the limits.
    actions->doAction(increment);
    EXPECT_EQ(picker->text(QAccessible::Value), "1:1:0");
    // 3661 is held to 3660, yet the action goes out again, so 3660 is in the list twice.
    actions->doAction(increment);
    EXPECT_EQ(picker->text(QAccessible::Value), "1:1:0") << "stepped past the upper limit";
    actions->doAction(decrement);
    EXPECT_EQ(picker->text(QAccessible::Value), "1:0:59");
    EXPECT_EQ(h.sent, std::vector<int>({3660, 3660, 3659}));

    // The selected field steps, as with the arrow keys.
    h.clickField(1);
    // A step of the minutes is 60 s: 3659 goes to 3599, borrowing from the hour.
    actions->doAction(decrement);
    EXPECT_EQ(picker->text(QAccessible::Value), "0:59:59");
    EXPECT_EQ(h.sent.back(), 3599);

    h.picker->setEnabled(false);
    actions->doAction(increment);
    EXPECT_EQ(h.picker->intValue(), 3599) << "a disabled picker stepped";
    EXPECT_EQ(h.sent.size(), 4u);
}
