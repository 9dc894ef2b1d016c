/*
 * Drives the navigation bar through pushes, pops, clicks and direct title changes, and checks its
 * title fields, back button and messages to the target. A virtual clock moves the time, so a test
 * can start a slide, stop it halfway and then let it finish. During a slide the bar has a current
 * and an appearing title field; at the end the appearing title becomes the current one, the button
 * is enabled and the target is told. The last test draws a bar without a window into a recording
 * context.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "PanelsTestSupport.h"
#include "panels/NXNavigationBar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/RecordingGraphicsContext.h"

using namespace platform;

namespace {

// Writes down what the bar tells it, with the title shown at that moment.
struct BarTarget : NXNavigationBarTarget {
    // Both kinds of message go into one list, so a test can check their order as well as their
    // number.
    std::vector<std::string> heard;
    void animationIsEnd(NXNavigationBar* bar) override {
        // The title is read inside the call, so "end Apple TV" also proves that the new title was
        // already current when the target was told.
        heard.push_back("end " + bar->currentTitleField()->stringValue());
    }
    void back(NXNavigationBar* bar) {
        // An appearing field exists only while a slide runs. A plain "back" therefore shows that
        // the target heard of the click before the pop began.
        heard.push_back(std::string("back") + (bar->appearingTitleField() ? " while animating" : ""));
    }
};

// The title's place in a 400-point bar: the whole width but for a margin, and beside the back
// button the same distance from either end.
const Rect kWholeWidth(4, 4, 392, 22);
// The button's 56 points and a margin of 4 make 60. Taking 60 from both ends leaves 400 - 2 * 60 =
// 280, which keeps the title centred in the bar.
const Rect kBesideButton(60, 4, 280, 22);

// Members are built in the order written, so the clock and the language are in place before the
// window and the bar, and are given up after them.
struct BarInWindow {
    VirtualClock clock;
    panelstest::TestLanguage language;
    std::shared_ptr<Window> window = kittest::showWindow(Rect(60, 60, 400, 100));
    std::shared_ptr<NXNavigationBar> bar = std::make_shared<NXNavigationBar>(Rect(0, 50, 400, 30));
    std::shared_ptr<BarTarget> target = std::make_shared<BarTarget>();
    BarInWindow() {
        window->contentView()->addSubview(bar);
        bar->setTarget(target);
        // The method back is reached through this selector, not by an override. The cast turns a
        // pointer to a BarTarget method into one for the base type, which is valid only as long as
        // the target really is a BarTarget.
        bar->setSelector(static_cast<NXNavigationBar::Selector>(&BarTarget::back));
    }
    // The extra 0.05 seconds carry the clock past the end, so the final step runs whatever the
    // rounding.
    void finishAnimation() { clock.advance(NXNavigationBar::kTitleAnimationDuration + 0.05); }
    std::vector<std::string> subviewTitles() const {
        std::vector<std::string> titles;
        for (const auto& view : bar->subviews()) {
            // Views that are not text fields, such as the back button, give null here and are
            // skipped. An old title left behind after a slide would show up in this list.
            if (auto* field = dynamic_cast<TextField*>(view.get())) titles.push_back(field->stringValue());
        }
        return titles;
    }
};

TEST(NXNavigationBar, StartsWithTheCentredTopTitleAndNoBackButton) {
    BarInWindow f;
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "Profilgruppe");
    EXPECT_EQ(f.bar->currentTitleField()->frame(), kWholeWidth);
    EXPECT_EQ(f.bar->currentTitleField()->alignment(), TextAlignment::Center);
    // The button does not exist until the first push; after a pop it stays and is only hidden.
    EXPECT_EQ(f.bar->backButton(), nullptr);

    // Without animation, and leaving the button as it is.
    f.bar->setCurrentTitle("");
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "");
    EXPECT_EQ(f.bar->backButton(), nullptr);
}

TEST(NXNavigationBar, PushSlidesTheTitleInFromTheRightAndShowsTheBackButton) {
    BarInWindow f;
    // A borrowed pointer to the outgoing field. It is used only while the slide runs, since the
    // bar removes that field at the end.
    auto* old = f.bar->currentTitleField();
    f.bar->pushWithTitle("Apple TV");

    Button* button = f.bar->backButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), Rect(0, 2, 56, 22));
    EXPECT_FALSE(button->isHidden());
    // The button shows from the start of the push but takes no clicks until the title has arrived.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->alphaValue(), 1.0);
    EXPECT_EQ(button->buttonType(), ButtonType::MomentaryChange);
    EXPECT_TRUE(button->image().isValid());
    EXPECT_TRUE(button->alternateImage().isValid());
    ASSERT_NE(f.bar->appearingTitleField(), nullptr);
    // Halfway the new title is between 50 points to the right and its place beside the button,
    // the old one on its way 50 points to the left.
    f.clock.advance(NXNavigationBar::kTitleAnimationDuration / 2);
    const double incoming = f.bar->appearingTitleField()->frame().origin.x;
    // The new title travels from 110 to 60 and the old one from 4 to -46. Checking ranges instead
    // of exact places leaves the timing curve free.
    EXPECT_GT(incoming, kBesideButton.minX());
    EXPECT_LT(incoming, kBesideButton.minX() + 50);
    EXPECT_LT(old->frame().origin.x, kWholeWidth.minX());
    EXPECT_GT(old->frame().origin.x, kWholeWidth.minX() - 50);
    EXPECT_TRUE(f.target->heard.empty());

    f.finishAnimation();
    EXPECT_EQ(f.bar->appearingTitleField(), nullptr);
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "Apple TV");
    EXPECT_EQ(f.bar->currentTitleField()->frame(), kBesideButton);
    EXPECT_EQ(f.subviewTitles(), std::vector<std::string>{"Apple TV"});
    EXPECT_EQ(f.bar->subviews().size(), 2u);  // the title and the back button
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(f.target->heard, std::vector<std::string>{"end Apple TV"});
}

TEST(NXNavigationBar, PopHidesTheBackButtonAtOnceAndSlidesTheOtherWay) {
    BarInWindow f;
    f.bar->pushWithTitle("Apple TV");
    f.finishAnimation();
    auto* old = f.bar->currentTitleField();

    f.bar->pop();
    EXPECT_TRUE(f.bar->backButton()->isHidden());
    EXPECT_EQ(f.bar->backButton()->alphaValue(), 0.0);
    EXPECT_FALSE(f.bar->backButton()->isEnabled());
    f.clock.advance(NXNavigationBar::kTitleAnimationDuration / 2);
    // The directions are swapped: the new title comes from left of its place at 4, and the old one
    // leaves to the right of 60.
    EXPECT_LT(f.bar->appearingTitleField()->frame().origin.x, kWholeWidth.minX());
    EXPECT_GT(old->frame().origin.x, kBesideButton.minX());

    f.finishAnimation();
    EXPECT_EQ(f.bar->currentTitleField()->frame(), kWholeWidth);

    // More time after the end must change nothing: the list below still holds a single end for the
    // pop.
    f.finishAnimation();
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "Profilgruppe");
    // The end of a slide enables the button even when it is hidden, so being enabled does not mean
    // being visible.
    EXPECT_TRUE(f.bar->backButton()->isEnabled());
    EXPECT_EQ(f.target->heard, (std::vector<std::string>{"end Apple TV", "end Profilgruppe"}));
}

TEST(NXNavigationBar, BackButtonTellsTheTargetFirstThenPops) {
    BarInWindow f;
    f.bar->pushWithTitle("Apple TV");
    f.finishAnimation();
    // Drops the push's own end message, so that the list holds only what the click causes.
    f.target->heard.clear();

    // The middle of the button: 28 is half its width of 56, and 13 is its offset of 2 plus half
    // its height of 22, in a bar that starts at 50.
    kittest::click(*f.window, {28, 50 + 13});
    EXPECT_EQ(f.target->heard, std::vector<std::string>{"back"});
    ASSERT_NE(f.bar->appearingTitleField(), nullptr);
    EXPECT_EQ(f.bar->appearingTitleField()->stringValue(), "Profilgruppe");
    // Disabled while the title moves: a second click does nothing.
    kittest::click(*f.window, {28, 50 + 13});
    f.finishAnimation();
    // Had the second click been taken, another "back" would stand between these two.
    EXPECT_EQ(f.target->heard, (std::vector<std::string>{"back", "end Profilgruppe"}));
    EXPECT_TRUE(f.bar->backButton()->isHidden());
}

TEST(NXNavigationBar, WithoutTargetStillAnimatesAndEnablesTheButton) {
    BarInWindow f;
    // Enabling the button and finishing the slide must not depend on anyone listening.
    f.bar->setTarget({});
    f.bar->pushWithTitle("Music");
    f.finishAnimation();
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "Music");
    EXPECT_TRUE(f.bar->backButton()->isEnabled());
    f.bar->buttonClick(nullptr);  // no target to tell, the pop happens all the same
    f.finishAnimation();
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "Profilgruppe");
}

TEST(NXNavigationBar, AChangeDuringAnAnimationCompletesTheRunningOneFirst) {
    BarInWindow f;
    f.bar->pushWithTitle("Apple TV");
    // Leaves the push unfinished, so that the pop has a running slide to deal with.
    f.clock.advance(0.05);
    f.bar->popWithTitle("Video");
    // The pop brings the push to its end before starting its own slide. Apple TV is current at its
    // final place, and its end message comes before that of Video.
    EXPECT_EQ(f.bar->currentTitleField()->stringValue(), "Apple TV");
    EXPECT_EQ(f.bar->currentTitleField()->frame(), kBesideButton);
    f.finishAnimation();
    EXPECT_EQ(f.subviewTitles(), std::vector<std::string>{"Video"});
    EXPECT_FALSE(f.bar->currentTitleField()->isHidden());
    EXPECT_EQ(f.target->heard, (std::vector<std::string>{"end Apple TV", "end Video"}));
    EXPECT_TRUE(f.bar->backButton()->isEnabled());
}

TEST(NXNavigationBar, LongTitlesStepDownInSizeToShowWhole) {
    BarInWindow f;
    struct Case {
        const char* title;
        bool besideButton;
        bool shrinks;
    };
    // The last two cases share one title, so only the width decides: it fits the 392 points of the
    // whole bar but must shrink for the 280 beside the button.
    const Case cases[] = {
        {"Apple TV", true, false},
        {"Kategorie der Ausgabeprofile fuer Mobilgeraete", false, false},
        {"Kategorie der Ausgabeprofile fuer Mobilgeraete", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.besideButton ? " beside the button" : ""));
        // A push gives the narrow place and a pop the wide one. The cases run on the same bar, so
        // each begins where the one before ended.
        if (c.besideButton) {
            f.bar->pushWithTitle(c.title);
        } else {
            f.bar->popWithTitle(c.title);
        }
        f.finishAnimation();
        const TextField& title = *f.bar->currentTitleField();
        EXPECT_EQ(title.frame(), c.besideButton ? kBesideButton : kWholeWidth);
        if (c.shrinks) {
            EXPECT_LT(title.font().pointSize(), NXNavigationBar::kTitleFontSize);
            EXPECT_GE(title.font().pointSize(), NXNavigationBar::kMinimumTitleFontSize);
        } else {
            EXPECT_EQ(title.font().pointSize(), NXNavigationBar::kTitleFontSize);
        }
        EXPECT_TRUE(title.font().isBold());
        // Four points of the field stay free, so the text has 276 points beside the button and 388
        // without it.
        EXPECT_LE(title.font().widthOfString(c.title), title.frame().width() - 4);
    }
    // Set at once too; a title too long even at the smallest size is cut at its end and shows
    // whole in its tool tip.
    f.bar->setCurrentTitle("Apple TV");
    // The case before had shrunk the title. The size is chosen anew for each title, so a short one
    // returns to the full size.
    EXPECT_EQ(f.bar->currentTitleField()->font().pointSize(), NXNavigationBar::kTitleFontSize);
    f.bar->setCurrentTitle(std::string(80, 'W'));
    EXPECT_EQ(f.bar->currentTitleField()->font().pointSize(), NXNavigationBar::kMinimumTitleFontSize);
    EXPECT_EQ(f.bar->currentTitleField()->lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_EQ(f.bar->currentTitleField()->toolTip(), std::string(80, 'W'));
}

TEST(NXNavigationBar, DrawsTheFrameColourWithAWhiteSheenOnTheUpperHalf) {
    auto bar = std::make_shared<NXNavigationBar>(Rect(0, 0, 300, 30));
    // The context takes the bar's own orientation. The places checked below count upwards, with
    // the top edge at 30.
    RecordingGraphicsContext context(bar->isFlipped());
    bar->drawRect(context, bar->bounds());
    const auto fills = context.records(DrawingRecord::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, Rect(0, 0, 300, 30));
    const auto gradients = context.records(DrawingRecord::Kind::LinearGradient);
    ASSERT_EQ(gradients.size(), 1u);
    ASSERT_EQ(gradients[0].stops.size(), 2u);
    // Both stops are white and differ only in opacity, so the frame colour shows through more
    // towards the middle.
    EXPECT_EQ(gradients[0].stops[0].color, Color::rgb(1, 1, 1, 0.8));
    EXPECT_EQ(gradients[0].stops[1].color, Color::rgb(1, 1, 1, 0.4));
    // From the top edge down to the middle; only the upper half is painted.
    EXPECT_NEAR(gradients[0].start.y, 30, 1e-9);
    EXPECT_NEAR(gradients[0].end.y, 15, 1e-9);
    const auto clips = context.records(DrawingRecord::Kind::Clip);
    ASSERT_FALSE(clips.empty());
    // The last clip spans 15 to 30, the upper half of the 30-point bar, which keeps the gradient
    // off the lower half.
    EXPECT_EQ(clips.back().rect, Rect(0, 15, 300, 15));
}

}  // namespace
