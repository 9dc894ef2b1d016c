/*
 * Feeds small generated frames through the movie edit view and compares pixels, sizes and drawing
 * records with values worked out by hand. A frame first takes its upright shape from the source's
 * rotation and sample aspect and is then cropped, turned and mirrored; drawing fits the outcome
 * into the view on black. Crop and colour values are stored at once but change a picture only
 * while their switches are on, so a test has to set both the value and the switch to see an
 * effect. Pixel rows count from the bottom.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "../platform/graphics/PixelColorNear.h"
#include "ControlsTestSupport.h"
#include "VideoEditor/NXEditMovieView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Control.h"

using namespace platform;
using pixeltest::expectNear;

namespace {

// w × h, every pixel its own opaque colour: red grows to the right, green upwards.
FilterImage patternFrame(int width, int height) {
    // Both channels start above 0: in a 4 x 2 frame pixel (0, 0) has red 0.25 and green 0.5. Each
    // position has its own pair of red and green, so a picture turned or mirrored the wrong way
    // does not match.
    auto frame = std::make_shared<PixelImage>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->setPixel(x, y, {(x + 1.0f) / width, (y + 1.0f) / height, 0.5f, 1});
    return frame;
}

FilterImage uniformFrame(int width, int height, PixelColor colour) {
    auto frame = std::make_shared<PixelImage>(width, height);
    frame->fill(colour);
    return frame;
}

// Where each source pixel lands in the result, for a w × h source.
using PixelMap = std::function<std::pair<int, int>(int x, int y, int w, int h)>;

// Walks the source, so the caller has to check the result's size first; with as many pixels on
// both sides and a one-to-one map, each result pixel is covered.
void expectMapped(const PixelImage& source, const PixelImage& result, const PixelMap& map) {
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const auto [rx, ry] = map(x, y, source.width(), source.height());
            SCOPED_TRACE(testing::Message() << "source pixel " << x << ", " << y);
            expectNear(result.pixel(rx, ry), source.pixel(x, y));
        }
}

// 120 × 100 white, with black bars 12 rows high above and below.
FilterImage letterboxedFrame() {
    // Rows 0 to 11 and 88 to 99 turn black, which leaves 76 white rows. The bars are equal, so the
    // picture looks the same with either row order.
    auto frame = std::make_shared<PixelImage>(120, 100);
    frame->fill({1, 1, 1, 1});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            if (y < 12 || y >= 88) frame->setPixel(x, y, {0, 0, 0, 1});
    return frame;
}

std::shared_ptr<NXEditMovieView> makeView() {
    return std::make_shared<NXEditMovieView>(Rect(0, 0, 100, 100));
}

// The caller has to keep the returned control while the view uses its raw pointer; where get() is
// called on a temporary, the control lives to the end of the full expression.
std::shared_ptr<Control> controlWithTag(int tag) {
    auto control = std::make_shared<Control>(Rect(0, 0, 10, 10));
    control->setTag(tag);
    return control;
}

}  // namespace

// The view stores 360 minus the angle it is given: 270 is stored as 90 and 0 as 360. From an
// untouched 0, one rotateLeft90 stores 270 and a second 180. In the quarter-turn case source pixel
// (3, 0) of the 4 x 2 frame lands at (1, 3), as h - 1 - y is 1 and x is 3.
TEST(EditMovieViewGeometry, TurnsAndMirrorsTheFrame) {
    struct Case {
        const char* name;
        std::function<void(NXEditMovieView&)> edit;
        int stored;  // the angle the transform turns by
        int width, height;
        PixelMap map;
    } cases[] = {
        {"untouched", [](NXEditMovieView&) {}, 0, 4, 2,
         [](int x, int y, int, int) {
             return std::pair{x, y};
         }},
        // A stored 360 still goes through the geometry filter, which leaves the picture as it is.
        {"set to 0 without mirror", [](NXEditMovieView& v) { v.setRotateDegress(0, false); }, 360, 4, 2,
         [](int x, int y, int, int) {
             return std::pair{x, y};
         }},
        {"a quarter turn counter-clockwise", [](NXEditMovieView& v) { v.setRotateDegress(270, false); }, 90,
         2, 4,
         [](int x, int y, int, int h) {
             return std::pair{h - 1 - y, x};
         }},
        {"rotate left once", [](NXEditMovieView& v) { v.rotateLeft90(); }, 270, 2, 4,
         [](int x, int y, int w, int) {
             return std::pair{y, w - 1 - x};
         }},
        {"rotate left twice", [](NXEditMovieView& v) { v.rotateLeft90(), v.rotateLeft90(); }, 180, 4, 2,
         [](int x, int y, int w, int h) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {"mirrored", [](NXEditMovieView& v) { v.flipHorizontal(); }, 0, 4, 2,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - x, y};
         }},
        {"mirrored, set to 0", [](NXEditMovieView& v) { v.setRotateDegress(0, true); }, 360, 4, 2,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - x, y};
         }},
        // Turned on its side, then mirrored left to right as it shows.
        {"a quarter turn, mirrored", [](NXEditMovieView& v) { v.setRotateDegress(270, true); }, 90, 2, 4,
         [](int x, int y, int, int) {
             return std::pair{y, x};
         }},
        {"mirror toggled off again", [](NXEditMovieView& v) { v.flipHorizontal(), v.flipHorizontal(); }, 0, 4,
         2,
         [](int x, int y, int, int) {
             return std::pair{x, y};
         }},
    };
    const FilterImage frame = patternFrame(4, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = makeView();
        c.edit(*view);
        EXPECT_EQ(view->varsAdjust().vRorateDegree, c.stored);
        EXPECT_EQ(view->rotationDegress(), 360 - c.stored);
        const FilterImage result = view->resultOfImageFilterFromImage(frame);
        // These checks stop the test before pixel() is asked for positions that a wrongly sized
        // result does not have.
        ASSERT_TRUE(result);
        ASSERT_EQ(result->width(), c.width);
        ASSERT_EQ(result->height(), c.height);
        expectMapped(*frame, *result, c.map);
    }
}

TEST(EditMovieViewGeometry, MirrorShiftsByTheCropSideThatTheTurnLeavesUpright) {
    struct Case {
        int angle;  // as the editor gives it
        AffineTransform expected;
    } cases[] = {
        // Stored 90 and 270: shift by the crop height (3), scale (1, -1).
        {270, {0, 1, 1, 0, -3, 0}},
        {90, {0, -1, -1, 0, 3, 0}},
        // Stored 0 (360), 180: shift by the crop width (8), scale (-1, 1).
        {0, {-1, 0, 0, 1, 8, 0}},
        {180, {1, 0, 0, -1, -8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const auto view = makeView();
        // The crop's sides differ, so the expected shifts tell which of them was used: with angle
        // 0 a point (x, y) goes to (8 - x, y), which mirrors the crop's width onto itself. The
        // crop effect stays off; the transform reads the stored rectangle all the same.
        view->setCropRect(Rect(1, 1, 8, 3));
        view->setRotateDegress(c.angle, true);
        const AffineTransform t = view->geometryTransform();
        for (auto [actual, expected] : {std::pair{t.m11, c.expected.m11},
                                        {t.m12, c.expected.m12},
                                        {t.m21, c.expected.m21},
                                        {t.m22, c.expected.m22},
                                        {t.tx, c.expected.tx},
                                        {t.ty, c.expected.ty}})
            EXPECT_NEAR(actual, expected, 1e-9);
    }
}

TEST(EditMovieViewGeometry, ResetForgetsTurnMirrorAndCrop) {
    const auto view = makeView();
    view->setEnableCropEffect(true);
    view->setCropRect(Rect(1, 0, 2, 2));
    view->setRotateDegress(90, true);
    view->resetGeometry();
    // The stored angle is back at 0, which reads as 360.
    EXPECT_EQ(view->rotationDegress(), 360);
    EXPECT_FALSE(view->isFlippedHorizontal());
    EXPECT_EQ(view->varsAdjust().needCrop, 0);
    const FilterImage frame = patternFrame(4, 2);
    EXPECT_EQ(*view->resultOfImageFilterFromImage(frame), *frame);
}

TEST(EditMovieViewCrop, CropsWhileTheCropEffectIsOn) {
    const FilterImage frame = patternFrame(6, 4);
    const auto view = makeView();
    view->setCropRect(Rect(2, 1, 3, 2));
    // Setting the rectangle marks a crop as wanted, 100 against the 0 after a reset, yet the
    // picture stays whole until the effect is switched on.
    EXPECT_EQ(view->varsAdjust().needCrop, 100);
    EXPECT_EQ(*view->resultOfImageFilterFromImage(frame), *frame);  // crop effect off

    view->setEnableCropEffect(true);
    FilterImage result = view->resultOfImageFilterFromImage(frame);
    ASSERT_TRUE(result);
    // The cropped picture starts at its own (0, 0), so its pixel (x, y) is the frame's (x + 2, y +
    // 1).
    ASSERT_EQ(result->extent(), Rect(0, 0, 3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expectNear(result->pixel(x, y), frame->pixel(x + 2, y + 1));

    // Cropped first, then turned: the crop keeps to the frame's pixels.
    view->setRotateDegress(270, false);
    result = view->resultOfImageFilterFromImage(frame);
    ASSERT_EQ(result->extent(), Rect(0, 0, 2, 3));
    // The 3 x 2 crop turns into 2 x 3, and its corner (0, 0), the frame's (2, 1), moves to (1, 0).
    // Turning first would crop other pixels.
    expectNear(result->pixel(1, 0), frame->pixel(2, 1));
}

// The editor gives the entry's crop as it opens, before its player has given a frame: the crop
// holds for the frames that come later, at whatever size they come.
TEST(EditMovieViewCrop, FractionsCropEveryFrameThatComesAfterThem) {
    const auto view = makeView();
    view->setEnableCropEffect(true);
    view->setCropRectPercent(Rect(0.25, 0.25, 0.5, 0.75));
    // Fractions can't become pixels without a frame, so the rectangle stays empty until one
    // arrives.
    EXPECT_EQ(view->cropRect(), Rect());

    const struct {
        int width, height;
        Rect crop;
    } frames[] = {{8, 4, Rect(2, 1, 4, 3)}, {16, 8, Rect(4, 2, 8, 6)}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.width);
        const FilterImage frame = patternFrame(f.width, f.height);
        // Each new frame gives the fractions a new size to work on: at 8 x 4 the crop is 2, 1, 4,
        // 3, from 0.25 * 8, 0.25 * 4, 0.5 * 8 and 0.75 * 4, and at 16 x 8 it doubles.
        view->setCurrentVideoFrame(frame);
        EXPECT_EQ(view->cropRect(), f.crop);
        const FilterImage result = view->resultOfImageFilterFromImage(frame);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->extent(), Rect(0, 0, f.crop.width(), f.crop.height()));
        for (int y = 0; y < int(f.crop.height()); ++y)
            for (int x = 0; x < int(f.crop.width()); ++x)
                expectNear(result->pixel(x, y), frame->pixel(x + int(f.crop.minX()), y + int(f.crop.minY())));
        // Drawn, the cropped part (4:3, where the frame is 2:1) fills the 100-point view across.
        const auto drawn = controlstest::record(*view)->records(DrawingRecord::Kind::Image);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect, Rect(0, 12.5, 100, 75));
    }
}

TEST(EditMovieViewColour, ValuesWaitForTheColourEffect) {
    const FilterImage grey = uniformFrame(2, 2, {0.5f, 0.5f, 0.5f, 1});
    const auto view = makeView();
    view->setBrightness(0.2f);
    EXPECT_FLOAT_EQ(view->brightness(), 0.2f);
    EXPECT_EQ(*view->resultOfImageFilterFromImage(grey), *grey);
    EXPECT_EQ(*view->resultOfImageColorFilterFromImage(grey), *grey);

    view->setEnableColorEffect(true);
    // Brightness is added first, 0.5 + 0.2 = 0.7, and the power then lifts it to about 0.765.
    const float expected = std::pow(0.7f, 0.75f);  // brightness, then the stored gamma of 0.75
    expectNear(view->resultOfImageFilterFromImage(grey)->pixel(1, 1), {expected, expected, expected, 1});

    view->resetColorAdjust();
    // A reset does not make the colour step an identity: gamma is 0.75 afterwards, so 0.5 becomes
    // about 0.595.
    const float neutral = std::pow(0.5f, 0.75f);
    expectNear(view->resultOfImageColorFilterFromImage(grey)->pixel(0, 0), {neutral, neutral, neutral, 1});

    view->setEnableColorEffect(false);
    EXPECT_EQ(*view->resultOfImageFilterFromImage(grey), *grey);
}

TEST(EditMovieViewColour, EditSwitchTurnsColourAndCropTogether) {
    const auto view = makeView();
    auto checkbox = std::make_shared<Control>(Rect(0, 0, 10, 10));
    checkbox->setState(OnState);
    // enableEffect reads the state of the control it is given and sets both switches from it.
    view->enableEffect(checkbox.get());
    EXPECT_TRUE(view->isEnableColorEffect());
    EXPECT_TRUE(view->isEnableCropEffect());
    EXPECT_TRUE(view->isEnableEditEffect());

    // The combined query needs both switches on, while turning off one part leaves the stored edit
    // switch as it was.
    view->setEnableCropEffect(false);
    EXPECT_FALSE(view->isEnableEditEffect());
    view->setEnableEditEffect(true);  // the stored switch is on already: nothing changes
    EXPECT_FALSE(view->isEnableCropEffect());

    checkbox->setState(OffState);
    view->enableEffect(checkbox.get());
    EXPECT_FALSE(view->isEnableColorEffect());
}

TEST(EditMovieViewColour, TransformedValuesSpanTheSliders) {
    const auto view = makeView();
    view->resetColorAdjust();
    EXPECT_EQ(view->transformedBrightness(), 0);
    // The sliders run from -100 to 100. Contrast 1 sits at -60 and contrast 4 at 100, so 160 units
    // span 3, or 0.01875 a unit, the same amount that the step buttons add for contrast.
    EXPECT_EQ(view->transformedContrast(), -60);
    EXPECT_EQ(view->transformedSaturation(), 0);
    EXPECT_EQ(view->transformedGamma(), -55);
    EXPECT_EQ(view->transformedHue(), 0);

    view->setBrightness(-0.257f);  // truncated toward zero
    view->setContrast(4);
    view->setSaturation(0.5f);
    view->setGamma(3);
    view->setHue(-3.14f);
    // -0.257 scales to -25.7 and loses its fraction; rounding would give -26.
    EXPECT_EQ(view->transformedBrightness(), -25);
    EXPECT_EQ(view->transformedContrast(), 100);
    EXPECT_EQ(view->transformedSaturation(), -50);
    EXPECT_EQ(view->transformedGamma(), 100);
    EXPECT_EQ(view->transformedHue(), -100);
    EXPECT_EQ(view->valueForKey("transformedSaturation"), Value(-50));
    EXPECT_EQ(view->valueForKey("contrast"), Value(4.0));
}

TEST(EditMovieViewColour, PresetEffects) {
    const auto view = makeView();
    view->setInternalEffectIndex(0);  // the index a new view starts with
    // Index 0 is chosen already, so its effect, saturation 0, is not applied and saturation keeps
    // its starting 1.
    EXPECT_FLOAT_EQ(view->saturation(), 1);

    view->setInternalEffectIndex(1);
    EXPECT_FLOAT_EQ(view->hue(), 1);
    EXPECT_FLOAT_EQ(view->saturation(), 0.25f);

    view->setInternalEffectIndex(0);
    EXPECT_FLOAT_EQ(view->saturation(), 0);
    EXPECT_FLOAT_EQ(view->hue(), 1);  // grey keeps the other values

    // Index 7 brings hue and saturation back to neutral, so it clears what index 1 left; choosing
    // it again skips the write and keeps a brightness set by hand.
    view->setInternalEffectIndex(7);
    EXPECT_FLOAT_EQ(view->saturation(), 1);
    EXPECT_FLOAT_EQ(view->hue(), 0);
    view->setBrightness(0.3f);
    view->setInternalEffectIndex(7);  // chosen already
    EXPECT_FLOAT_EQ(view->brightness(), 0.3f);
}

TEST(EditMovieViewColour, StepButtonsMoveOneValueByItsStep) {
    // Tags are letters in either case. A step is one two-hundredth of the slider's span, so hue,
    // which runs from -3.14 to 3.14, moves by 0.0314.
    struct Case {
        int tag;
        float (NXEditMovieView::*value)() const;
        float step;
    } cases[] = {
        {'B', &NXEditMovieView::brightness, 0.01f}, {'c', &NXEditMovieView::contrast, 0.01875f},
        {'G', &NXEditMovieView::gamma, 0.0145f},    {'h', &NXEditMovieView::hue, 0.0314f},
        {'S', &NXEditMovieView::saturation, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.tag));
        const auto view = makeView();
        const float start = (*view.*c.value)();
        const auto button = controlWithTag(c.tag);
        view->tinyAddValue(button.get());
        view->tinyAddValue(button.get());
        EXPECT_NEAR((*view.*c.value)(), start + 2 * c.step, 1e-6);
        view->tinyReduceValue(button.get());
        EXPECT_NEAR((*view.*c.value)(), start + c.step, 1e-6);
    }
    // No bounds: steps go on past the sliders' range.
    const auto view = makeView();
    view->setBrightness(1);
    view->tinyAddValue(controlWithTag('b').get());
    EXPECT_NEAR(view->brightness(), 1.01f, 1e-6);

    // 'B' + 256 has the low byte of 'B', so a tag cut down to a char would match it by mistake;
    // the whole int has to be compared. These tags leave all five values at their defaults.
    for (int tag : {int{'x'}, -1, 'B' + 256, 0}) {
        SCOPED_TRACE(tag);
        const auto untouched = makeView();
        untouched->tinyAddValue(controlWithTag(tag).get());
        EXPECT_FLOAT_EQ(untouched->brightness(), 0);
        EXPECT_FLOAT_EQ(untouched->contrast(), 1);
        EXPECT_FLOAT_EQ(untouched->saturation(), 1);
        EXPECT_FLOAT_EQ(untouched->gamma(), 0.75f);
        EXPECT_FLOAT_EQ(untouched->hue(), 0);
    }
}

TEST(EditMovieViewColour, BoundControlsFollowChangesAndResets) {
    const auto view = makeView();
    std::vector<std::string> seen;
    for (const char* key : {"brightness", "transformedBrightness", "transformedGamma"})
        view->addObserver(key, [&](const std::string& k) { seen.push_back(k); });

    view->setBrightness(0.5f);
    // A brightness change announces the value and its slider form; transformedGamma stays silent
    // because gamma did not move.
    EXPECT_EQ(seen, (std::vector<std::string>{"brightness", "transformedBrightness"}));

    seen.clear();
    view->resetColorAdjust();
    // Sorting leaves the order of the notices open. The reset announces transformedGamma although
    // gamma was 0.75 already, so bound controls are told to read again whether or not a value
    // changed.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"brightness", "transformedBrightness", "transformedGamma"}));

    // A bound slider writes back through the key.
    view->setEnableColorEffect(true);
    view->setValueForKey(Value(0.5), "gamma");
    EXPECT_FLOAT_EQ(view->gamma(), 0.5f);
    // 0.25 to the power 0.5 is 0.5, which shows that the value written through the key reaches the
    // filter.
    const FilterImage grey = uniformFrame(1, 1, {0.25f, 0.25f, 0.25f, 1});
    expectNear(view->resultOfImageFilterFromImage(grey)->pixel(0, 0), {0.5f, 0.5f, 0.5f, 1});
}

TEST(EditMovieViewDrawing, FitsTheEditedFrameOnBlack) {
    const auto view = makeView();
    auto record = controlstest::record(*view);
    ASSERT_EQ(record->records().size(), 1u);  // no frame: black only
    EXPECT_EQ(record->records()[0].kind, DrawingRecord::Kind::Fill);
    EXPECT_EQ(record->records()[0].color, Color::black());

    view->setCurrentVideoFrame(uniformFrame(8, 4, {0, 1, 0, 1}));
    auto images = controlstest::record(*view)->records(DrawingRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    // 8 x 4 scales by 12.5 to 100 x 50 and is centred, with 25 points of black below and above.
    EXPECT_EQ(images[0].rect, Rect(0, 25, 100, 50));

    view->setRotateDegress(90, false);
    images = controlstest::record(*view)->records(DrawingRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, Rect(25, 0, 50, 100));

    const Image picture = view->imageOfView();
    EXPECT_TRUE(picture.colorAtPoint({50, 50}).isClose(Color::rgb(0, 1, 0), 0.05));
    EXPECT_TRUE(picture.colorAtPoint({10, 50}).isClose(Color::black(), 0.05));

    // A stopped view records nothing at all, not even the black that a view without a frame fills.
    view->setMovieStop(true);
    EXPECT_TRUE(controlstest::record(*view)->records().empty());
}

// A crop between pixels is drawn as it is: the view shows exactly that part of the frame, in its
// proportions, with or without a turn.
TEST(EditMovieViewDrawing, DrawsACropBetweenPixelsAsItIs) {
    const auto view = makeView();
    // Red left of x = 4, green right of it.
    view->setCurrentVideoFrame(
        std::make_shared<const PixelImage>(PixelImage::generate(8, 4, [](double x, double) {
            return x < 4 ? PixelColor{1, 0, 0, 1} : PixelColor{0, 1, 0, 1};
        })));
    view->setEnableCropEffect(true);
    // The crop runs from x = 2.5 to 5.5. Its 3 x 4 shape is drawn at 25 points a pixel, 75 x 100,
    // which leaves 12.5 on each side.
    view->setCropRect(Rect(2.5, 0, 3, 4));
    auto images = controlstest::record(*view)->records(DrawingRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, Rect(12.5, 0, 75, 100));
    // Point x = 30 is (30 - 12.5) / 25 = 0.7 pixels into the crop, at frame x = 3.2, which is red;
    // x = 70 is at 4.8, which is green.
    Image picture = view->imageOfView();
    // 1.5 of the 3 pixels are red: the colours meet in the middle.
    EXPECT_TRUE(picture.colorAtPoint({30, 50}).isClose(Color::rgb(1, 0, 0), 0.05));
    EXPECT_TRUE(picture.colorAtPoint({70, 50}).isClose(Color::rgb(0, 1, 0), 0.05));
    EXPECT_TRUE(picture.colorAtPoint({5, 50}).isClose(Color::black(), 0.05));

    // Turned a half turn, the green comes first.
    view->setRotateDegress(180, false);
    picture = view->imageOfView();
    EXPECT_TRUE(picture.colorAtPoint({30, 50}).isClose(Color::rgb(0, 1, 0), 0.1));
    EXPECT_TRUE(picture.colorAtPoint({70, 50}).isClose(Color::rgb(1, 0, 0), 0.1));
}

// Frames come as decoded; the preview shows the picture as conversions make it: turned by the
// display matrix (clockwise by the recorded angle) and stretched by the sample aspect.
TEST(EditMovieViewSourceShape, ShowsTheUprightPictureWithSquarePixels) {
    // The sample aspect stretches the coded width before the turn: with 90 and 2 the 8 x 4 frame
    // becomes 16 x 4 and then 4 x 16, drawn 25 x 100. Stretched frames have no one-to-one pixels,
    // so they carry no map and only their sizes and drawn rectangles are checked.
    const struct {
        const char* name;
        int rotation;
        double sampleAspect;
        int width, height;  // of the upright picture
        Rect drawn;         // in the 100 x 100 view
        PixelMap map;       // for square pixels
    } cases[] = {
        {"coded as shown", 0, 1, 8, 4, Rect(0, 25, 100, 50),
         [](int x, int y, int, int) {
             return std::pair{x, y};
         }},
        {"matrix of 90", 90, 1, 4, 8, Rect(25, 0, 50, 100),
         [](int x, int y, int w, int) {
             return std::pair{y, w - 1 - x};
         }},
        {"matrix of 270", 270, 1, 4, 8, Rect(25, 0, 50, 100),
         [](int x, int y, int, int h) {
             return std::pair{h - 1 - y, x};
         }},
        {"matrix of 180", 180, 1, 8, 4, Rect(0, 25, 100, 50),
         [](int x, int y, int w, int h) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {"an angle no matrix has counts as none", 45, 1, 8, 4, Rect(0, 25, 100, 50), nullptr},
        {"pixels twice as wide", 0, 2, 16, 4, Rect(0, 37.5, 100, 25), nullptr},
        {"pixels half as wide", 0, 0.5, 4, 4, Rect(0, 0, 100, 100), nullptr},
        {"wide pixels on a turned frame", 90, 2, 4, 16, Rect(37.5, 0, 25, 100), nullptr},
    };
    const FilterImage frame = patternFrame(8, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = makeView();
        view->setSourceShape(c.rotation, c.sampleAspect);
        view->setCurrentVideoFrame(frame);
        EXPECT_EQ(view->uprightFrameSize(), Size(c.width, c.height));
        const FilterImage result = view->resultOfImageFilterFromImage(frame);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->width(), c.width);
        ASSERT_EQ(result->height(), c.height);
        if (c.map) expectMapped(*frame, *result, c.map);
        const auto images = controlstest::record(*view)->records(DrawingRecord::Kind::Image);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].rect, c.drawn);
    }
}

// The crop rectangle, its fractions, the user's turn and the black-border search all work on the
// upright picture.
TEST(EditMovieViewSourceShape, CropAndBordersReferToTheUprightPicture) {
    const auto view = makeView();
    view->setEnableCropEffect(true);
    // The 4 x 2 frame is 2 x 4 once upright, so the fractions 0, 0.5, 1, 0.5 give the rectangle 0,
    // 2, 2, 2, which would not even lie inside the coded height of 2.
    view->setSourceShape(90, 1);
    const FilterImage frame = patternFrame(4, 2);
    view->setCurrentVideoFrame(frame);
    const FilterImage upright = view->uprightImageFromImage(frame);

    view->setCropRectPercent(Rect(0, 0.5, 1, 0.5));  // the upper half as shown
    EXPECT_EQ(view->cropRect(), Rect(0, 2, 2, 2));
    FilterImage result = view->resultOfImageFilterFromImage(frame);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->width(), 2);
    ASSERT_EQ(result->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) expectNear(result->pixel(x, y), upright->pixel(x, y + 2));

    // Turned a quarter by the user, the upper half lies on its side again: the coded frame's
    // left half, half a turn round.
    view->setRotateDegress(90, false);
    result = view->resultOfImageFilterFromImage(frame);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->width(), 2);
    ASSERT_EQ(result->height(), 2);
    // Two quarter turns add up to a half one. Coded (1, 1) stands at (1, 2) upright, which is (1,
    // 0) in the crop, and the user's turn takes it to (0, 0).
    const struct {
        int x, y;              // in the result
        int codedX, codedY;    // in the coded 4 x 2 frame
    } turned[] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}};
    for (const auto& p : turned) {
        SCOPED_TRACE(testing::Message() << "result pixel " << p.x << ", " << p.y);
        expectNear(result->pixel(p.x, p.y), frame->pixel(p.codedX, p.codedY));
    }

    // Black bars above and below a coded frame stand left and right of the upright one.
    view->setCurrentVideoFrame(letterboxedFrame());
    // The user's turn and the crop are still set here, yet the search covers the whole upright
    // picture: 100 x 120 with 12 black columns on each side leaves 76 x 120 from x = 12.
    const Rect open = view->cropedImageBlackRegionRect();
    EXPECT_EQ(open.size, Size(76, 120));
    EXPECT_EQ(open.origin.x, 12);
    EXPECT_EQ(open.origin.y, 0);
}

TEST(EditMovieViewFrames, ArriveFromAnotherThread) {
    VirtualClock clock;
    const auto view = makeView();
    // The first display clears the redraw mark that a new view may carry; without that the last
    // expectation would prove nothing.
    view->displayIfNeeded();
    ASSERT_FALSE(view->needsDisplay());
    const FilterImage frame = uniformFrame(4, 4, {1, 0, 0, 1});
    std::thread receiver([&] {
        view->setCurrentVideoFrame(frame);
        view->displayImage();
    });
    // The join ends the other thread before the frame is read here. The redraw mark is looked at
    // only after the clock has moved by zero, so that work due at once has had its turn.
    receiver.join();
    EXPECT_EQ(view->currentVideoFrame(), frame);
    clock.advance(0);
    EXPECT_TRUE(view->needsDisplay());
}

TEST(EditMovieViewFrames, BlackBordersOfTheCurrentFrame) {
    const auto view = makeView();
    EXPECT_EQ(view->cropedImageBlackRegionRect(), Rect());

    view->setCurrentVideoFrame(letterboxedFrame());
    EXPECT_EQ(view->cropedImageBlackRegionRect(), Rect(0, 12, 120, 76));
}
