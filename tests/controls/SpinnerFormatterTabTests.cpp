/*
 * Covers a number formatter for text fields, a spinner and a tab item with a state image. The
 * formatter has two separate paths: a strict one judges text while it is typed, and a lenient one
 * turns finished text into a number. The spinner moves on by being drawn, so recording it in these
 * tests also advances its head. The tab item is checked through its own drawing and through the
 * tab view that holds it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "ControlsTestSupport.h"
#include "controls/DNProgressIndicator.h"
#include "controls/DNTabViewItem.h"
#include "controls/NXDigitalNumberFormater.h"
#include "controls/TabView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/TextField.h"

using namespace platform;

namespace {

TEST(DigitsFormatter, TypingAllowsAtMostFourDigits) {
    NXDigitalNumberFormater formatter;
    struct Case {
        const char* text;
        bool valid;
    };
    // The empty string must pass, or the last digit could not be deleted. Only ASCII digits count,
    // so the Arabic-Indic digit at the end fails although it is a digit.
    for (const Case c :
         {Case{"", true}, Case{"7", true}, Case{"1920", true}, Case{"19200", false}, Case{"12a", false},
          Case{"-1", false}, Case{"1 2", false}, Case{"12ab", false}, Case{"٣", false}}) {
        EXPECT_EQ(formatter.isPartialStringValid(c.text, nullptr), c.valid) << c.text;
    }
}

TEST(DigitsFormatter, AnyTextReadsAsItsLeadingWholeNumber) {
    NXDigitalNumberFormater formatter;
    struct Case {
        const char* text;
        int value;
    };
    // Reading is more lenient than typing: a minus sign and trailing letters are taken, and a
    // number too large for an int stops at 2147483647.
    for (const Case c : {Case{"", 0}, Case{"12ab", 12}, Case{"abc", 0}, Case{"0720", 720}, Case{"-5", -5},
                         Case{"99999999999", 2147483647}}) {
        Value value;
        EXPECT_TRUE(formatter.getObjectValue(value, std::string(c.text), nullptr)) << c.text;
        EXPECT_EQ(value.toInteger(), c.value) << c.text;
    }
    Value value = 3;
    std::string error;
    // Unlike empty text, which reads as 0, no text at all fails. The error then has two spaces
    // where the text would stand.
    EXPECT_FALSE(formatter.getObjectValue(value, std::optional<std::string>(), &error));
    EXPECT_EQ(error, "Couldn't convert  to int");
    EXPECT_EQ(formatter.stringForObjectValue(Value(1280.9)), "1280");
    EXPECT_EQ(formatter.attributedStringForObjectValue(Value(720)).string(), "720");
}

TEST(DigitsFormatter, AFieldWithItRefusesAFifthDigitAndLetters) {
    auto window = controlstest::showWindow({200, 60});
    auto field = TextField::textFieldWithString("");
    field->setFrame(Rect(10, 20, 120, 24));
    field->setFormatter(NXDigitalNumberFormater::formater());
    window->contentView()->addSubview(field);
    kittest::pump();
    field->selectText();
    kittest::pump();
    QWindow* qt = kittest::qtWindow(*window);
    // Keys go in one at a time, so the formatter judges each longer text in turn: 1234 passes and
    // 12345 is turned down, leaving the field as it was.
    for (char c : std::string("12345")) QTest::keyClick(qt, c);
    kittest::pump();
    EXPECT_EQ(field->stringValue(), "1234");
    for (char c : std::string("x-")) QTest::keyClick(qt, c);
    kittest::pump();
    EXPECT_EQ(field->stringValue(), "1234");
    for (int i = 0; i < 4; ++i) QTest::keyClick(qt, Qt::Key_Backspace);
    kittest::pump();
    EXPECT_EQ(field->stringValue(), "");
    QTest::keyClick(qt, Qt::Key_Return);
    kittest::pump();
    EXPECT_EQ(field->intValue(), 0);
    // The same kind of text given from code converts by its leading digits.
    field->setStringValue("12ab");
    EXPECT_EQ(field->intValue(), 12);
}

TEST(Spinner, DrawsTwelveSpokesWithAMovingDimGroup) {
    DNProgressIndicator spinner(Rect(0, 0, 40, 40));
    EXPECT_EQ(spinner.head(), 3);
    auto drawn = controlstest::record(spinner);
    const auto spokes = drawn->records(DrawingRecord::Kind::Stroke);
    ASSERT_EQ(spokes.size(), 12u);
    // With the head at 3, spokes 3 to 6 get 0.3 to 0.6 in steps of 0.1 and the rest 0.7.
    const double expected[12] = {0.7, 0.7, 0.7, 0.3, 0.4, 0.5, 0.6, 0.7, 0.7, 0.7, 0.7, 0.7};
    for (size_t j = 0; j < 12; ++j) {
        EXPECT_NEAR(spokes[j].color.alpha, expected[j], 1e-9) << j;
        EXPECT_EQ(spokes[j].lineWidth, 3);
    }
    // Spoke 11 points along +x: from radius 6 to radius 22 about the centre (20, 20).
    const auto& first = spokes[11].path.elements();
    EXPECT_NEAR(first[0].points[0].x, 26, 1e-9);
    EXPECT_NEAR(first[1].points[0].x, 42, 1e-9);
    EXPECT_EQ(spinner.head(), 4);

    // The head runs 0 to 10; near the end the dim group is cut short.
    std::vector<int> heads;
    for (int i = 0; i < 12; ++i) {
        // Read the head before recording, since the drawing moves it on.
        heads.push_back(spinner.head());
        controlstest::record(spinner);
    }
    EXPECT_EQ(heads, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 0, 1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(DNProgressIndicator::spokeOpacity(11, 10), 0.4);
    // The dim group does not wrap: at head 10 spoke 11 is its second member and spoke 0 stays at
    // full strength.
    EXPECT_EQ(DNProgressIndicator::spokeOpacity(0, 10), 0.7);
}

TEST(Spinner, StartingTwiceKeepsOneTimerAndStoppingResetsTheHead) {
    VirtualClock clock;
    DNProgressIndicator spinner(Rect(0, 0, 40, 40));
    spinner.startAnimation();
    spinner.startAnimation();
    EXPECT_EQ(clock.pendingTimers(), 1u);
    EXPECT_TRUE(spinner.isAnimating());
    spinner.setNeedsDisplay(false);
    // A tick of the timer, at 24 a second, just asks for a redraw. The drawing moves the head from
    // 3 to 4; had the tick moved it too, it would be 5.
    clock.advance(1.0 / 24);
    EXPECT_TRUE(spinner.needsDisplay());
    controlstest::record(spinner);
    EXPECT_EQ(spinner.head(), 4);
    spinner.stopAnimation();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_EQ(spinner.head(), 3);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(TabItem, ShowsItsStateBeforeTheLabelAndRedrawsOnlyOnAChange) {
    auto window = controlstest::showWindow({300, 120});
    auto tabs = std::make_shared<controls::TabView>(Rect(0, 0, 300, 120));
    auto crop = std::make_shared<DNTabViewItem>("tabCrop");
    crop->setLabel("Crop");
    auto trim = std::make_shared<DNTabViewItem>("tabTrimming");
    trim->setLabel("Trim");
    trim->setView(std::make_shared<View>());
    tabs->addTabViewItem(crop);
    tabs->addTabViewItem(trim);
    window->contentView()->addSubview(tabs);
    kittest::pump();

    EXPECT_TRUE(crop->imageState());
    // The 15 extra points are room for the state image in front of the text.
    EXPECT_EQ(crop->sizeOfLabel(false).width, controls::TabViewItem::labelFont().widthOfString("Crop") + 15);
    ASSERT_TRUE(DNTabViewItem::onImage().isValid());
    ASSERT_TRUE(DNTabViewItem::offImage().isValid());

    tabs->displayIfNeeded();
    crop->setImageState(true);
    EXPECT_FALSE(tabs->needsDisplay());
    crop->setImageState(false);
    EXPECT_TRUE(tabs->needsDisplay());

    RecordingGraphicsContext context(true);
    const Rect label(30, 5, crop->sizeOfLabel(false).width, 16);
    crop->drawLabel(context, false, label);
    const auto images = context.records(DrawingRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].text, "tabViewItemImageoff.png");
    const Size w = DNTabViewItem::onImage().size();
    // The image ends 8 points into the label whatever its width, and the text starts at 30 + 15 =
    // 45.
    EXPECT_EQ(images[0].rect.minX(), 30 + 8 - w.width);
    const auto texts = context.records(DrawingRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect.minX(), 45);

    // A click on a tab shows its page.
    const Rect second = tabs->rectOfTabAtIndex(1);
    // Tab rectangles measure y from the top and window points from the bottom, so y is turned over
    // in the 120-point height.
    kittest::click(*window, {second.midX(), 120 - second.midY()});
    EXPECT_EQ(tabs->indexOfSelectedItem(), 1);
    EXPECT_FALSE(trim->view()->isHidden());
    EXPECT_EQ(trim->view()->frame(), tabs->contentRect());
}

}  // namespace
