#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/DNButton.h"
#include "controls/DNCheckBox.h"
#include "controls/DNLinkButton.h"
#include "controls/DNMenuButton.h"
#include "controls/NXCustomizeButton.h"
#include "fakes/FakeMenuPresenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"

using namespace platform;
using controlstest::ActionCounter;

namespace {

// Filled to the size of the button in the image test. The tests tell two faces apart with
// isSameImage and do not compare colours.
Image face(Color color) {
    return Image::drawn({40, 24}, [&](GraphicsContext& c) { c.fillRect(Rect(0, 0, 40, 24), color); });
}

// The content area of 300 x 200 leaves room beside the button, so {200, 150} and {250, 150} are
// inside the window but off the control.
struct Hosted {
    std::shared_ptr<Window> window = controlstest::showWindow({300, 200});
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> view) {
        window->contentView()->addSubview(view);
        // Pumps before returning, so that input sent next meets a view already in place.
        kittest::pump();
        return view;
    }
};

TEST(ImageButton, ShowsTheHighlightImageWhileTheMouseIsOver) {
    struct Case {
        bool normal, highlight;
        bool insideIsHighlight, outsideIsNormal;
    };
    // The last case has a highlight but no normal image: the button starts with no valid image,
    // and after the mouse leaves it still shows the highlight.
    for (const Case c :
         {Case{true, true, true, true}, Case{true, false, false, true}, Case{false, true, true, false}}) {
        Hosted h;
        auto button = h.add(std::make_shared<DNButton>(Rect(40, 40, 40, 24)));
        const Image normal = face(Color::redColor()), highlight = face(Color::blueColor());
        if (c.normal) button->setNormalImage(normal);
        if (c.highlight) button->setHighlightImage(highlight);
        EXPECT_TRUE(c.normal ? button->image().isSameImage(normal) : !button->image().isValid());
        // Starting outside makes the next move an entry: the button covers x 40 to 80 and y 40 to
        // 64. The image is copied while the pointer is inside, because leaving changes it again.
        kittest::moveMouse(*h.window, {200, 150});
        kittest::moveMouse(*h.window, {60, 50});
        const Image inside = button->image();
        kittest::moveMouse(*h.window, {200, 150});
        EXPECT_EQ(inside.isSameImage(highlight), c.insideIsHighlight);
        EXPECT_EQ(button->image().isSameImage(normal), c.outsideIsNormal);
        if (!c.normal) {
            EXPECT_TRUE(button->image().isSameImage(highlight));  // nothing to go back to
        }
    }
}

TEST(ImageButton, AMissingHighlightNameLeavesNoHighlight) {
    DNButton button(Rect(0, 0, 40, 24));
    button.setHighlightImageName("no such picture.png");
    // The name is kept even though no picture was found for it, so the name alone does not tell
    // whether a highlight exists.
    EXPECT_EQ(button.highlightImageName(), "no such picture.png");
    EXPECT_FALSE(button.highlightImage().isValid());
    button.setHighlightImageName("NXSwitchON.png");
    EXPECT_TRUE(button.highlightImage().isValid());
}

TEST(ImageButton, TheMouseDownActionComesAtThePressEvenWithoutAClick) {
    Hosted h;
    auto button = h.add(std::make_shared<DNButton>(Rect(40, 40, 60, 30)));
    auto pressed = std::make_shared<ActionCounter>();
    auto clicked = std::make_shared<ActionCounter>();
    button->setMouseDownAction(pressed, &ActionCounter::fired);
    button->setTarget(clicked, &ActionCounter::fired);
    kittest::press(*h.window, {60, 50});
    EXPECT_EQ(pressed->count, 1);
    EXPECT_EQ(pressed->lastSender, button.get());
    // The release at {250, 150} is off the button, so the press has sent its action but no click
    // follows. The full click below then raises both counters.
    kittest::release(*h.window, {250, 150});
    EXPECT_EQ(clicked->count, 0);
    kittest::click(*h.window, {60, 50});
    EXPECT_EQ(pressed->count, 2);
    EXPECT_EQ(clicked->count, 1);
}

TEST(MenuButton, AShortClickActsAndAHeldPressPopsTheMenuInstead) {
    VirtualClock clock;
    fakes::ScopedMenuPresenter menus;
    Hosted h;
    auto button = h.add(std::make_shared<DNMenuButton>(Rect(40, 40, 60, 30)));
    auto target = std::make_shared<ActionCounter>();
    button->setTarget(target, &ActionCounter::fired);

    // Never given a menu: the placeholder of two items.
    ASSERT_NE(button->cell().popMenu(), nullptr);
    EXPECT_EQ(button->cell().popMenu()->title(), "Menu");

    kittest::press(*h.window, {60, 50});
    // Held for 0.2, short of the 0.3 delay after which the menu opens.
    clock.advance(0.2);
    kittest::release(*h.window, {60, 50});
    // Together with the press this makes 0.4, past the 0.3 delay. A menu timer that outlived the
    // release would have fired by now and filled the shown list.
    clock.advance(0.2);
    EXPECT_EQ(target->count, 1);
    EXPECT_EQ(target->lastSender, button.get());
    EXPECT_TRUE(menus->shown.empty());

    auto menu = std::make_shared<Menu>("Sources");
    auto chosen = std::make_shared<ActionCounter>();
    menu->addItemWithTitle("Disc");
    auto folder = menu->addItemWithTitle("Folder");
    // A menu item is not a Control, so the counter gets a null sender here.
    folder->setAction(chosen, [chosen](MenuItem*) { chosen->fired(nullptr); });
    button->setMenu(menu);
    button->setMenu(nullptr);  // ignored
    // The choice is queued before the press because the presenter answers as soon as the menu
    // opens. It counts from zero: 1 picks "Folder", whose action is counted in chosen.
    menus->choices.push_back(1);
    kittest::press(*h.window, {60, 50});
    clock.advance(0.3);
    ASSERT_EQ(menus->shown.size(), 1u);
    EXPECT_EQ(menus->shown[0].titles, (std::vector<std::string>{"Disc", "Folder"}));
    EXPECT_EQ(chosen->count, 1);
    // The button stays on and remembers the menu while the mouse is still down, which is how the
    // release below knows not to send the button's own action.
    EXPECT_TRUE(button->cell().isMenuDisplayed());
    EXPECT_EQ(button->state(), OnState);
    kittest::release(*h.window, {60, 50});
    EXPECT_EQ(target->count, 1);

    // The next press starts afresh.
    kittest::click(*h.window, {60, 50});
    EXPECT_FALSE(button->cell().isMenuDisplayed());
    EXPECT_EQ(target->count, 2);
}

TEST(MenuButton, ThePlaceholderMenuHasTwoNumberedItems) {
    fakes::ScopedMenuPresenter menus;
    DNMenuButton button(Rect(0, 0, 60, 30));
    std::vector<std::string> titles;
    for (const auto& item : button.cell().popMenu()->items()) titles.push_back(item->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Menu 1", "Menu 2"}));
    EXPECT_EQ(button.cell().delayTime(), 0.3);
}

TEST(LinkButton, EveryTitleShowsAsAnUnderlinedLinkSizedToFit) {
    DNLinkButton link(Rect(0, 0, 10, 10));
    // The link starts 10 wide and gets a short title, then a longer one, so the frame has to be
    // fitted again each time.
    for (const char* title : {"www.example.org", "A longer link that needs more room"}) {
        link.setTitle(title);
        const auto& runs = link.attributedTitle().runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].text, title);
        EXPECT_TRUE(runs[0].attributes.underline);
        EXPECT_EQ(runs[0].attributes.foregroundColor, DNLinkButton::linkColor());
        EXPECT_FALSE(link.isBordered());
        EXPECT_NEAR(link.frame().width(), std::ceil(link.attributedTitle().size().width), 1.0);
    }
    link.resetCursorRects();
    ASSERT_EQ(link.cursorRects().size(), 1u);
    EXPECT_EQ(link.cursorRects()[0].cursor, Cursor::pointingHandCursor());
    EXPECT_EQ(link.cursorRects()[0].rect, Rect({0, 0}, link.frame().size));

    DNCheckBox box(Rect(0, 0, 120, 20));
    EXPECT_EQ(box.buttonType(), ButtonType::Switch);
    box.resetCursorRects();
    ASSERT_EQ(box.cursorRects().size(), 1u);
    EXPECT_EQ(box.cursorRects()[0].cursor, Cursor::pointingHandCursor());
}

// Mixed counts as not on, so it reads "Cancel" just as off does.
TEST(CustomizeButton, ReadsCustomizeWhenOnAndCancelOtherwise) {
    NXCustomizeButton button(Rect(0, 0, 90, 24));
    for (const auto& [state, title] :
         {std::pair{OffState, "Cancel"}, std::pair{OnState, "Customize"}, std::pair{MixedState, "Cancel"}}) {
        button.setState(state);
        EXPECT_TRUE(button.needsDisplay());
        // Draws straight into a recording, so the text, fill and shadow can be checked without a
        // window or pixels.
        auto drawn = controlstest::record(button);
        const auto texts = drawn->records(DrawingRecord::Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, title);
        EXPECT_EQ(texts[0].color, Color::whiteColor());
        const auto fills = drawn->records(DrawingRecord::Kind::Fill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_TRUE(fills[0].color.isClose(Color::rgb(0.576, 0.576, 0.576)));
        ASSERT_TRUE(fills[0].shadow.has_value());
    }
}

}  // namespace
