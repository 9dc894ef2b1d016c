/*
 * Drives the kit's controls with simulated mouse and keyboard input, or with direct calls, and
 * checks their values, selections, actions and notifications. Tests that need input put the
 * control into a shown window and give points in window coordinates; plain value and layout rules
 * are checked on controls without a window. A Counter owned by the test usually acts as the target
 * and counts the actions sent. Observers and the scroller factory are shared by the whole process,
 * so the test that sets one also takes it back.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "KitTestSupport.h"
#include "fakes/FakeMenuPresenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/Formatter.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/Scroller.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"

using namespace platform;

namespace {

// An action target for the tests below. Controls do not keep their target alive, so each test
// holds it in a shared_ptr for as long as actions should arrive.
struct Counter {
    int count = 0;
    Control* lastSender = nullptr;
    void clicked(Control* sender) {
        ++count;
        lastSender = sender;
    }
};

TEST(KitControls, ButtonStatesFollowTheButtonType) {
    struct Case {
        ButtonType type;
        bool mixed;
        int from;
        int to;
    };
    // Each row is one click. With mixed allowed, a switch goes round off, mixed, on, off; without
    // it, off and on alternate. A radio button that is on stays on, since a click can select it
    // but not clear it. The momentary types keep the state they had, whichever it was.
    const Case cases[] = {
        {ButtonType::Switch, false, OffState, OnState},
        {ButtonType::Switch, false, OnState, OffState},
        {ButtonType::Switch, true, OffState, MixedState},
        {ButtonType::Switch, true, MixedState, OnState},
        {ButtonType::Switch, true, OnState, OffState},
        {ButtonType::Radio, false, OnState, OnState},
        {ButtonType::Radio, false, OffState, OnState},
        {ButtonType::Toggle, false, OffState, OnState},
        {ButtonType::MomentaryChange, false, OffState, OffState},
        {ButtonType::MomentaryPushIn, false, OnState, OnState},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.type));
        Button b(Rect(0, 0, 80, 20));
        b.setButtonType(k.type);
        b.setAllowsMixedState(k.mixed);
        b.setState(k.from);
        b.performClick();
        EXPECT_EQ(b.state(), k.to);
    }
}

TEST(KitControls, TargetsAreWeakAndDisabledControlsStayQuiet) {
    auto window = kittest::showWindow(Rect(40, 40, 200, 100));
    auto button = std::make_shared<Button>(Rect(10, 10, 80, 30));
    button->setButtonType(ButtonType::Switch);
    window->contentView()->addSubview(button);
    auto counter = std::make_shared<Counter>();
    button->setTarget(counter, &Counter::clicked);

    // The button covers x 10 to 90 and y 10 to 40 of the window, so this point is inside it and
    // the release point (150, 80) used below is outside.
    kittest::click(*window, {50, 25});
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(counter->lastSender, button.get());
    EXPECT_EQ(button->state(), OnState);

    // Released outside: no click.
    kittest::press(*window, {50, 25});
    kittest::release(*window, {150, 80});
    EXPECT_EQ(counter->count, 1);

    button->setEnabled(false);
    kittest::click(*window, {50, 25});
    EXPECT_EQ(counter->count, 1);
    // A disabled switch must neither send its action nor flip its state, so both are checked after
    // the click.
    EXPECT_EQ(button->state(), OnState);

    button->setEnabled(true);
    // The reset drops the test's only strong reference. If the button held one too, the weak
    // pointer would not expire.
    std::weak_ptr<Counter> gone = counter;
    counter.reset();
    EXPECT_TRUE(gone.expired());
    // With the target gone, sending reports false, so a caller can tell that nobody received the
    // action.
    EXPECT_FALSE(button->sendAction());
    kittest::click(*window, {50, 25});  // must not reach the destroyed target
    EXPECT_FALSE(button->hasAction());
}

TEST(KitControls, SegmentedControlKeepsOneSegmentAndTellsOfAChange) {
    auto window = kittest::showWindow(Rect(40, 40, 220, 60));
    auto control = std::make_shared<SegmentedControl>(Rect(10, 10, 200, 24));
    control->setSegmentCount(2);
    control->setLabel("On", 0);
    control->setLabel("Off", 1);
    control->setSelectedSegment(1);
    window->contentView()->addSubview(control);
    auto counter = std::make_shared<Counter>();
    control->setTarget(counter, &Counter::clicked);

    // The control spans x 10 to 210 with two segments, so x 60 falls in the first and x 160 in the
    // second.
    kittest::click(*window, {60, 20});
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_EQ(counter->count, 1);
    kittest::click(*window, {60, 20});  // the selected one again: no change, no action
    EXPECT_EQ(counter->count, 1);
    kittest::click(*window, {160, 20});
    EXPECT_EQ(control->intValue(), 1);
    EXPECT_EQ(counter->count, 2);
    control->setEnabled(false);
    kittest::click(*window, {60, 20});
    EXPECT_EQ(control->selectedSegment(), 1);

    // An index past the last segment clears the selection; it is not clamped to the nearest
    // segment.
    control->setSelectedSegment(2);
    EXPECT_EQ(control->selectedSegment(), -1) << "no segment 2";
    control->setSelectedSegment(1);
    // Shrinking to one segment removes the selected index 1. The selection becomes -1 and does not
    // slide to segment 0, whose label is kept.
    control->setSegmentCount(1);
    EXPECT_EQ(control->selectedSegment(), -1) << "the selected segment went";
    EXPECT_EQ(control->labelForSegment(0), "On");
}

// A string reads as the number it starts with, so "12ab" gives 12 and "abc" gives 0, and a double
// reads back without padding zeros.
TEST(KitControls, ValuesReadAsTheirOtherForms) {
    Control c;
    c.setStringValue("12ab");
    EXPECT_EQ(c.intValue(), 12);
    c.setStringValue("abc");
    EXPECT_EQ(c.intValue(), 0);
    c.setDoubleValue(2.5);
    EXPECT_EQ(c.stringValue(), "2.5");
    c.setStringValue("1e300000");  // out of range reads as nothing, not infinity
    EXPECT_EQ(c.doubleValue(), 0);
}

TEST(KitControls, PopUpButtonKeepsDuplicateTitlesAndItsSelection) {
    PopUpButton popUp(Rect(0, 0, 120, 24));
    // An empty button has no selection: the index is -1 and the title is empty, with no item
    // needed to ask for either.
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    EXPECT_EQ(popUp.titleOfSelectedItem(), "");
    popUp.addItemsWithTitles({"Same", "Same", "Other"});
    EXPECT_EQ(popUp.numberOfItems(), 3);
    // Adding items to an empty button selects the first. Both "Same" items are kept, so from here
    // on only an index or a tag can tell them apart.
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    popUp.itemAtIndex(1)->setTag(42);
    EXPECT_TRUE(popUp.selectItemWithTag(42));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    EXPECT_EQ(popUp.selectedTag(), 42);
    // A tag that no item has returns false and leaves the earlier selection in place.
    EXPECT_FALSE(popUp.selectItemWithTag(7));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    // This removes the selected item itself; the selection moves to an item that still exists
    // instead of pointing past it or becoming empty.
    popUp.removeItemAtIndex(1);
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    popUp.selectItemAtIndex(-1);
    EXPECT_EQ(popUp.selectedItem(), nullptr);
    popUp.removeAllItems();
    // intValue follows the selected index, so it is -1 for no selection and not 0, which would
    // mean the first item.
    EXPECT_EQ(popUp.intValue(), -1);
    EXPECT_EQ(popUp.selectedTag(), -1);
}

TEST(KitControls, PopUpButtonAnnouncesItsMenuAndTakesTheChoice) {
    // Takes the place of the menu presenter while in scope: it records each menu shown and answers
    // with the next queued choice, so no menu has to be operated on screen.
    fakes::ScopedMenuPresenter menus;
    auto window = kittest::showWindow(Rect(40, 40, 200, 100));
    auto popUp = std::make_shared<PopUpButton>(Rect(10, 10, 120, 24));
    popUp->addItemsWithTitles({"Low", "Medium", "High"});
    popUp->selectItemAtIndex(1);
    window->contentView()->addSubview(popUp);
    auto counter = std::make_shared<Counter>();
    popUp->setTarget(counter, &Counter::clicked);
    std::vector<std::string> order;
    // The choice is queued from inside the notification. The fake can only return it if the
    // notification is posted before the menu is shown, so the selection of item 2 further down
    // proves the order.
    const auto token = NotificationCenter::defaultCenter().addObserver(PopUpButtonWillPopUpNotification,
                                                                       popUp.get(), [&](const Notification&) {
                                                                           order.push_back("will pop up");
                                                                           menus->choices.push_back(2);
                                                                       });

    kittest::click(*window, {40, 20});
    ASSERT_EQ(menus->shown.size(), 1u);
    EXPECT_EQ(order.size(), 1u);  // posted before the menu was shown (the choice came from it)
    // The menu is placed over the item that was selected when it opened, index 1, and not over the
    // one chosen afterwards.
    EXPECT_EQ(menus->shown[0].positionedIndex, 1);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
    EXPECT_EQ(counter->count, 1);

    // With the observer gone no choice is queued, so the next menu closes without one. That must
    // send no action and keep item 2.
    NotificationCenter::defaultCenter().removeObserver(token);
    kittest::click(*window, {40, 20});  // dismissed: nothing changes
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
    EXPECT_EQ(counter->count, 1);
}

// Up to four digits; anything else is refused while typed.
class DigitsFormatter : public Formatter {
public:
    std::string stringForObjectValue(const Value& value) const override {
        return value.isNull() ? "" : value.toString();
    }
    // Checks the whole text with the same rule as typing, so std::stoi only ever sees one to four
    // digits and can neither throw nor overflow. Empty text becomes 0. On failure the value is
    // left untouched.
    bool getObjectValue(Value& value, const std::string& s, std::string* error) const override {
        if (!isPartialStringValid(s, error)) return false;
        value = Value(s.empty() ? 0 : std::stoi(s));
        return true;
    }
    // Empty text passes, because all_of is true for an empty range; without that the user could
    // not clear the field. The error text is never filled in.
    bool isPartialStringValid(const std::string& s, std::string*) const override {
        return s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
};

TEST(KitControls, TextFieldPostsEditingNotificationsAndHonoursItsFormatter) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 100));
    auto field = TextField::textFieldWithString("");
    field->setFrame(Rect(10, 10, 200, 24));
    field->setFormatter(std::make_shared<DigitsFormatter>());
    window->contentView()->addSubview(field);
    auto counter = std::make_shared<Counter>();
    field->setTarget(counter, &Counter::clicked);
    std::vector<std::string> seen;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "", field.get(), [&](const Notification& n) { seen.push_back(n.name); });

    // Gives the field the keyboard. Events are pumped before the responder is checked and the keys
    // are sent.
    field->selectText();
    kittest::pump();
    ASSERT_EQ(window->firstResponder(), field.get());
    // The letter is dropped, and 5 is dropped because "12345" would be five long. Each refused key
    // leaves the earlier text, so typing continues after the "a".
    for (char c : std::string("12a345")) QTest::keyClick(kittest::qtWindow(*window), c);
    kittest::pump();
    EXPECT_EQ(field->stringValue(), "1234");  // the letter and the fifth digit were refused
    EXPECT_TRUE(field->isEditing());
    // Return both ends editing and sends the action, once.
    kittest::keyClick(*window, Qt::Key_Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->intValue(), 1234);
    EXPECT_EQ(counter->count, 1);
    // The number of change notifications is left open, so only the first, second and last places
    // are fixed, and the beginning is counted to be sure it is posted once for all the keys.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), ControlTextDidBeginEditingNotification);
    EXPECT_EQ(seen[1], ControlTextDidChangeNotification);
    EXPECT_EQ(seen.back(), ControlTextDidEndEditingNotification);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ControlTextDidBeginEditingNotification), 1);
    NotificationCenter::defaultCenter().removeObserver(token);

    // A label is drawn by the kit and takes no keyboard.
    auto label = TextField::labelWithString("Output");
    EXPECT_FALSE(label->acceptsFirstResponder());
    // No frame was set: a label made from a string sizes itself to its text.
    EXPECT_GT(label->frame().width(), 0);
    EXPECT_GT(label->frame().height(), 0);
}

// The line edit that shows an editable field's value.
QLineEdit* lineEditOf(const Window& window) {
    // Finds the Qt widget whose native window is the kit window's, then the first line edit
    // anywhere below it. The answer is only clear while the window holds a single editable field.
    // Null if there is no such window or no line edit in it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == kittest::qtWindow(window)) return top->findChild<QLineEdit*>();
    return nullptr;
}

// An editable field that does not have the keyboard shows a long value cut as a label would, with
// an ellipsis; with the keyboard it shows and keeps the whole value.
TEST(KitControls, EditableFieldsCutLongValuesWithAnEllipsisUntilEdited) {
    const std::string name = "a rather long name of a family film from the summer holiday.mp4";
    const QString ellipsis(QChar(0x2026));
    struct Case {
        LineBreakMode mode;
        std::string value;
        // For Clip both are true, since the line edit holds the whole text and only its drawing is
        // cut off.
        bool startKept, endKept;  // the value's first and last letters show
    };
    const Case cases[] = {
        {LineBreakMode::TruncateTail, name, true, false},
        {LineBreakMode::TruncateHead, name, false, true},
        {LineBreakMode::TruncateMiddle, name, true, true},
        {LineBreakMode::TruncateTail, "short.mp4", true, true},
        {LineBreakMode::Clip, name, true, true},
    };
    auto window = kittest::showWindow(Rect(40, 40, 300, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " mode " + std::to_string(static_cast<int>(c.mode)));
        auto field = std::make_shared<TextField>(Rect(10, 40, 150, 20));
        field->setEditable(true);
        field->setLineBreakMode(c.mode);
        window->contentView()->addSubview(field);
        field->setStringValue(c.value);
        kittest::pump();
        QLineEdit* edit = lineEditOf(*window);
        ASSERT_NE(edit, nullptr);
        const QString shown = edit->text();
        // The limit of 20 only separates the two sample values, 63 and 9 characters long. It is
        // not a rule of the field, which cuts by width.
        const bool cut = c.mode != LineBreakMode::Clip && c.value.size() > 20;
        EXPECT_EQ(shown.contains(ellipsis), cut) << shown.toStdString();
        // Measured in the edit's own font, so the shortened text, ellipsis included, has to fit
        // the widget and not merely be shorter than the value.
        if (cut) EXPECT_LE(edit->fontMetrics().horizontalAdvance(shown), edit->width());
        EXPECT_EQ(shown.startsWith(QString::fromStdString(c.value.substr(0, 3))), c.startKept);
        EXPECT_EQ(shown.endsWith(QString::fromStdString(c.value.substr(c.value.size() - 3))), c.endKept);
        // Cutting changes only what is shown; the stored value must stay whole, or code that reads
        // the field would get the ellipsis.
        EXPECT_EQ(field->stringValue(), c.value);

        // Editing starts from the whole value and ends with the typed one, cut again.
        field->selectText();
        kittest::pump();
        EXPECT_EQ(edit->text().toStdString(), c.value);
        EXPECT_EQ(edit->selectedText().toStdString(), c.value);
        // The whole value is selected, so the typed text replaces it. The field's value follows
        // while typing, before editing has ended.
        QTest::keyClicks(edit, QString::fromStdString(c.value + " (2)"));
        EXPECT_EQ(field->stringValue(), c.value + " (2)");
        // Taking the keyboard away ends editing and brings the cut text back. "short.mp4 (2)"
        // still fits, so it stays without an ellipsis.
        window->makeFirstResponder(nullptr);
        kittest::pump();
        EXPECT_EQ(field->stringValue(), c.value + " (2)");
        EXPECT_EQ(edit->text().contains(ellipsis), cut);
        // The next round adds its own field to the same window, and lineEditOf would otherwise
        // find this one.
        field->removeFromSuperview();
        kittest::pump();
    }
}

TEST(KitControls, ComboBoxSendsChoicesAndTypedTextAndNothingWhileDisabled) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 100));
    auto combo = std::make_shared<ComboBox>(Rect(10, 10, 200, 26));
    combo->addItems({"1000K", "1500K", "1500K", "2000K"});
    window->contentView()->addSubview(combo);
    std::vector<std::string> log;
    // Never read by the action. It is the object the action is tied to, and it has to live as long
    // as the test expects actions.
    auto target = std::make_shared<int>(0);
    // The index is logged with the text because two items read "1500K"; the text alone could not
    // show which one was chosen.
    combo->setAction(target, [&](Control*) {
        log.push_back(std::to_string(combo->indexOfSelectedItem()) + " " + combo->stringValue());
    });
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ControlTextDidEndEditingNotification, combo.get(),
        [&](const Notification& n) { log.push_back(n.name); });
    // Picks a row from the open list with the mouse. Returns false when the click opens no popup,
    // which is how the disabled combo box is checked.
    auto chooseFromList = [&](int row) {
        // The combo box ends at x 210, so x 202 is 8 points inside its right edge.
        kittest::click(*window, {202, 23});  // the arrow at the right end
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return false;
        auto* list = popup->findChild<QAbstractItemView*>();
        const QPoint item = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseMove(list->viewport(), item);
        // A release within a double-click time of the popup opening counts as part of that click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
        kittest::pump();
        return true;
    };
    // Makes the combo box first responder before sending keys, then commits with Return.
    auto typeAndReturn = [&](const std::string& text) {
        window->makeFirstResponder(combo.get());
        kittest::keyClick(*window, Qt::Key_A, Qt::ControlModifier);  // typing replaces the whole text
        for (char c : text) QTest::keyClick(kittest::qtWindow(*window), c);
        kittest::keyClick(*window, Qt::Key_Return);
    };

    ASSERT_TRUE(chooseFromList(2));
    EXPECT_EQ(log, std::vector<std::string>{"2 1500K"});  // the second of the repeated titles
    log.clear();
    typeAndReturn("1750K");
    typeAndReturn("2000K");
    // Completion is turned on only for the last entry, so the first two show plain typed text:
    // "1750K" is not in the list and gives -1, and "2000K" matches item 3. With completion, "10"
    // becomes "1000K", item 0.
    combo->setCompletes(true);
    typeAndReturn("10");
    // Every Return logs two entries, and the order matters: the end of editing is announced before
    // the action is sent.
    EXPECT_EQ(log, (std::vector<std::string>{ControlTextDidEndEditingNotification, "-1 1750K",
                                             ControlTextDidEndEditingNotification, "3 2000K",
                                             ControlTextDidEndEditingNotification, "0 1000K"}));
    EXPECT_EQ(combo->intValue(), 1000);
    log.clear();

    combo->setEnabled(false);
    EXPECT_FALSE(chooseFromList(1));
    // The keys still go to the window, but a disabled combo box must not take them, so neither the
    // log nor the text changes.
    typeAndReturn("5");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(combo->stringValue(), "1000K");
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(KitControls, SliderMapsPointsToValuesAndSendsAsConfigured) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 100));
    auto slider = std::make_shared<Slider>(Rect(10, 10, 216, 20));  // bar from x 8 to 208 in the slider
    slider->setMaxValue(100);
    window->contentView()->addSubview(slider);
    // The bar is 200 points long for a range of 100, so a unit is 2 points: (108 - 8) / 2 = 50. A
    // point beyond the bar gives the nearest end, and setting 250 is limited to 100 in the same
    // way.
    EXPECT_DOUBLE_EQ(slider->valueForPoint({8, 10}), 0);
    EXPECT_DOUBLE_EQ(slider->valueForPoint({108, 10}), 50);
    EXPECT_DOUBLE_EQ(slider->valueForPoint({500, 10}), 100);
    slider->setDoubleValue(250);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 100);
    // Five marks over 0 to 100 lie at 0, 25, 50, 75 and 100. The value 60 is 10 from 50 and 15
    // from 75, so it goes to 50.
    slider->setNumberOfTickMarks(5);
    slider->setAllowsTickMarkValuesOnly(true);
    slider->setDoubleValue(60);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 50);

    auto counter = std::make_shared<Counter>();
    slider->setTarget(counter, &Counter::clicked);
    // Snapping has to be off for the drag, or the exact value expected below would be rounded to a
    // mark.
    slider->setAllowsTickMarkValuesOnly(false);
    kittest::press(*window, {60, 20});
    QTest::mouseMove(kittest::qtWindow(*window), kittest::qtPoint(*window, {110, 20}));
    kittest::release(*window, {110, 20});
    EXPECT_EQ(counter->count, 1);  // not continuous: only the release sends
    // In window coordinates the bar starts at 10 + 8 = 18. The pointer counts as half a point past
    // 110, which gives 92.5 / 2 = 46.25.
    EXPECT_NEAR(slider->doubleValue(), (110.5 - 18) / 2, 1e-9);
    slider->setContinuous(true);
    kittest::press(*window, {60, 20});
    QTest::mouseMove(kittest::qtWindow(*window), kittest::qtPoint(*window, {80, 20}));
    kittest::pump();
    kittest::release(*window, {80, 20});
    // One action was counted before and this gesture adds at least three. More moves may be
    // reported, so only the lower bound is fixed.
    EXPECT_GE(counter->count, 4);  // press, drag and release

    // An empty range, or a slider too small for a bar, reads its minimum instead of dividing by 0.
    Slider empty(Rect(0, 0, 10, 10));
    // Minimum and maximum are equal, and the 10 points of width are less than the 8 point margins
    // at both ends, so neither the range nor the bar can be divided by.
    empty.setMinValue(5);
    empty.setMaxValue(5);
    EXPECT_DOUBLE_EQ(empty.valueForPoint({3, 3}), 5);
    EXPECT_TRUE(std::isfinite(empty.knobRect().minX()));
}

// Adds no behaviour. Its type alone lets the test recognise which factory made a scroller.
class RecordingScroller : public Scroller {
public:
    using Scroller::Scroller;
};

TEST(KitControls, ScrollViewScrollersFollowTheClipAndMoveIt) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 200));
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 115, 100));
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    window->contentView()->addSubview(scroll);
    auto document = std::make_shared<View>(Rect(0, 0, 100, 400));
    document->setFlipped(true);
    scroll->setDocumentView(document);
    ASSERT_NE(scroll->verticalScroller(), nullptr);
    // The scroller takes 15 of the 115 points, which leaves a clip of 100 by 100. A quarter of the
    // 400 point document shows, hence the knob proportion of 0.25.
    EXPECT_EQ(scroll->contentSize(), (Size{100, 100}));
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->knobProportion(), 0.25);
    EXPECT_FALSE(scroll->verticalScroller()->isHidden());

    // The clip can move 400 - 100 = 300 points, so an offset of 150 is the value 0.5. Scrolling
    // the clip directly must move the scroller too.
    scroll->contentView()->scrollToPoint({0, 150});
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->doubleValue(), 0.5);

    // Dragging the knob (window y 37.5..62.5 at value 0.5) down by 25 of its 75 points of travel.
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {107, 50}, 0, 1, window.get(), 1));
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDragged, {107, 25}, 0, 1.1, window.get(), 1));
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, {107, 25}, 0, 1.2, window.get(), 1));
    // The knob moved 25 / 75, a third of its travel, and the document follows by a third of its
    // 300 points: 150 + 100 = 250. Window y grows upwards, so going from 50 to 25 is a drag down.
    EXPECT_NEAR(scroll->documentVisibleRect().minY(), 150 + 25 * 300 / 75.0, 1e-9);

    // The wheel: a positive delta goes toward the top.
    Event wheel;
    wheel.type = EventType::ScrollWheel;
    wheel.locationInWindow = {50, 50};
    wheel.deltaY = 30;
    window->sendEvent(wheel);
    // The document is flipped, so going toward its top lowers the offset, from 250 to 220.
    EXPECT_NEAR(scroll->documentVisibleRect().minY(), 250 - 30, 1e-9);

    // A short document hides the scroller and widens the clip.
    document->setFrameSize({100, 50});
    EXPECT_TRUE(scroll->verticalScroller()->isHidden());
    EXPECT_EQ(scroll->contentSize(), (Size{115, 100}));

    // The scroller class can be replaced for scroll views made afterwards.
    ScrollView::setDefaultVerticalScrollerFactory(
        [](const Rect& r) { return std::make_shared<RecordingScroller>(r); });
    ScrollView other(Rect(0, 0, 100, 100));
    other.setHasVerticalScroller(true);
    // The factory applies to all scroll views, so it is reset before the check; a failing check
    // must not leave it set for other tests. The scroller of this view already exists and is not
    // affected.
    ScrollView::setDefaultVerticalScrollerFactory(nullptr);
    EXPECT_NE(dynamic_cast<RecordingScroller*>(other.verticalScroller().get()), nullptr);
}

TEST(KitControls, UnflippedDocumentsStartAtTheirTop) {
    ScrollView scroll(Rect(0, 0, 100, 100));
    scroll.setHasVerticalScroller(true);
    auto document = std::make_shared<View>(Rect(0, 0, 85, 300));
    scroll.setDocumentView(document);
    // Without flipping, y 0 is the bottom of the document. Its top 100 points begin at 300 - 100 =
    // 200, and the scroller reads 0 there, as it does at the top of a flipped one.
    EXPECT_DOUBLE_EQ(scroll.documentVisibleRect().minY(), 200);
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->doubleValue(), 0);
}

TEST(KitControls, ImageViewPlacesTheImageAsScaledAndAligned) {
    const Rect box(0, 0, 100, 50);
    struct Case {
        Size image;
        ImageScaling scaling;
        ImageAlignment alignment;
        bool flipped;
        Rect expected;
    };
    // Proportional scaling uses the smaller ratio: 200 by 50 in a box of 100 by 50 is halved to
    // 100 by 25 and centred at y (50 - 25) / 2 = 12.5, while 20 by 10 may grow five times to fill
    // the box. The top is y 50 - 10 = 40 in an unflipped view and 0 in a flipped one. An image
    // without width gives an empty rectangle.
    const Case cases[] = {
        {{20, 10}, ImageScaling::ProportionallyDown, ImageAlignment::Center, false, {40, 20, 20, 10}},
        {{200, 50}, ImageScaling::ProportionallyDown, ImageAlignment::Center, false, {0, 12.5, 100, 25}},
        {{20, 10}, ImageScaling::ProportionallyUpOrDown, ImageAlignment::Center, false, {0, 0, 100, 50}},
        {{20, 10}, ImageScaling::AxesIndependently, ImageAlignment::TopLeft, false, {0, 0, 100, 50}},
        {{20, 10}, ImageScaling::None, ImageAlignment::TopLeft, false, {0, 40, 20, 10}},
        {{20, 10}, ImageScaling::None, ImageAlignment::TopLeft, true, {0, 0, 20, 10}},
        {{20, 10}, ImageScaling::None, ImageAlignment::BottomRight, false, {80, 0, 20, 10}},
        {{0, 10}, ImageScaling::None, ImageAlignment::Center, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(toString(k.expected));
        EXPECT_EQ(ImageView::imageRect(k.image, box, k.scaling, k.alignment, k.flipped), k.expected);
    }
}

TEST(KitControls, ProgressIndicatorStepsOnTheRunLoopClock) {
    VirtualClock clock;
    ProgressIndicator progress(Rect(0, 0, 32, 32));
    progress.setIndeterminate(false);
    progress.setMinValue(10);
    progress.setMaxValue(10);
    progress.setDoubleValue(10);
    EXPECT_EQ(progress.fraction(), 0);  // an empty range fills nothing
    progress.setMaxValue(30);
    progress.setDoubleValue(15);
    // (15 - 10) / (30 - 10): the fraction is measured from the minimum, not from 0.
    EXPECT_DOUBLE_EQ(progress.fraction(), 0.25);

    // Timers are compared with the count before the start, so others already pending on the clock
    // do not matter.
    const size_t before = clock.pendingTimers();
    progress.startAnimation();
    // A second start must not add another timer: it would double the speed, and one stop might not
    // remove both.
    progress.startAnimation();
    EXPECT_EQ(clock.pendingTimers(), before + 1);
    clock.advance(1.0);
    // One second of virtual time is twelve steps. Stopping takes the step back to 0 as well as
    // removing the timer.
    EXPECT_EQ(progress.animationStep(), 12);
    progress.stopAnimation();
    EXPECT_EQ(progress.animationStep(), 0);
    EXPECT_EQ(clock.pendingTimers(), before);
}

}  // namespace
