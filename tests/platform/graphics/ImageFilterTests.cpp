/*
 * Checks how filters are registered and found by name, how a filter stores its inputs, and which
 * pixels the transitions and helper filters produce. Most pixel tests take one path: a filter is
 * made by name with its defaults, the listed inputs are laid over them, and the output picture is
 * read, so a case names just what differs from the defaults. Colours are premultiplied by alpha
 * and row 0 is the bottom one. The registry is shared by the whole process and keeps what is
 * added, so the test that registers filters uses names and categories of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "platform/graphics/ImageFilter.h"

using platform::FilterImage;
using platform::FilterValue;
using platform::FilterVector;
using platform::ImageFilter;
using platform::ImageFilterRegistry;
using platform::PixelColor;
using platform::PixelImage;

namespace {

// One step of an 8-bit channel, the usual allowance for rounding.
constexpr float kByte = 1.0f / 255;

using Inputs = std::vector<std::pair<std::string, FilterValue>>;

// Kept in alphabetical order, because the registry test compares this list as a whole with the
// names the registry returns. A transition added here in its sorted place also runs through the
// tests that loop over the list.
const char* const kTransitions[] = {"CIBarsSwipeTransition", "CIDissolveTransition", "CIFlashTransition",
                                    "CIModTransition",       "CIPageCurlTransition", "CIRippleTransition",
                                    "CISwipeTransition"};

FilterImage uniform(int width, int height, PixelColor color) {
    auto image = std::make_shared<PixelImage>(width, height);
    image->fill(color);
    return image;
}

// Every pixel different, so that a shifted or flipped result shows.
FilterImage pattern(int width, int height, float blue) {
    // Red grows with x and green with y, while blue tells two pictures apart: 0.2 and 0.9 differ
    // by 0.7 at each pixel, far above the 0.1 asked for halfway through a transition.
    return std::make_shared<const PixelImage>(PixelImage::generate(width, height, [&](double x, double y) {
        return PixelColor{static_cast<float>(x / width), static_cast<float>(y / height), blue, 1};
    }));
}

std::shared_ptr<ImageFilter> makeFilter(const std::string& name) {
    auto filter = ImageFilterRegistry::filterWithName(name);
    // EXPECT and not ASSERT, since an ASSERT can stand only in a function that returns void. The
    // null is passed on, and the caller has to deal with it.
    EXPECT_TRUE(filter) << name;
    return filter;
}

FilterImage output(const std::string& name, const Inputs& inputs) {
    auto filter = makeFilter(name);
    // The failure is already recorded by makeFilter; null lets the caller stop at its own check.
    if (!filter) return nullptr;
    for (const auto& [key, value] : inputs) filter->setValue(key, value);
    return filter->outputImage();
}

void expectColorNear(const PixelColor& actual, const PixelColor& expected, float tolerance = kByte) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// The largest difference of any component of any pixel; infinite when the sizes differ.
float largestDifference(const PixelImage& a, const PixelImage& b) {
    // Infinity exceeds the limit in any upper-bound check, and returning here keeps the loop from
    // reading outside the smaller picture.
    if (a.width() != b.width() || a.height() != b.height()) return INFINITY;
    float largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const PixelColor p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(p.red - q.red), std::abs(p.green - q.green),
                                std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
        }
    return largest;
}

// Puts a number among its inputs when the defaults are set. From that number a test can tell which
// factory made the filter, and that the registry set the defaults before handing it out.
class Counting : public ImageFilter {
public:
    Counting(const std::string& name, double mark) : ImageFilter(name), mark_(mark) {}
    void setDefaults() override {
        // The base goes first, so that the mark is still there whatever the base resets.
        ImageFilter::setDefaults();
        setValue("mark", mark_);
    }
    FilterImage outputImage() const override { return nullptr; }
    // The copy constructor takes the name, the inputs and the mark along, and the result is a
    // Counting again, not a bare ImageFilter.
    std::shared_ptr<ImageFilter> copy() const override { return std::make_shared<Counting>(*this); }

private:
    // The value for the "mark" input. It is kept apart from the inputs so that setDefaults can put
    // it back after they have changed.
    double mark_;
};

TEST(ImageFilterRegistry, LooksUpBuiltInFiltersWithTheirDefaults) {
    EXPECT_EQ(ImageFilterRegistry::filterWithName("CINoSuchFilter"), nullptr);
    EXPECT_FALSE(ImageFilterRegistry::attributesOfFilter("CINoSuchFilter"));

    const auto transitions = ImageFilterRegistry::filterNamesInCategory(platform::kFilterCategoryTransition);
    EXPECT_EQ(transitions, std::vector<std::string>(std::begin(kTransitions), std::end(kTransitions)));
    for (const char* category : {platform::kFilterCategoryVideo, platform::kFilterCategoryStillImage}) {
        const auto names = ImageFilterRegistry::filterNamesInCategory(category);
        // Here the transitions must be among the names but need not be the full list, so other
        // filters may belong to these categories too.
        for (const char* name : kTransitions)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    }
    EXPECT_EQ(ImageFilterRegistry::attributesOfFilter("CIDissolveTransition")->displayName, "Dissolve");
    EXPECT_EQ(ImageFilterRegistry::attributesOfFilter("CIPageCurlTransition")->displayName, "Page Curl");

    const auto bars = makeFilter("CIBarsSwipeTransition");
    EXPECT_EQ(bars->name(), "CIBarsSwipeTransition");
    // EXPECT_DOUBLE_EQ allows 4 units in the last place, so the default has to be this rounded
    // number: the full value of pi, about 0.0000027 larger, would fail.
    EXPECT_DOUBLE_EQ(bars->numberForKey("inputAngle"), 3.14159);
    EXPECT_DOUBLE_EQ(bars->numberForKey("inputWidth"), 30);
    EXPECT_DOUBLE_EQ(bars->numberForKey("inputBarOffset"), 10);
    const auto swipe = makeFilter("CISwipeTransition");
    EXPECT_EQ(swipe->vectorForKey("inputColor"), (FilterVector{1, 1, 1, 1}));
    EXPECT_EQ(swipe->vectorForKey("inputExtent"), (FilterVector{0, 0, 300, 300}));
    EXPECT_DOUBLE_EQ(makeFilter("CIFlashTransition")->numberForKey("inputFadeThreshold"), 0.85);
    EXPECT_EQ(makeFilter("CIRippleTransition")->vectorForKey("inputCenter"), (FilterVector{150, 150}));
    EXPECT_DOUBLE_EQ(makeFilter("CIModTransition")->numberForKey("inputCompression"), 300);
    // The identity map, with the two distances to move by in the last places.
    EXPECT_EQ(makeFilter("CIAffineTransform")->vectorForKey("inputTransform"),
              (FilterVector{1, 0, 0, 1, 0, 0}));
}

TEST(ImageFilter, InputsAndCopies) {
    const auto filter = makeFilter("CIDissolveTransition");
    const FilterImage image = uniform(2, 2, {1, 0, 0, 1});
    filter->setValue("inputImage", image);
    filter->setValue("inputTime", 0.25);
    // A key the filter does not know is stored like the others.
    filter->setValue("inputExtra", FilterVector{1, 2});
    EXPECT_EQ(filter->imageForKey("inputImage"), image);
    EXPECT_EQ(filter->imageForKey("inputTime"), nullptr);          // a number, not an image
    // The second argument is the fallback, given back for a value of another type as well as for a
    // missing key.
    EXPECT_DOUBLE_EQ(filter->numberForKey("inputExtra", 7), 7);    // a vector, not a number
    EXPECT_EQ(filter->vectorForKey("inputTime"), FilterVector{});  //
    EXPECT_DOUBLE_EQ(filter->numberForKey("inputMissing", 3), 3);  //
    EXPECT_TRUE(std::holds_alternative<std::monostate>(filter->valueForKey("inputMissing")));
    // Sorted by key, not in the order they were set (image, time, extra).
    EXPECT_EQ(filter->inputKeys(), (std::vector<std::string>{"inputExtra", "inputImage", "inputTime"}));
    // Setting an empty value removes the key; it does not leave an empty entry behind.
    filter->setValue("inputExtra", FilterValue{});
    EXPECT_EQ(filter->inputKeys(), (std::vector<std::string>{"inputImage", "inputTime"}));

    const auto copy = filter->copy();
    EXPECT_EQ(copy->name(), "CIDissolveTransition");
    EXPECT_DOUBLE_EQ(copy->numberForKey("inputTime"), 0.25);
    // Changing and removing inputs on the copy must leave the first filter as it was.
    copy->setValue("inputTime", 0.75);
    copy->setValue("inputImage", FilterValue{});
    EXPECT_DOUBLE_EQ(filter->numberForKey("inputTime"), 0.25);
    EXPECT_EQ(filter->imageForKey("inputImage"), image);

    filter->setDefaults();
    // Setting the defaults also drops inputs that have none, such as the picture.
    EXPECT_EQ(filter->inputKeys(), (std::vector<std::string>{"inputTime"}));
    // The fallback is -1, so a result of 0 shows that the default is really stored.
    EXPECT_DOUBLE_EQ(filter->numberForKey("inputTime", -1), 0);
}

TEST(ImageFilterRegistry, RegistersAndReplacesFromAnyThread) {
    std::vector<std::thread> threads;
    // Four threads register and look up at the same time, so the registry has to do its own
    // locking. Each thread takes i by value, since the loop goes on changing it while they run.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i] {
            const std::string name = "TestCounting" + std::to_string(i);
            ImageFilterRegistry::registerFilterName(
                name, [i](const std::string& n) { return std::make_shared<Counting>(n, i); },
                {"Counting", {"TestCategory"}});
            ImageFilterRegistry::filterWithName("CIDissolveTransition");
        });
    // Joined before the first check, as a thread still running might not have added its name yet.
    for (auto& thread : threads) thread.join();
    // The names come back sorted, in whatever order the threads got to register them.
    EXPECT_EQ(ImageFilterRegistry::filterNamesInCategory("TestCategory"),
              (std::vector<std::string>{"TestCounting0", "TestCounting1", "TestCounting2", "TestCounting3"}));
    const auto second = makeFilter("TestCounting2");
    EXPECT_EQ(second->name(), "TestCounting2");
    EXPECT_DOUBLE_EQ(second->numberForKey("mark"), 2);  // made with its defaults set

    // Registering a name again replaces the factory and the attributes together. The filter now
    // makes the mark 42, and its name moves to the other category, which leaves 3 of the 4 in the
    // first.
    ImageFilterRegistry::registerFilterName(
        "TestCounting2", [](const std::string& n) { return std::make_shared<Counting>(n, 42); },
        {"Replaced", {"OtherCategory"}});
    EXPECT_DOUBLE_EQ(makeFilter("TestCounting2")->numberForKey("mark"), 42);
    EXPECT_EQ(ImageFilterRegistry::attributesOfFilter("TestCounting2")->displayName, "Replaced");
    EXPECT_EQ(ImageFilterRegistry::filterNamesInCategory("TestCategory").size(), 3u);

    // A factory may return null. The lookup must pass that on and not try to set defaults on it.
    ImageFilterRegistry::registerFilterName("TestNothing", [](const std::string&) { return nullptr; }, {});
    EXPECT_EQ(ImageFilterRegistry::filterWithName("TestNothing"), nullptr);
}

TEST(Transitions, StartOnTheSourceAndEndOnTheTarget) {
    // Width and height are odd and unequal, so swapped axes or a wrongly rounded middle do not go
    // unnoticed.
    const FilterImage source = pattern(37, 23, 0.2f);
    const FilterImage target = pattern(37, 23, 0.9f);
    // The defaults, made for a larger picture, and sizes that suit this one (keys a filter does not
    // have are ignored).
    const Inputs defaults;
    const Inputs fitted = {{"inputCenter", FilterVector{18.5, 11.5}},
                           {"inputExtent", FilterVector{0, 0, 37, 23}},
                           {"inputWidth", 10.0},
                           {"inputRadius", 10.0},
                           {"inputAngle", 0.7}};
    for (const char* name : kTransitions) {
        SCOPED_TRACE(name);
        for (const Inputs* settings : {&defaults, &fitted}) {
            SCOPED_TRACE(settings == &fitted ? "fitted" : "defaults");
            const auto at = [&](double time) {
                // A copy for each moment, so that the shared settings do not collect pictures and
                // times.
                Inputs inputs = *settings;
                inputs.insert(inputs.end(),
                              {{"inputImage", source}, {"inputTargetImage", target}, {"inputTime", time}});
                return output(name, inputs);
            };
            // Times outside 0 to 1 count as the nearer end: -0.5 gives the source and 3 gives the
            // target. The limit of one colour step must hold at each pixel, so no band, ring or
            // fold may be left over at either end.
            for (double time : {-0.5, 0.0, 1.0, 3.0}) {
                SCOPED_TRACE(time);
                const FilterImage out = at(time);
                ASSERT_TRUE(out);
                EXPECT_LE(largestDifference(*out, time <= 0 ? *source : *target), kByte);
            }
            // Halfway is checked with the fitted settings alone. The default extent is 300 × 300,
            // and on a picture of 37 × 23 an edge half way across that may lie outside the
            // picture.
            if (settings != &fitted) continue;
            // Halfway it is neither.
            const FilterImage middle = at(0.5);
            EXPECT_GT(largestDifference(*middle, *source), 0.1f);
            EXPECT_GT(largestDifference(*middle, *target), 0.1f);
        }
    }
}

TEST(Transitions, OutputSizeAndMissingPictures) {
    const FilterImage source = uniform(12, 8, {1, 0, 0, 1});
    const FilterImage target = uniform(6, 10, {0, 0, 1, 1});
    for (const char* name : kTransitions) {
        SCOPED_TRACE(name);
        // Time 1 shows the target by itself, so the size can be told from the content: the output
        // is 12 × 8 like the source, while the target fills just the first 6 columns. Hence blue
        // at x 2 and transparent at x 10.
        const FilterImage both =
            output(name, {{"inputImage", source}, {"inputTargetImage", target}, {"inputTime", 1.0}});
        ASSERT_TRUE(both);
        EXPECT_EQ(both->width(), 12);
        EXPECT_EQ(both->height(), 8);
        expectColorNear(both->pixel(2, 2), {0, 0, 1, 1});  // where the target is
        expectColorNear(both->pixel(10, 2), {});           // beyond it
        // A missing target is transparent black.
        const FilterImage noTarget = output(name, {{"inputImage", source}, {"inputTime", 1.0}});
        ASSERT_TRUE(noTarget);
        expectColorNear(noTarget->pixel(3, 3), {});
        const FilterImage noSource = output(name, {{"inputTargetImage", target}, {"inputTime", 1.0}});
        ASSERT_TRUE(noSource);
        // Without a source the size comes from the target.
        EXPECT_EQ(noSource->width(), 6);
        expectColorNear(noSource->pixel(3, 3), {0, 0, 1, 1});
        // With neither picture there is no size to go by, so there is no output.
        EXPECT_EQ(output(name, {{"inputTime", 0.5}}), nullptr);
    }
}

// Black source, white target, 40 × 20, with the centre (20, 10) and the extent the whole picture.
struct MidTimeCase {
    const char* name;
    // A reference, so the list it names must outlive the case. The test below keeps its lists in
    // named locals for that reason; a list written directly into a case would be gone before the
    // loop reads it.
    const Inputs& inputs;
    double time;
    int x, y;
    PixelColor low, high;  // each component of the pixel lies between the two
    const char* what;
};

TEST(Transitions, LookLikeTheirNamesHalfway) {
    const PixelColor black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const PixelColor grey{0.3f, 0.3f, 0.3f, 1}, lightGrey{0.55f, 0.55f, 0.55f, 1};
    // The fade starts at the default threshold of 0.85. At 0.925 it is (0.925 - 0.85) / 0.15 =
    // half done, so fading is the mean of the flash colour and white: (1, 0.9, 0.8).
    const PixelColor flashColor{1, 0.8f, 0.6f, 1}, fading{1, 0.9f, 0.8f, 1}, dimRed{0.7f, 0, 0, 1};
    const FilterVector extent{0, 0, 40, 20}, center{20, 10};
    const Inputs none;
    // With a width of 1 the edge is nearly sharp. Halfway it stands near x 20, or near y 10 for
    // the upward swipe, and the probes keep well away from it on both sides.
    const Inputs swipeRight = {{"inputWidth", 1.0}, {"inputExtent", extent}};
    const Inputs swipeUp = {
        {"inputWidth", 1.0}, {"inputExtent", extent}, {"inputAngle", std::numbers::pi / 2}};
    // The band is as wide as the picture and fully opaque, so its red hides both pictures near the
    // middle.
    const Inputs tinted = {{"inputWidth", 40.0},
                           {"inputExtent", extent},
                           {"inputOpacity", 1.0},
                           {"inputColor", FilterVector{1, 0, 0, 1}}};
    // The bars are 10 high here, so y 5 is in the first and y 15 in the second. The second trails
    // by the default offset of 10: at x 25 the first bar has arrived and the second has not.
    const Inputs bars = {{"inputAngle", 0.0}, {"inputWidth", 10.0}};
    const Inputs flash = {{"inputCenter", center}, {"inputExtent", extent}};
    // From the centre to a corner it is √(20² + 10²) = 22.4. Pixel 31 is about 11 from the centre,
    // half of that, so the ring passes over it at half time.
    const Inputs ripple = {
        {"inputCenter", center}, {"inputExtent", extent}, {"inputWidth", 4.0}, {"inputScale", 2.0}};
    // These cases use time 0.2, when the target shows in the centre of the middle cell but has not
    // yet reached (23, 13), 3 pixels away in both directions.
    const Inputs mod = {
        {"inputCenter", center}, {"inputRadius", 8.0}, {"inputCompression", 0.0}, {"inputAngle", 0.0}};
    // The backside is red so that it cannot be taken for either picture. Where it has rolled over
    // it appears at 0.7 of its brightness, which is dimRed.
    const Inputs curl = {
        {"inputExtent", extent}, {"inputRadius", 4.0}, {"inputBacksideImage", uniform(40, 20, {1, 0, 0, 1})}};
    // Where low and high are equal, one exact colour is asked for, give or take kByte. A range is
    // used where the value depends on the shape of a soft edge.
    const std::vector<MidTimeCase> cases = {
        {"CIDissolveTransition", none, 0.5, 7, 13, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, "even mix"},
        {"CIDissolveTransition",
         none,
         0.25,
         0,
         0,
         {0.25f, 0.25f, 0.25f, 1},
         {0.25f, 0.25f, 0.25f, 1},
         "a quarter"},
        {"CISwipeTransition", swipeRight, 0.5, 5, 10, white, white, "left"},
        {"CISwipeTransition", swipeRight, 0.5, 35, 10, black, black, "right"},
        {"CISwipeTransition", swipeUp, 0.5, 20, 2, white, white, "upwards: bottom"},
        {"CISwipeTransition", swipeUp, 0.5, 20, 17, black, black, "upwards: top"},
        {"CISwipeTransition", tinted, 0.5, 20, 10, {0.9f, 0, 0, 1}, {1, 0.1f, 0.1f, 1}, "tinted band"},
        {"CIBarsSwipeTransition", bars, 0.5, 25, 5, white, white, "first bar"},
        {"CIBarsSwipeTransition", bars, 0.5, 25, 15, black, black, "second bar lags"},
        {"CIBarsSwipeTransition", bars, 0.5, 5, 15, white, white, "second bar"},
        {"CIBarsSwipeTransition", bars, 0.5, 35, 5, black, black, "ahead of both"},
        {"CIFlashTransition", flash, 0.425, 20, 10, flashColor, flashColor, "core"},
        {"CIFlashTransition", flash, 0.425, 0, 0, {0.2f, 0.15f, 0.1f, 1}, {0.45f, 0.45f, 0.45f, 1}, "corner"},
        {"CIFlashTransition", flash, 0.925, 0, 19, fading, fading, "fading to the target"},
        {"CIRippleTransition", ripple, 0.5, 20, 10, white, white, "inside the ring"},
        {"CIRippleTransition", ripple, 0.5, 0, 0, black, black, "outside the ring"},
        {"CIRippleTransition", ripple, 0.5, 31, 10, grey, lightGrey, "in the ring"},
        {"CIModTransition", mod, 0.2, 20, 10, white, white, "centre of the middle cell"},
        {"CIModTransition", mod, 0.2, 23, 13, black, black, "corner of the middle cell"},
        {"CIModTransition", mod, 0.2, 36, 10, black, black, "a far cell starts later"},
        {"CIPageCurlTransition", curl, 0.5, 2, 10, white, white, "behind the fold"},
        {"CIPageCurlTransition", curl, 0.5, 37, 10, black, black, "page still flat"},
        {"CIPageCurlTransition", curl, 0.5, 28, 10, dimRed, dimRed, "the dimmed backside rolled over"},
    };
    // From black to white, the grey of a plain mix is the share of the target: 0.25 at a quarter
    // of the time.
    const FilterImage source = uniform(40, 20, black);
    const FilterImage target = uniform(40, 20, white);
    for (const MidTimeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.what);
        // Copied, because several cases refer to the same list.
        auto inputs = c.inputs;
        inputs.push_back({"inputImage", source});
        inputs.push_back({"inputTargetImage", target});
        inputs.push_back({"inputTime", c.time});
        const FilterImage out = output(c.name, inputs);
        ASSERT_TRUE(out);
        const PixelColor p = out->pixel(c.x, c.y);
        EXPECT_GE(p.red, c.low.red - kByte);
        EXPECT_GE(p.green, c.low.green - kByte);
        EXPECT_GE(p.blue, c.low.blue - kByte);
        EXPECT_LE(p.red, c.high.red + kByte);
        EXPECT_LE(p.green, c.high.green + kByte);
        EXPECT_LE(p.blue, c.high.blue + kByte);
        // Both pictures are opaque, so no stage of a transition may let the result become
        // transparent.
        EXPECT_NEAR(p.alpha, 1, kByte);
    }
}

TEST(Transitions, RippleIsLitByTheShadingPicture) {
    // Source and target are the same even grey. Mixing them or shifting pixels changes nothing, so
    // a difference in the ring can come from the shading alone.
    const auto ring = [](FilterImage shading) {
        Inputs inputs = {{"inputImage", uniform(40, 20, {0.4f, 0.4f, 0.4f, 1})},
                         {"inputTargetImage", uniform(40, 20, {0.4f, 0.4f, 0.4f, 1})},
                         {"inputCenter", FilterVector{20, 10}},
                         {"inputExtent", FilterVector{0, 0, 40, 20}},
                         {"inputWidth", 4.0},
                         {"inputTime", 0.5}};
        // Without a shading picture the key is left unset, which must leave the grey at 0.4.
        if (shading) inputs.push_back({"inputShadingImage", shading});
        // The pixel that lies in the ring in the halfway cases, which have the same centre, extent
        // and width.
        return output("CIRippleTransition", inputs)->pixel(31, 10).red;
    };
    EXPECT_NEAR(ring(nullptr), 0.4f, kByte);
    EXPECT_GT(ring(uniform(8, 2, {1, 1, 1, 1})), 0.5f);
    EXPECT_LT(ring(uniform(8, 2, {0, 0, 0, 1})), 0.3f);
}

TEST(HelperFilters, AffineTransform) {
    auto image = std::make_shared<PixelImage>(4, 4);
    image->setPixel(1, 1, {1, 0, 0, 1});
    const FilterImage identity = output("CIAffineTransform", {{"inputImage", FilterImage(image)}});
    ASSERT_TRUE(identity);
    // Compared exactly: the default transform must not resample.
    EXPECT_EQ(*identity, *image);

    const FilterImage moved =
        output("CIAffineTransform",
               {{"inputImage", FilterImage(image)}, {"inputTransform", FilterVector{1, 0, 0, 1, 2, 1}}});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->width(), 4);
    // (1, 1) moves by (2, 1) to (3, 2). The canvas stays 4 × 4, and the place left behind becomes
    // transparent.
    expectColorNear(moved->pixel(3, 2), {1, 0, 0, 1});
    expectColorNear(moved->pixel(1, 1), {});

    // A quarter turn about the origin, then moved back into the canvas: (x, y) -> (4 - y, x).
    const FilterImage turned =
        output("CIAffineTransform",
               {{"inputImage", FilterImage(image)}, {"inputTransform", FilterVector{0, 1, -1, 0, 4, 0}}});
    // The map applies to points, not to pixel indices. The centre (1.5, 1.5) goes to (4 - 1.5,
    // 1.5) = (2.5, 1.5), which is in pixel (2, 1) and not in (3, 1).
    expectColorNear(turned->pixel(2, 1), {1, 0, 0, 1});

    const FilterImage flat =
        output("CIAffineTransform",
               {{"inputImage", FilterImage(image)}, {"inputTransform", FilterVector{1, 0, 1, 0, 0, 0}}});
    ASSERT_TRUE(flat);
    // The determinant is 1 · 0 - 0 · 1 = 0, so there is no way back from output to input. The
    // result is a transparent picture of the same size, unlike the null given for a missing
    // picture.
    EXPECT_EQ(*flat, PixelImage(4, 4));
    EXPECT_EQ(output("CIAffineTransform", {}), nullptr);
}

TEST(HelperFilters, SourceOverCompositing) {
    // Premultiplied: white at half opacity is stored as 0.5 in each channel.
    const FilterImage halfWhite = uniform(4, 4, {0.5f, 0.5f, 0.5f, 0.5f});
    const FilterImage black = uniform(2, 3, {0, 0, 0, 1});
    const FilterImage out =
        output("CISourceOverCompositing", {{"inputImage", halfWhite}, {"inputBackgroundImage", black}});
    ASSERT_TRUE(out);
    // The background sets the size, and the larger picture on top is cut to it. Each channel
    // becomes 0.5 + 0 · (1 - 0.5) = 0.5, and alpha 0.5 + 1 · (1 - 0.5) = 1.
    EXPECT_EQ(out->width(), 2);
    EXPECT_EQ(out->height(), 3);
    expectColorNear(out->pixel(1, 2), {0.5f, 0.5f, 0.5f, 1});

    // The top picture covers just pixel (0, 0); beyond it the background shows unchanged.
    const FilterImage small = uniform(1, 1, {0, 1, 0, 1});
    const FilterImage partly =
        output("CISourceOverCompositing", {{"inputImage", small}, {"inputBackgroundImage", black}});
    expectColorNear(partly->pixel(0, 0), {0, 1, 0, 1});
    expectColorNear(partly->pixel(1, 2), {0, 0, 0, 1});

    // With one of the two missing, the other comes back as it is, at its own size.
    EXPECT_EQ(*output("CISourceOverCompositing", {{"inputImage", halfWhite}}), *halfWhite);
    EXPECT_EQ(*output("CISourceOverCompositing", {{"inputBackgroundImage", black}}), *black);
    EXPECT_EQ(output("CISourceOverCompositing", {}), nullptr);
}

TEST(HelperFilters, Crop) {
    // Red gives the column and green the row, so a cut taken from the wrong place shows.
    auto image = std::make_shared<const PixelImage>(PixelImage::generate(4, 4, [](double x, double y) {
        return PixelColor{static_cast<float>(x / 4), static_cast<float>(y / 4), 0, 1};
    }));
    const FilterImage input = image;
    // The size expected and the input pixel that becomes (0, 0) of the output. A width of 0 means
    // that no output is expected.
    struct Case {
        FilterVector rectangle;
        int width, height, left, bottom;
    };
    // Edges are widened to whole pixels and then clipped. 0.5 to 1.5 touches pixels 0 and 1, so
    // the result is 2 wide; -2 to 2 is cut to 0 to 2; a size of -2 from 3 means 1 to 3.
    const Case cases[] = {
        {{1, 2, 2, 1}, 2, 1, 1, 2},      // whole pixels
        {{0.5, 0.5, 1, 1}, 2, 2, 0, 0},  // every pixel the rectangle touches
        {{-2, -2, 4, 4}, 2, 2, 0, 0},    // clipped to the picture
        {{3, 3, -2, -2}, 2, 2, 1, 1},    // a negative size counts from the other corner
        {{0, 0, 10, 10}, 4, 4, 0, 0},    //
        {{1, 1, 0, 2}, 0, 0, 0, 0},      // empty
        {{5, 5, 2, 2}, 0, 0, 0, 0},      // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rectangle.at(0) << "," << c.rectangle.at(1) << " "
                                        << c.rectangle.at(2) << "x" << c.rectangle.at(3));
        const FilterImage out = output("CICrop", {{"inputImage", input}, {"inputRectangle", c.rectangle}});
        // An empty result is null, not a picture of size 0.
        if (c.width == 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_TRUE(out);
        // ASSERT, because the loop below reads pixels by the expected size.
        ASSERT_EQ(out->width(), c.width);
        ASSERT_EQ(out->height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(out->pixel(x, y), image->pixel(c.left + x, c.bottom + y));
    }
    // With no rectangle given the picture stays whole.
    EXPECT_EQ(*output("CICrop", {{"inputImage", input}}), *image);
    EXPECT_EQ(output("CICrop", {{"inputRectangle", FilterVector{0, 0, 2, 2}}}), nullptr);
}

}  // namespace
