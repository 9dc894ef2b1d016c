/*
 * Checks what kit views draw, in two ways. Some tests call drawRect directly with a
 * RecordingGraphicsContext and read the recorded images, texts and strokes back by kind. The
 * others put views into a Window, render it with imageOfWindow and probe single pixels, so they
 * also cover how subviews are placed and flipped. Points in the window count from its lower-left
 * corner, with y growing upwards. The last test builds a whole window of controls and also saves
 * its picture as a PNG.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "KitTestSupport.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"

using namespace platform;

namespace {

// Fills its lower-left quarter (in its own coordinates) with one colour.
class QuarterView : public View {
public:
    QuarterView(const Rect& frame, Color color, bool flipped) : View(frame), color_(color) {
        setFlipped(flipped);
    }
    // Works only from the view's own bounds, so the same code paints the bottom left of an
    // unflipped view and the top left of a flipped one. A 40 by 40 frame gives a 20 by 20 patch;
    // the rest stays unpainted, which lets a test tell a right placement from a wrong one.
    void drawRect(GraphicsContext& context, const Rect&) override {
        const Rect b = bounds();
        context.fillRect(Rect(b.minX(), b.minY(), b.width() / 2, b.height() / 2), color_);
    }

private:
    Color color_;
};

TEST(KitDrawing, ControlsDrawTheirPartsWhereTheyBelong) {
    const Image icon =
        Image::drawn({16, 16}, [](GraphicsContext& g) { g.fillRect(Rect(0, 0, 16, 16), Color::black()); });
    Button button(Rect(0, 0, 40, 30));
    button.setBordered(false);
    button.setImage(icon);
    button.setImagePosition(ImagePosition::ImageOnly);
    // One recording context serves the whole test. It keeps records from one drawRect to the next,
    // so it has to be cleared before each new drawing or the counts below would include older
    // ones.
    RecordingGraphicsContext context;
    button.drawRect(context, button.bounds());
    auto images = context.records(DrawingRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    // The icon is centred in the button: (40 - 16) / 2 = 12 across and (30 - 16) / 2 = 7 up, at
    // its own size of 16 by 16.
    EXPECT_EQ(images[0].rect, Rect(12, 7, 16, 16));
    EXPECT_EQ(images[0].fraction, 1.0);
    button.setEnabled(false);
    context.clear();
    button.drawRect(context, button.bounds());
    // A disabled button draws its image at half strength; at() makes a missing record fail the
    // test with an exception instead of reading past the end.
    EXPECT_EQ(context.records(DrawingRecord::Kind::Image).at(0).fraction, 0.5);

    // A check box puts its title to the right of the mark.
    Button check(Rect(0, 0, 120, 18));
    check.setButtonType(ButtonType::Switch);
    check.setTitle("Merge all");
    check.setState(OnState);
    context.clear();
    check.drawRect(context, check.bounds());
    auto texts = context.records(DrawingRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Merge all");
    // The title has to start at least 18 in, as far as the box is high, which leaves a square of
    // room for the mark.
    EXPECT_GE(texts[0].rect.minX(), 18);
    EXPECT_FALSE(context.records(DrawingRecord::Kind::Stroke).empty());  // the tick

    // A label truncates inside its frame rather than spilling over.
    auto label = TextField::labelWithString("A long file name that will not fit.mov");
    // Only the width is forced to 80, far less than the text needs; the height stays the one the
    // label chose for itself.
    label->setFrameSize({80, label->frame().height()});
    context.clear();
    label->drawRect(context, label->bounds());
    texts = context.records(DrawingRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_LE(texts[0].rect.maxX(), 80);
}

TEST(KitDrawing, ADisabledTextFieldShowsItsTextAndFrameFaded) {
    auto window = std::make_shared<Window>(Rect(60, 60, 160, 50));
    auto field = TextField::textFieldWithString("720");
    field->setFrame(Rect(20, 13, 120, 24));
    window->contentView()->addSubview(field);
    // The darkest point of the field's text and of its frame's upper edge, as the window shows them.
    const auto darkest = [&](const Rect& area) {
        // The window is rendered anew on each call, so the same lambda measures the field before
        // and after it is disabled.
        const Image image = window->imageOfWindow();
        // Three channels of at most 1 each add up to 3 for pure white, so a darker pixel lowers
        // this and black brings it to 0.
        double least = 3;
        for (double y = area.minY(); y < area.maxY(); ++y)
            for (double x = area.minX(); x < area.maxX(); ++x) {
                const Color c = image.colorAtPoint({x, y});
                least = std::min(least, c.red + c.green + c.blue);
            }
        return least;
    };
    // The field covers x 20..140 and y 13..37. The first area lies inside it around the text, and
    // the second is the single pixel row y 36..37 along its upper edge.
    const Rect text(24, 17, 60, 16), frameEdge(30, 36, 60, 1);
    // Both values must be taken while the field is still enabled, since they are what the faded
    // ones are compared with.
    const double enabledText = darkest(text), enabledFrame = darkest(frameEdge);
    field->setEnabled(false);
    EXPECT_LT(enabledText, 0.6) << "black text";
    // The sum runs over three channels, so 0.9 means an average rise of 0.3 in each.
    EXPECT_GT(darkest(text), enabledText + 0.9) << "the text is faded";
    EXPECT_GT(darkest(frameEdge), enabledFrame + 0.3) << "the frame is faded";
}

TEST(KitDrawing, FlippedAndUnflippedViewsLandWhereTheirFramesSay) {
    auto window = std::make_shared<Window>(Rect(0, 0, 200, 100));
    // Unflipped: red quarter at window (10..30, 10..30).
    window->contentView()->addSubview(
        std::make_shared<QuarterView>(Rect(10, 10, 40, 40), Color::redColor(), false));
    // A flipped holder on the right half; inside, a view 10 from the holder's top.
    auto holder = std::make_shared<View>(Rect(100, 0, 100, 100));
    holder->setFlipped(true);
    window->contentView()->addSubview(holder);
    holder->addSubview(std::make_shared<QuarterView>(Rect(10, 10, 40, 40), Color::blueColor(), true));
    const Image picture = window->imageOfWindow();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture.colorAtPoint({15, 15}).isClose(Color::redColor(), 0.02));
    // This point is still inside the view, which reaches up to y 50, but above its painted
    // quarter, which ends at y 30.
    EXPECT_FALSE(picture.colorAtPoint({15, 35}).isClose(Color::redColor(), 0.02));
    // The flipped view's "lower-left" quarter of its own coordinates is its top-left on screen:
    // window x 110..130, y 70..90.
    EXPECT_TRUE(picture.colorAtPoint({115, 85}).isClose(Color::blueColor(), 0.02));
    // The blue view spans window y 50..90, so y 55 is in its lower half. A flip that was ignored
    // would paint exactly there.
    EXPECT_FALSE(picture.colorAtPoint({115, 55}).isClose(Color::blueColor(), 0.02));
    // Hidden views draw nothing; alpha dims.
    holder->setHidden(true);
    // The earlier picture is a finished image, so hiding the holder shows only in a new one. The
    // blue view itself is not hidden; it vanishes with its parent.
    EXPECT_FALSE(window->imageOfWindow().colorAtPoint({115, 85}).isClose(Color::blueColor(), 0.02));
}

// A list row as the media list draws them.
class SampleRow : public View {
public:
    SampleRow(const Rect& frame, int index) : View(frame), index_(index) {}
    void drawRect(GraphicsContext& context, const Rect&) override {
        const Rect b = bounds();
        // Odd rows get a slightly grey ground, so neighbouring rows can be told apart.
        context.fillRect(b, index_ % 2 ? Color::white(0.97) : Color::whiteColor());
        context.setFillColor(Color::rgb255(70, 130, 200));
        context.fillPath(BezierPath::roundedRect(Rect(8, 6, 48, b.height() - 12), 4, 4));
        TextAttributes attributes;
        attributes.font = Font::systemFont(12);
        // The index counts from 0 and the name from 1, so row 0 reads "Clip 1.mov". The text
        // starts at 64, right of the badge that ends at 56, and stops 6 short of the row's right
        // edge.
        context.drawText(AttributedString("Clip " + std::to_string(index_ + 1) + ".mov", attributes),
                         Rect(64, 8, b.width() - 70, b.height() - 16));
    }

private:
    int index_;
};

TEST(KitDrawing, ASampleWindowOfKitViewsIsSavedAsAPicture) {
    auto window = std::make_shared<Window>(Rect(60, 60, 480, 320));
    window->setTitle("Sample");
    View& content = *window->contentView();
    auto title = TextField::labelWithString("Sample window");
    title->setFont(Font::boldSystemFont(14));
    // The size is taken after the font is set, so that it fits the bold text.
    title->sizeToFit();
    title->setFrameOrigin({16, 284});
    content.addSubview(title);

    auto scroll = std::make_shared<ScrollView>(Rect(16, 60, 300, 210));
    scroll->setHasVerticalScroller(true);
    scroll->setBorderType(BorderType::LineBorder);
    // Twelve rows of 48 make 576, more than the 210 the scroll view is high, so there is something
    // to scroll. The width of 283 leaves 17 of the 300 for the border and the scroller.
    auto document = std::make_shared<View>(Rect(0, 0, 283, 12 * 48));
    // Flipping puts row 0 at the top of the document.
    document->setFlipped(true);
    for (int i = 0; i < 12; ++i)
        document->addSubview(std::make_shared<SampleRow>(Rect(0, i * 48.0, 283, 48), i));
    // Below the scroll view's upper edge at 270 and one border line, row 0 has its middle at y 269
    // - 24 = 245, and its badge spans x 25..73. The badge probe at (37, 245) relies on the
    // document being shown from its top.
    scroll->setDocumentView(document);
    content.addSubview(scroll);

    auto push = std::make_shared<Button>(Rect(340, 240, 120, 28));
    push->setTitle("Convert");
    content.addSubview(push);
    auto check = std::make_shared<Button>(Rect(340, 205, 130, 20));
    check->setButtonType(ButtonType::Switch);
    check->setTitle("Merge all");
    check->setState(OnState);
    content.addSubview(check);
    auto popUp = std::make_shared<PopUpButton>(Rect(340, 170, 120, 24));
    popUp->addItemsWithTitles({"MP4 Video", "MKV Video"});
    content.addSubview(popUp);
    auto field = TextField::textFieldWithString("~/Videos");
    field->setFrame(Rect(340, 135, 120, 24));
    content.addSubview(field);
    auto slider = std::make_shared<Slider>(Rect(340, 100, 120, 20));
    slider->setMaxValue(100);
    slider->setDoubleValue(30);
    content.addSubview(slider);
    auto progress = std::make_shared<ProgressIndicator>(Rect(16, 20, 300, 20));
    progress->setIndeterminate(false);
    progress->setDoubleValue(65);
    content.addSubview(progress);
    auto spinner = std::make_shared<ProgressIndicator>(Rect(340, 20, 32, 32));
    spinner->setStyle(ProgressIndicatorStyle::Spinning);
    content.addSubview(spinner);
    auto picture = std::make_shared<ImageView>(Rect(390, 20, 60, 60));
    picture->setImageFrameStyle(ImageFrameStyle::Photo);
    picture->setImage(Image::drawn({40, 30}, [](GraphicsContext& g) {
        g.fillRect(Rect(0, 0, 40, 30), Color::rgb255(240, 180, 60));
        // The strip is painted last, over the lowest third of the picture, and the probe at the
        // end looks for it at x 420, the middle of the image view.
        g.fillRect(Rect(0, 0, 40, 10), Color::rgb255(60, 150, 80));
    }));
    content.addSubview(picture);

    const Image image = window->imageOfWindow();
    ASSERT_TRUE(image);
    EXPECT_EQ(image.size(), (Size{480, 320}));
    const std::string path = kittest::picturesFolder() + "/sample-window.png";
    ASSERT_TRUE(image.savePNG(path));
    // A successful save must also have left a real file; the limit in bytes is loose, because the
    // exact size depends on rendering and compression.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // Probes: the first row's blue badge, the progress bar's fill, the photo's green strip.
    EXPECT_TRUE(
        image.colorAtPoint({16 + 1 + 20, 60 + 210 - 1 - 24}).isClose(Color::rgb255(70, 130, 200), 0.02));
    // The bar starts at x 16, so this point is 14 in from its left end, well inside a fill set to
    // 65.
    EXPECT_TRUE(image.colorAtPoint({30, 30}).isClose(Color::rgb(0.2, 0.45, 0.85), 0.02));
    EXPECT_TRUE(image.colorAtPoint({420, 38}).isClose(Color::rgb255(60, 150, 80), 0.02));
}

}  // namespace
