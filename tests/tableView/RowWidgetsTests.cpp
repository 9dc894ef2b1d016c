/*
 * Tests the views a row is built from: the thumbnail box with its spinner and play button, the
 * gloss laid over a picture, the two-part profile icon, and the name field. Looks are checked by
 * comparing pixels with pictures composed from the same bundled artwork, by probing single
 * colours, or by reading the calls a RecordingGraphicsContext collected. For clicks, HostedWidget
 * places a widget inside a row of a shown window; a click then travels from the window through the
 * button and its widget to the host row, whose counters the test reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "KitTestSupport.h"
#include "Utilities/Image/UtilitiesImage.h"
#include "controls/BundleImage.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "tableView/DNCell.h"
#include "tableView/DNCellBackGroundImageView.h"
#include "tableView/DNCellPhotoImageView.h"
#include "tableView/DNCellProfileImageView.h"
#include "tableView/DNCellTrackImageView.h"
#include "tableView/DNCellWidgetHost.h"
#include "tableView/DNTextField.h"

using namespace platform;

namespace {

// A row that counts what its widgets ask of it.
class WidgetHostRow : public DNCell, public DNCellWidgetHost {
public:
    using DNCell::DNCell;
    // One counter for each request, so a click that reaches the wrong handler shows as well as one
    // that is lost. The left profile button raises profileChoices, the right one profileSettings.
    int plays = 0, profileChoices = 0, profileSettings = 0;
    void onPlayClicked() override { ++plays; }
    void onChangeCurProfileSetting() override { ++profileChoices; }
    void onChangeProfileType() override { ++profileSettings; }
};

Image solid(Size size, Color color) {
    return Image::drawn(size, [&](GraphicsContext& c) { c.fillRect(Rect({0, 0}, size), color); });
}

// Two invalid images do not count as equal; otherwise missing artwork on both sides would pass.
// Sizes are compared before the costlier PNG encoding.
bool samePixels(const Image& a, const Image& b) {
    return a.isValid() && b.isValid() && a.pixelsWide() == b.pixelsWide() &&
           a.pixelsHigh() == b.pixelsHigh() && a.pngData() == b.pngData();
}

// The look of a button with a frame around its icon. If the two cannot be composed, the result is
// an invalid image, which samePixels rejects.
Image framed(const Image& frame, const std::string& icon) {
    const auto composed = DNCompositeImageCentered(frame, controls::bundleImageNamed(icon));
    return composed ? Image(*composed) : Image();
}

// The row with a widget placed at `origin` of a shown window.
template <class Widget>
struct HostedWidget {
    // Members are initialised in this order, so the window is shown before the row and the widget
    // are made.
    std::shared_ptr<Window> window = kittest::showWindow({100, 100, 400, 300});
    std::shared_ptr<WidgetHostRow> row = std::make_shared<WidgetHostRow>(Rect(0, 0, 400, 300));
    std::shared_ptr<Widget> widget;
    // The row fills the window from its origin, so a position in the row is also the window
    // position a click needs. Being a subview does not make the row the host; setHostCell does
    // that.
    HostedWidget(const Rect& frame) : widget(std::make_shared<Widget>(frame)) {
        window->contentView()->addSubview(row);
        row->addSubview(widget);
        widget->setHostCell(row);
        kittest::pump();
    }
};

}  // namespace

TEST(RowWidgets, TheRowArtworkShipsUnderItsNames) {
    // The loop covers the background values 0 to 7 through a cast, so a failure names the number
    // whose picture is missing.
    for (int i = 0; i < 8; ++i) {
        const Image& background = DNCell::backgroundImage(static_cast<DNCellBackground>(i));
        EXPECT_TRUE(background.isValid()) << "background " << i;
    }
    // Frame numbers start at 1. As the profile icon test below shows, 1 is the hover look, 2 goes
    // with a press on the left button and 3 with one on the right, for both halves.
    for (int state = 1; state <= 3; ++state) {
        EXPECT_EQ(DNCellProfileImageView::leftFrame(state).size(), Size(58, 58)) << state;
        EXPECT_EQ(DNCellProfileImageView::rightFrame(state).size(), Size(35, 58)) << state;
    }
    for (const char* name : {"playIcon.png", "icon_default_on.png", "icon_default_nor.png",
                             "setting_icon_on.png", "setting_icon_nor.png"})
        EXPECT_TRUE(controls::bundleImageNamed(name).isValid()) << name;
}

TEST(RowWidgets, TheThumbnailBoxLaysOutItsPictureAndSpinner) {
    struct Case {
        bool photo;
        ImageScaling scaling;
    };
    for (const Case c :
         {Case{false, ImageScaling::ProportionallyDown}, Case{true, ImageScaling::AxesIndependently}}) {
        // Both kinds are held as the track box, because they share the layout and differ here in
        // the image scaling alone.
        std::shared_ptr<DNCellTrackImageView> box =
            c.photo ? std::make_shared<DNCellPhotoImageView>(Rect(5, 10, 100, 79))
                    : std::make_shared<DNCellTrackImageView>(Rect(5, 10, 100, 79));
        // The picture view starts one point in and is 15 narrower and 2 lower than the box: 100 x
        // 79 leaves 85 x 77.
        EXPECT_EQ(box->imageView()->frame(), Rect(1, 1, 85, 77));
        EXPECT_EQ(box->imageView()->imageScaling(), c.scaling);
        EXPECT_EQ(box->imageView()->imageFrameStyle(), ImageFrameStyle::None);
        EXPECT_TRUE(box->imageView()->isEnabled());
        // The spinner is centred in the picture view, in that view's coordinates: (85 - 30) / 2 =
        // 27.5 and (77 - 30) / 2 = 23.5.
        EXPECT_EQ(box->progressIndicator()->frame(), Rect(27.5, 23.5, 30, 30));
        EXPECT_EQ(box->progressIndicator()->superview(), box->imageView().get());
        EXPECT_TRUE(box->progressIndicator()->isAnimating());
        EXPECT_FALSE(box->drawPlayIcon());
        EXPECT_EQ(box->playIcon(), nullptr);
    }
    EXPECT_TRUE(DNCellBackGroundImageView(Rect(0, 0, 600, 115)).isEnabled());
}

TEST(RowWidgets, TheSpinnerTurnsUntilAPictureOrTheNullObjectArrives) {
    // An invalid image is ignored: it neither stops the spinner nor removes a picture already
    // shown. The null object stops the spinner, yet it also leaves an earlier picture in place.
    const Image picture = solid({40, 30}, Color::redColor());
    struct Case {
        const char* name;
        std::function<void(DNCellTrackImageView&)> feed;
        bool spinning;
        bool showsPicture;
    };
    const Case cases[] = {
        {"nothing yet", [](DNCellTrackImageView&) {}, true, false},
        {"no picture", [](DNCellTrackImageView& b) { b.setImage(Image()); }, true, false},
        {"null object", [](DNCellTrackImageView& b) { b.setNullImage(); }, false, false},
        {"picture", [&](DNCellTrackImageView& b) { b.setImage(picture); }, false, true},
        {"picture then null object",
         [&](DNCellTrackImageView& b) {
             b.setImage(picture);
             b.setNullImage();
         },
         false, true},
        {"picture then no picture",
         [&](DNCellTrackImageView& b) {
             b.setImage(picture);
             b.setImage(Image());
         },
         false, true},
    };
    for (const auto& c : cases) {
        // A new box for each case, since a picture once set would stay for the next.
        DNCellTrackImageView box(Rect(0, 0, 100, 79));
        c.feed(box);
        EXPECT_EQ(box.progressIndicator()->isAnimating(), c.spinning) << c.name;
        // The spinner is hidden exactly when it is stopped, so a still spinner never covers the
        // picture.
        EXPECT_EQ(box.progressIndicator()->isHidden(), !c.spinning) << c.name;
        EXPECT_EQ(box.imageView()->image().isValid(), c.showsPicture) << c.name;
        RecordingGraphicsContext drawing;
        box.imageView()->drawRect(drawing, box.imageView()->bounds());
        const auto fills = drawing.records(DrawingRecord::Kind::Fill);
        // Without a picture, the first fill must cover the whole view in dark grey. The check for
        // an empty list comes first because fills[0] would otherwise be read out of range.
        const bool darkGrey = !fills.empty() && fills[0].color == Color::darkGray() &&
                              fills[0].rect == box.imageView()->bounds();
        EXPECT_EQ(darkGrey, !c.showsPicture) << c.name;
        if (c.showsPicture) {
            // The view holds a picture composed at its own size, not the 40 x 30 original.
            EXPECT_EQ(box.imageView()->image().size(), Size(85, 77)) << c.name;
            EXPECT_EQ(drawing.records(DrawingRecord::Kind::Image).size(), 1u) << c.name;
        }
    }
}

TEST(RowWidgets, AWidePictureIsFittedOnBlackUnderASlantedGloss) {
    // The width limits the fit: 85 / 200 = 0.425, which makes the height of 100 about 42 and
    // leaves black bars above and below.
    const auto composed = DNEffectImageView::addEffect_displaySize_backgroundColor(
        solid({200, 100}, Color::redColor()), {85, 77}, Color::black());
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->size(), Size(85, 77));
    // The picture is 85 x 42 at y 17.5; the gloss lies above the line from (0, 15.4) to (85, 69.3).
    struct Probe {
        Point at;
        const char* what;
        bool red;
        bool glossed;
    };
    // The points keep clear of the slanted line, so that smoothed edges do not matter. At x 42 the
    // line is at about y 42, so y 38 is under it; at x 80 it is at about 66, so y 70 is above.
    const Probe probes[] = {
        {{40, 5}, "black bar below, under the line", false, false},
        {{80, 20}, "picture under the line", true, false},
        {{42, 38}, "picture centre, under the line", true, false},
        {{10, 50}, "picture above the line", true, true},
        {{2, 75}, "black bar above, at the gloss's bright corner", false, true},
        {{80, 70}, "black bar above, right", false, true},
    };
    for (const auto& p : probes) {
        const Color c = composed->colorAtPoint(p.at);
        // The gloss is translucent white. Over black it lifts all three channels alike, so red
        // must match green; over the red picture, red stays at 1 and only green and blue rise.
        EXPECT_NEAR(c.red, p.red ? 1.0 : (p.glossed ? c.green : 0.0), 0.02) << p.what;
        EXPECT_NEAR(c.green, c.blue, 0.02) << p.what;
        if (p.glossed) {
            // The lower bound proves that some gloss is there; the upper one is its full 0.2 plus
            // the tolerance of 0.02.
            EXPECT_GT(c.green, 0.05) << p.what;
            EXPECT_LT(c.green, 0.22) << p.what;
        } else {
            EXPECT_LT(c.green, 0.02) << p.what;
        }
    }
    // At the top-left corner the gloss is white at almost its full 0.2.
    EXPECT_NEAR(composed->colorAtPoint({2, 75}).green, 0.19, 0.03);
}

TEST(RowWidgets, APictureCannotBeComposedWithoutAreaOrPixels) {
    // The picture itself is good, so the first two failures come from the size alone. A height of
    // 0.5 is refused just like a width of 0.
    const Image picture = solid({20, 10}, Color::redColor());
    EXPECT_FALSE(DNEffectImageView::addEffect_displaySize_backgroundColor(picture, {0, 77}, Color::black()));
    EXPECT_FALSE(
        DNEffectImageView::addEffect_displaySize_backgroundColor(picture, {85, 0.5}, Color::black()));
    EXPECT_FALSE(DNEffectImageView::addEffect_displaySize_backgroundColor(Image(), {85, 77}, Color::black()));
    // A box laid out at zero size keeps its dark grey instead of a picture.
    DNCellTrackImageView box(Rect(0, 0, 15, 2));
    box.setImage(picture);
    EXPECT_FALSE(box.imageView()->image().isValid());
    // The spinner stops although nothing could be composed, because a valid picture did arrive.
    EXPECT_FALSE(box.progressIndicator()->isAnimating());
}

TEST(RowWidgets, ThePlayButtonIsMadeOnceAndFreshAfterRemoval) {
    DNCellTrackImageView box(Rect(0, 0, 100, 79));
    box.setPlayIconHidden(false);  // nothing to show yet
    box.setDrawPlayIcon(true);
    const auto first = box.playIcon();
    ASSERT_TRUE(first);
    // Asking again while the button exists must keep it, not stack a second one on top.
    box.setDrawPlayIcon(true);
    EXPECT_EQ(box.playIcon(), first);
    EXPECT_EQ(std::count(box.imageView()->subviews().begin(), box.imageView()->subviews().end(), first), 1);
    EXPECT_EQ(box.imageView()->subviews().size(), 2u);  // the spinner and the button
    // Centred in the 85 x 77 picture view: (85 - 32) / 2 = 26.5 and (77 - 32) / 2 = 22.5.
    EXPECT_EQ(first->frame(), Rect(26.5, 22.5, 32, 32));
    // A new button starts hidden. The earlier setPlayIconHidden(false) had no button to act on and
    // is not remembered.
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(first->isBordered());
    EXPECT_EQ(first->image().size(), Size(32, 32));

    // Switching the icon off takes the button out of the view and forgets it, rather than hiding
    // it.
    box.setDrawPlayIcon(false);
    EXPECT_FALSE(box.drawPlayIcon());
    EXPECT_EQ(box.playIcon(), nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    box.setDrawPlayIcon(true);
    EXPECT_TRUE(box.drawPlayIcon());
    // The test still holds the first button, so the new one cannot have been given the same
    // address and the comparison is reliable.
    EXPECT_NE(box.playIcon(), first);
    EXPECT_EQ(box.imageView()->subviews().size(), 2u);
}

TEST(RowWidgets, AClickOnTheShownPlayButtonReachesTheRowOnlyWhileItLives) {
    HostedWidget<DNCellTrackImageView> h(Rect(20, 20, 100, 79));
    h.widget->setDrawPlayIcon(true);
    // The widget's origin, the picture view's inset of 1, and half of 85 x 77 add up to (63.5,
    // 59.5).
    const Point centre{20 + 1 + 42.5, 20 + 1 + 38.5};
    kittest::click(*h.window, centre);
    // A button that exists but is hidden must not take the click.
    EXPECT_EQ(h.row->plays, 0);  // hidden
    h.widget->setPlayIconHidden(false);
    kittest::pump();
    kittest::click(*h.window, centre);
    EXPECT_EQ(h.row->plays, 1);

    // A host that answers nothing, and then none at all.
    auto plainRow = std::make_shared<DNCell>(Rect(0, 0, 10, 10));
    // A plain DNCell is not a DNCellWidgetHost, so the click finds nobody to ask. It also replaces
    // the former host, whose count must stay at 1.
    h.widget->setHostCell(plainRow);
    kittest::click(*h.window, centre);
    // The row is in no view, so this drops the test's hold on it; the next click must cope with a
    // host that is gone.
    plainRow.reset();
    kittest::click(*h.window, centre);
    EXPECT_EQ(h.row->plays, 1);
}

TEST(RowWidgets, TheProfileIconFollowsHoverPressesAndClicks) {
    HostedWidget<DNCellProfileImageView> h(Rect(10, 10, 82, 60));
    // These refer to buttons the widget holds, so their pictures are read anew at each check.
    const auto& left = *h.widget->leftButton();
    const auto& right = *h.widget->rightButton();
    // The halves overlap: the left one ends at x 59 and the right one starts at 46. The presses
    // below use x 21 and 71 within the widget, clear of the shared strip.
    EXPECT_EQ(left.frame(), Rect(1, 1, 58, 58));
    EXPECT_EQ(right.frame(), Rect(46, 1, 35, 58));
    EXPECT_FALSE(left.isBordered());

    const Image leftIcon = controls::bundleImageNamed("icon_default_nor.png");
    const Image rightIcon = controls::bundleImageNamed("setting_icon_nor.png");
    // At rest a button shows the bare icon itself. The hover look is composed with a frame and is
    // therefore compared pixel by pixel.
    const auto atRest = [&](const char* when) {
        EXPECT_TRUE(left.image().isSameImage(leftIcon)) << when;
        EXPECT_TRUE(right.image().isSameImage(rightIcon)) << when;
    };
    const auto hovered = [&](const char* when) {
        EXPECT_TRUE(
            samePixels(left.image(), framed(DNCellProfileImageView::leftFrame(1), "icon_default_nor.png")))
            << when;
        EXPECT_TRUE(
            samePixels(right.image(), framed(DNCellProfileImageView::rightFrame(1), "setting_icon_nor.png")))
            << when;
    };
    atRest("after creation");
    // The pressed looks are ready before any hover or press: the "on" icon in frame 2 for the left
    // button and in frame 3 for the right.
    EXPECT_TRUE(samePixels(left.alternateImage(),
                           framed(DNCellProfileImageView::leftFrame(2), "icon_default_on.png")));
    EXPECT_TRUE(samePixels(right.alternateImage(),
                           framed(DNCellProfileImageView::rightFrame(3), "setting_icon_on.png")));

    h.widget->hoverEntered();
    hovered("hover");

    // A press shows the pressed button's alternate and a pressed frame on the other one; the
    // click then asks the row and leaves both in the hover look, also when the pointer had left.
    struct Press {
        const char* which;
        Point at;
        const DNButton& pressed;
        const DNButton& other;
        Image otherShows;
        // Totals after the press, not its own share: the right press adds to what the left one
        // left behind.
        int profileChoices, profileSettings;
    };
    const Press presses[] = {
        {"left",
         {10 + 1 + 20, 10 + 30},
         left,
         right,
         framed(DNCellProfileImageView::rightFrame(2), "setting_icon_nor.png"),
         1,
         0},
        {"right",
         {10 + 46 + 25, 10 + 30},
         right,
         left,
         framed(DNCellProfileImageView::leftFrame(3), "icon_default_nor.png"),
         1,
         1},
    };
    for (const auto& p : presses) {
        // The press and the release are sent separately, so the look in between can be checked
        // before the click reaches the row.
        kittest::press(*h.window, p.at);
        EXPECT_TRUE(p.pressed.isHighlighted()) << p.which;
        EXPECT_TRUE(samePixels(p.other.image(), p.otherShows)) << p.which;
        kittest::release(*h.window, p.at);
        EXPECT_EQ(h.row->profileChoices, p.profileChoices) << p.which;
        EXPECT_EQ(h.row->profileSettings, p.profileSettings) << p.which;
        hovered(p.which);
        // Going back to rest here means the second press starts without a hover, yet it must end
        // in the hover look too.
        h.widget->hoverExited();
        atRest(p.which);
    }
}

TEST(RowWidgets, AnotherProfileIconReplacesTheLeftPicturesOnly) {
    DNCellProfileImageView view(Rect(0, 0, 82, 60));
    const auto& left = *view.leftButton();
    const auto leftFrame2 = DNCellProfileImageView::leftFrame(2);
    struct Case {
        // No value stands for a node without an icon name and must lead to the default icon.
        std::optional<std::string> name;
        const char* shown;
        const char* pressed;
    };
    // Each case follows one that shows other pictures; an icon we do not ship, or ship only half
    // of ("set_tag" has no resting picture), shows the default icon.
    for (const Case& c : {Case{"setting_icon", "setting_icon_nor.png", "setting_icon_on.png"},
                          Case{"no_such_profile", "icon_default_nor.png", "icon_default_on.png"},
                          Case{"setting_icon", "setting_icon_nor.png", "setting_icon_on.png"},
                          Case{"set_tag", "icon_default_nor.png", "icon_default_on.png"},
                          Case{"setting_icon", "setting_icon_nor.png", "setting_icon_on.png"},
                          Case{std::nullopt, "icon_default_nor.png", "icon_default_on.png"}}) {
        const char* label = c.name ? c.name->c_str() : "nil";
        // While hovered, both buttons show framed pictures. This makes it visible that the update
        // puts the bare new icon on the left and leaves the right button's framed picture alone.
        view.hoverEntered();
        const Image rightBefore = view.rightButton()->image();
        view.updateDisplayImage(c.name);
        EXPECT_TRUE(left.image().isSameImage(controls::bundleImageNamed(c.shown))) << label;
        // The pressed look must change along with the resting one, or a press would flash the
        // previous profile's icon.
        EXPECT_TRUE(samePixels(left.alternateImage(), framed(leftFrame2, c.pressed))) << label;
        EXPECT_TRUE(view.rightButton()->image().isSameImage(rightBefore)) << label;
        view.hoverExited();
    }
}

TEST(RowWidgets, TheNameFieldTurnsWhiteOnlyWhileEdited) {
    auto window = kittest::showWindow({100, 100, 300, 100});
    auto field = std::make_shared<DNTextField>(Rect(20, 18, 150, 20));
    // With border, bezel and background off, the idle field has nothing of its own to fill or
    // stroke, so a fill seen later can come from editing alone.
    field->setBordered(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setStringValue("holiday.mp4");
    window->contentView()->addSubview(field);
    kittest::pump();

    RecordingGraphicsContext idle;
    field->drawRect(idle, field->bounds());
    EXPECT_TRUE(idle.records(DrawingRecord::Kind::Fill).empty());
    EXPECT_TRUE(idle.records(DrawingRecord::Kind::Stroke).empty());

    // Being editable is not enough; selecting the text is what starts the editing.
    field->setEditable(true);
    field->selectText();
    kittest::pump();
    RecordingGraphicsContext editing;
    field->drawRect(editing, field->bounds());
    // Exactly one drawing call is expected: a white fill one point inside the 150 x 20 field,
    // which gives 148 x 18.
    ASSERT_EQ(editing.records().size(), 1u) << editing.transcript();
    EXPECT_EQ(editing.records()[0].kind, DrawingRecord::Kind::Fill);
    EXPECT_EQ(editing.records()[0].rect, Rect(1, 1, 148, 18));
    EXPECT_EQ(editing.records()[0].color, Color::whiteColor());

    // Giving the focus to the content view ends the editing. The field is still editable here, so
    // the white must depend on the editing itself and not on that setting.
    window->makeFirstResponder(window->contentView().get());
    kittest::pump();
    RecordingGraphicsContext after;
    field->drawRect(after, field->bounds());
    EXPECT_TRUE(after.records(DrawingRecord::Kind::Fill).empty()) << after.transcript();
}
