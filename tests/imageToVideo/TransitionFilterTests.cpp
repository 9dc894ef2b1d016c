// The program's own transition filters: registration, defaults, and pictures computed by hand from
// their formulas on small plain-coloured and patterned pictures (lower-left origin).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TransitionTestSupport.h"
#include "shared/slideshowRender/NXFadeFilter.h"
#include "shared/slideshowRender/NXImplosionFilter.h"
#include "shared/slideshowRender/NXMoveFilter.h"
#include "shared/slideshowRender/NXPushFilter.h"
#include "shared/slideshowRender/NXRotationFilter.h"
#include "shared/slideshowRender/NXTileInFilter.h"
#include "shared/slideshowRender/NXTileOutFilter.h"
#include "shared/slideshowRender/NXTwirlFilter.h"

using namespace transition_testing;
using platform::FilterValue;
using platform::FilterVector;
using platform::ImageFilter;

namespace {

using Inputs = std::vector<std::pair<std::string, FilterValue>>;
using Factory = std::function<std::shared_ptr<ImageFilter>()>;

// Gives a maker rather than a filter, so that a table can hold it and each call yields a fresh
// filter. The inputs are set after setDefaults(), which would otherwise put the defaults back over
// them, and are captured by value so that the maker can outlive this call.
template <class Filter>
Factory filterOf(Inputs inputs = {}) {
    return [inputs] {
        auto filter = std::make_shared<Filter>();
        filter->setDefaults();
        for (const auto& [key, value] : inputs) filter->setValue(key, value);
        return filter;
    };
}

// Sets just these three inputs and leaves the others, so one filter can be run again with new
// pictures. A null picture stands for a missing one. The time is passed on as it is, so values
// beyond 0 to 1 and NaN reach the filter.
FilterImage run(ImageFilter& filter, const FilterImage& source, const FilterImage& target, double time) {
    filter.setValue("inputImage", source);
    filter.setValue("inputTargetImage", target);
    filter.setValue("inputTime", time);
    return filter.outputImage();
}

PixelColor targetPatternAt(int x, int y) {
    PixelColor color = patternAt(x, y);
    color.blue = 0.9f;
    return color;
}

FilterImage targetPattern(int width, int height) {
    // The casts drop the fraction, turning a position within a pixel into that pixel's index.
    return std::make_shared<const platform::PixelImage>(platform::PixelImage::generate(
        width, height,
        [](double x, double y) { return targetPatternAt(static_cast<int>(x), static_cast<int>(y)); }));
}

// False for a null pointer and for a filter of an unrelated class. Being a plain function, it can
// be stored in a table by its address.
template <class Filter>
bool isA(const ImageFilter* filter) {
    return dynamic_cast<const Filter*>(filter) != nullptr;
}

// The colours are mixed without weighting them by alpha, and the result is opaque whatever the
// inputs: at t = 0.3 a channel is 0.7 · a + 0.3 · b.
PixelColor mixed(const PixelColor& a, const PixelColor& b, float t) {
    return {a.red * (1 - t) + b.red * t, a.green * (1 - t) + b.green * t, a.blue * (1 - t) + b.blue * t, 1};
}

}  // namespace

TEST(TransitionFilters, RegisterThemselvesAsTransitionsUnderTheirNames) {
    struct Case {
        void (*registerFilter)();
        std::string name, displayName;
        bool (*isOwnClass)(const ImageFilter*);
    };
    const Case cases[] = {
        {&NXPushFilter::registerFilter, "NXPushTransform", "Push Transform", &isA<NXPushFilter>},
        {&NXMoveFilter::registerFilter, "NXMoveTransform", "Move Transform", &isA<NXMoveFilter>},
        {&NXTwirlFilter::registerFilter, "NXTwirlTransform", "Twirl Transform", &isA<NXTwirlFilter>},
        {&NXImplosionFilter::registerFilter, "NXImplosionTransform", "Implosion Transform",
         &isA<NXImplosionFilter>},
        {&NXFadeFilter::registerFilter, "NXFadeTransform", "Fade Transform", &isA<NXFadeFilter>},
        {&NXTileInFilter::registerFilter, "NXTileInTransform", "Tile In Transform", &isA<NXTileInFilter>},
        {&NXTileOutFilter::registerFilter, "NXTileOutTransform", "Tile Out Transform", &isA<NXTileOutFilter>},
        {&NXRotationFilter::registerFilter, "NXRotationTransform", "Rotation Transform",
         &isA<NXRotationFilter>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.registerFilter();
        c.registerFilter();  // a second call changes nothing
        const auto attributes = platform::ImageFilterRegistry::attributesOfFilter(c.name);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->displayName, c.displayName);
        for (const char* category : {platform::kFilterCategoryTransition, platform::kFilterCategoryVideo,
                                     platform::kFilterCategoryStillImage}) {
            const auto names = platform::ImageFilterRegistry::filterNamesInCategory(category);
            EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end()) << category;
        }
        const auto filter = platform::ImageFilterRegistry::filterWithName(c.name);
        ASSERT_TRUE(filter);
        // The registry has to hand out the filter's own class under its name, with the time
        // already at 0 although setDefaults() is not called here.
        EXPECT_TRUE(c.isOwnClass(filter.get()));
        EXPECT_EQ(filter->name(), c.name);
        EXPECT_EQ(filter->valueForKey("inputTime"), FilterValue(0.0));
    }
}

TEST(TransitionFilters, SetTheirOwnDefaults) {
    struct Case {
        Factory make;
        std::string key;
        FilterValue expected;
    };
    const Case cases[] = {
        {filterOf<NXPushFilter>(), "inputL2R", 1.0},
        {filterOf<NXMoveFilter>(), "inputL2R", 1.0},
        {filterOf<NXTileInFilter>(), "inputWidth", 20.0},
        {filterOf<NXTileInFilter>(), "inputDirect", FilterVector{1, 0}},
        {filterOf<NXTileOutFilter>(), "inputWidth", 20.0},
        {filterOf<NXTileOutFilter>(), "inputDirect", FilterVector{1, 0}},
        {filterOf<NXRotationFilter>(), "inputMode", 0.0},
        {filterOf<NXRotationFilter>(), "inputAnchor", FilterVector{0.5, 0}},
    };
    for (const Case& c : cases) {
        const auto filter = c.make();
        SCOPED_TRACE(filter->name() + " " + c.key);
        // The makers have already set the defaults, so a wrong value is put in first. For the
        // vector inputs the number 77 is also of the wrong kind, and setDefaults() has to restore
        // that too.
        filter->setValue(c.key, 77.0);
        filter->setDefaults();  // puts back what a user changed
        EXPECT_EQ(filter->valueForKey(c.key), c.expected);
        EXPECT_EQ(filter->valueForKey("inputTime"), FilterValue(0.0));
    }
}

TEST(TransitionFilters, ShowTheSourceAtTheStartAndTheTargetAtTheEnd) {
    struct Case {
        const char* what;
        Factory make;
        double time;
        bool showsTarget;
    };
    // Times outside 0 to 1 act as the nearer end, and NaN acts as the start. The implosion is
    // tried at 0.995 because it shows the plain target after 0.99, before its time is up. An
    // inputL2R of 0.0 and one of -1.0 both pick the other direction.
    const Case cases[] = {
        {"fade", filterOf<NXFadeFilter>(), 0, false},
        {"fade", filterOf<NXFadeFilter>(), 1, true},
        {"twirl", filterOf<NXTwirlFilter>(), 0, false},
        {"twirl", filterOf<NXTwirlFilter>(), 1, true},
        {"twirl past the end", filterOf<NXTwirlFilter>(), 1.5, true},
        {"push past the end", filterOf<NXPushFilter>(), 7, true},
        {"push before the start", filterOf<NXPushFilter>(), -2, false},
        {"tile out without a time", filterOf<NXTileOutFilter>(), NAN, false},
        {"move in", filterOf<NXMoveFilter>(), 0, false},
        {"move in", filterOf<NXMoveFilter>(), 1, true},
        {"move off", filterOf<NXMoveFilter>({{"inputL2R", 0.0}}), 0, false},
        {"move off", filterOf<NXMoveFilter>({{"inputL2R", 0.0}}), 1, true},
        {"push right", filterOf<NXPushFilter>(), 0, false},
        {"push left", filterOf<NXPushFilter>({{"inputL2R", -1.0}}), 1, true},
        {"implosion", filterOf<NXImplosionFilter>(), 0, false},
        {"implosion after 0.99", filterOf<NXImplosionFilter>(), 0.995, true},
        {"tile in", filterOf<NXTileInFilter>(), 0, false},
        {"tile in", filterOf<NXTileInFilter>(), 1, true},
        {"tile out", filterOf<NXTileOutFilter>({{"inputDirect", FilterVector{0, 1}}}), 0, false},
        {"tile out", filterOf<NXTileOutFilter>({{"inputDirect", FilterVector{0, 1}}}), 1, true},
        {"rotation mode 0", filterOf<NXRotationFilter>(), 1, true},
        {"rotation mode 1", filterOf<NXRotationFilter>({{"inputMode", 1.0}}), 1, true},
        {"rotation mode 2", filterOf<NXRotationFilter>({{"inputMode", 2.0}}), 0, false},
        {"rotation mode 3", filterOf<NXRotationFilter>({{"inputMode", 3.0}}), 0, false},
    };
    // Patterned pictures make a shift of even one pixel visible, which plain ones would hide.
    const FilterImage source = pattern(40, 30);
    const FilterImage target = targetPattern(40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at " << c.time);
        const auto filter = c.make();
        EXPECT_TRUE(everyPixel(run(*filter, source, target, c.time), 40, 30,
                               c.showsTarget ? targetPatternAt : patternAt));
    }
}

// Red source, blue target, 40 × 20, at half time (and a few other times where the half is no test).
TEST(TransitionFilters, MixThePicturesAsTheirFormulasSay) {
    struct Pixel {
        int x, y;
        PixelColor expected;
    };
    struct Case {
        const char* what;
        Factory make;
        double time;
        std::vector<Pixel> pixels;
    };
    const PixelColor half{0.5f, 0, 0.5f, 1};
    // For the sliding filters the pixels lie on both sides of an edge: at time 0.25 a width of 40
    // is moved by 10, so x = 9 and x = 10 differ. For the rotations n is the position looked up in
    // the turning picture, the target in modes 0 and 1 and the source in modes 2 and 3. In mode 0
    // pixel (5, 5) has dx = −14.5 and dy = 5.5, so n = (25.5, 14.5) is inside and shows blue; (30,
    // 5) has n = (25.5, −10.5), outside, and stays red.
    const Case cases[] = {
        {"fade", filterOf<NXFadeFilter>(), 0.5, {{0, 0, half}, {39, 19, half}, {20, 10, half}}},
        {"fade at a quarter", filterOf<NXFadeFilter>(), 0.25, {{7, 3, {0.75f, 0, 0.25f, 1}}}},
        // Both move right: the target has come in over the left half.
        {"push right",
         filterOf<NXPushFilter>(),
         0.5,
         {{0, 0, kBlue}, {19, 10, kBlue}, {20, 10, kRed}, {39, 19, kRed}}},
        {"push left",
         filterOf<NXPushFilter>({{"inputL2R", 0.0}}),
         0.5,
         {{0, 0, kRed}, {19, 10, kRed}, {20, 10, kBlue}, {39, 19, kBlue}}},
        {"push right at a quarter", filterOf<NXPushFilter>(), 0.25, {{9, 5, kBlue}, {10, 5, kRed}}},
        {"move in", filterOf<NXMoveFilter>(), 0.5, {{19, 0, kBlue}, {20, 0, kRed}}},
        {"move off", filterOf<NXMoveFilter>({{"inputL2R", -1.0}}), 0.25, {{9, 19, kBlue}, {10, 19, kRed}}},
        // R = H − 20 = 0: nothing turns, all is cross-faded.
        {"twirl", filterOf<NXTwirlFilter>(), 0.5, {{0, 0, half}, {20, 10, half}, {39, 19, half}}},
        // Every sampling position has left the picture: the target shows.
        {"implosion", filterOf<NXImplosionFilter>(), 0.5, {{0, 0, kBlue}, {20, 10, kBlue}, {35, 15, kBlue}}},
        // (18.5, 9.5) is 1.58 from the centre and steps 2·ln(1.58) = 0.92 outwards, still inside;
        // the corner steps 2·ln(21.7) = 6.2 outwards, out of the picture.
        {"implosion at the start", filterOf<NXImplosionFilter>(), 0.01, {{18, 9, kRed}, {0, 0, kBlue}}},
        // Rows 0 to 19 have parity −1: the target enters from the right, over x > 20.
        {"tile in", filterOf<NXTileInFilter>(), 0.5, {{19, 5, kRed}, {20, 5, kBlue}, {39, 19, kBlue}}},
        // Rows of parity −1 slide out to the right by 10.
        {"tile out", filterOf<NXTileOutFilter>(), 0.25, {{9, 5, kBlue}, {10, 5, kRed}, {39, 19, kRed}}},
        // Turned by π/2 about (20, 0): n = (20 + dy, −dx) for modes 0 and 3, (20 − dy, dx) for 1 and 2.
        {"rotation mode 0",
         filterOf<NXRotationFilter>(),
         0.5,
         {{5, 5, kBlue}, {30, 5, kRed}, {19, 19, kBlue}, {20, 19, kRed}}},
        {"rotation mode 1",
         filterOf<NXRotationFilter>({{"inputMode", 1.0}}),
         0.5,
         {{5, 5, kRed}, {30, 5, kBlue}, {39, 0, kBlue}}},
        {"rotation mode 2",
         filterOf<NXRotationFilter>({{"inputMode", 2.0}}),
         0.5,
         {{5, 5, kBlue}, {20, 5, kRed}, {30, 15, kRed}, {39, 0, kRed}}},
        {"rotation mode 3",
         filterOf<NXRotationFilter>({{"inputMode", 3.0}}),
         0.5,
         {{5, 5, kRed}, {30, 5, kBlue}}},
        // About the centre: after half a turn the upside-down target covers all of the source.
        {"rotation about the centre",
         filterOf<NXRotationFilter>({{"inputAnchor", FilterVector{0.5, 0.5}}}),
         0,
         {{0, 0, kBlue}, {39, 19, kBlue}}},
    };
    const FilterImage source = plain(40, 20, kRed);
    const FilterImage target = plain(40, 20, kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto filter = c.make();
        const FilterImage output = run(*filter, source, target, c.time);
        ASSERT_TRUE(output);
        // The output takes the source's size. This is asserted before single pixels are read, as a
        // smaller picture would not have them.
        ASSERT_EQ(output->width(), 40);
        ASSERT_EQ(output->height(), 20);
        for (const Pixel& p : c.pixels) {
            EXPECT_TRUE(sameColor(output->pixel(p.x, p.y), p.expected))
                << "at (" << p.x << ", " << p.y << ")";
        }
    }
}

// Patterned pictures show that each picture is shifted by exactly the distance of the formula.
TEST(TransitionFilters, SlideThePicturesByTheirShare) {
    struct Case {
        const char* what;
        Factory make;
        std::function<PixelColor(int x, int y)> expected;
    };
    const auto S = patternAt;
    const auto T = targetPatternAt;
    // At time 0.25 the share of 40 pixels is 10. A picture coming in from the left shows its right
    // end first, so x = 0 reads column 30 of the target. Push moves both pictures, move in just
    // the target over a still source, and move off just the source, uncovering a still target.
    const Case cases[] = {
        {"push right", filterOf<NXPushFilter>(),
         [&](int x, int y) { return x < 10 ? T(x + 30, y) : S(x - 10, y); }},
        {"push left", filterOf<NXPushFilter>({{"inputL2R", 0.0}}),
         [&](int x, int y) { return x < 30 ? S(x + 10, y) : T(x - 30, y); }},
        {"move in", filterOf<NXMoveFilter>(), [&](int x, int y) { return x < 10 ? T(x + 30, y) : S(x, y); }},
        {"move off", filterOf<NXMoveFilter>({{"inputL2R", 0.0}}),
         [&](int x, int y) { return x < 10 ? T(x, y) : S(x - 10, y); }},
        {"tile in by rows", filterOf<NXTileInFilter>(),
         [&](int x, int y) {
             // Row 20 is in band 20 / 20 = 1, whose target comes from the left; band 0 fills from
             // the right.
             if (y >= 20) return x < 10 ? T(x + 30, y) : S(x, y);
             return x >= 30 ? T(x - 30, y) : S(x, y);
         }},
        {"tile in by columns", filterOf<NXTileInFilter>({{"inputDirect", FilterVector{0, 1}}}),
         [&](int x, int y) {
             // The bands are now columns, and the target moves along y. Columns from 20 on fill
             // from the bottom, because y = 0 is the lowest row.
             if (x >= 20) return y < 10 ? T(x, y + 30) : S(x, y);
             return y >= 30 ? T(x, y - 30) : S(x, y);
         }},
        {"tile out by rows", filterOf<NXTileOutFilter>(),
         [&](int x, int y) {
             // Here the source moves and the target lies still beneath it: the upper band slides
             // left by 10, so x = 0 shows source column 10.
             if (y >= 20) return x < 30 ? S(x + 10, y) : T(x, y);
             return x >= 10 ? S(x - 10, y) : T(x, y);
         }},
        {"tile out by columns of 10",
         filterOf<NXTileOutFilter>({{"inputDirect", FilterVector{0, -1}}, {"inputWidth", 10.0}}),
         [&](int x, int y) {
             // A width of 10 makes four bands: x = 15 is in band 1, where the source slides down,
             // and x = 25 in band 2, where it slides up.
             if ((x / 10) % 2 == 1) return y < 30 ? S(x, y + 10) : T(x, y);
             return y >= 10 ? S(x, y - 10) : T(x, y);
         }},
    };
    const FilterImage source = pattern(40, 40);
    const FilterImage target = targetPattern(40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto filter = c.make();
        // A quarter keeps the shift of 10 apart from the remaining 30; at half time both would be
        // 20 and a mix-up would go unseen.
        EXPECT_TRUE(everyPixel(run(*filter, source, target, 0.25), 40, 40, c.expected));
    }
}

TEST(NXTileInFilter, FillsAlternateHalvesOfTheBandsAtHalfTime) {
    struct Case {
        const char* what;
        Inputs inputs;
        std::function<bool(int x, int y)> showsTarget;
    };
    // Odd bands have the target in the left or lower half, even ones in the opposite half. For
    // rows of 5, y = 7 is in band 1, so it is blue below x = 20, and y = 12 is in band 2, so it is
    // blue from x = 20 on.
    const Case cases[] = {
        {"rows of 20", {}, [](int x, int y) { return y >= 20 ? x < 20 : x >= 20; }},
        {"columns of 20",
         {{"inputDirect", FilterVector{0, 1}}},
         [](int x, int y) { return x >= 20 ? y < 20 : y >= 20; }},
        {"rows of 5",
         {{"inputWidth", 5.0}},
         [](int x, int y) { return (y / 5) % 2 == 1 ? x < 20 : x >= 20; }},
        // A band width of zero would leave every band undefined; one-pixel bands are used.
        {"rows of 0", {{"inputWidth", 0.0}}, [](int x, int y) { return y % 2 == 1 ? x < 20 : x >= 20; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto filter = filterOf<NXTileInFilter>(c.inputs)();
        EXPECT_TRUE(everyPixel(run(*filter, plain(40, 40, kRed), plain(40, 40, kBlue), 0.5), 40, 40,
                               [&](int x, int y) { return c.showsTarget(x, y) ? kBlue : kRed; }));
    }
}

TEST(NXImplosionFilter, StepsAwayFromTheCentreByTheLogarithmOfTheDistance) {
    const auto filter = filterOf<NXImplosionFilter>()();
    // (14.5, 10.5) is 5.5227 from the centre (20, 10); at t = 0.03 it samples 6·ln(5.5227) = 10.25
    // further out, at (4.289, 11.428), where the pattern's red is 6·4.289/255 and its green 6·11.428/255.
    const FilterImage output = run(*filter, pattern(40, 20), plain(40, 20, kBlue), 0.03);
    ASSERT_TRUE(output);
    // Blue is still 0.5, the value of the source pattern, so the displaced source is shown without
    // any of the target mixed in.
    EXPECT_TRUE(sameColor(output->pixel(14, 10), {0.1009f, 0.2689f, 0.5f, 1}));

    // The pixel right on the centre of an odd-sized picture has no direction to move in, and one a
    // pixel away steps by ln(1) = 0: both keep the source, while the rest has left the picture.
    const FilterImage odd = run(*filter, plain(41, 21, kRed), plain(41, 21, kBlue), 0.5);
    ASSERT_TRUE(odd);
    EXPECT_TRUE(sameColor(odd->pixel(20, 10), kRed));
    EXPECT_TRUE(sameColor(odd->pixel(21, 10), kRed));
    EXPECT_TRUE(sameColor(odd->pixel(20, 9), kRed));
    // At t = 0.5 the step is 100 · ln(distance): 2 pixels from the centre that is 69, and for (21,
    // 11), at a distance of 1.41, it is 35, or about 24.5 along each axis. Both end outside the 41
    // x 21 picture and show the target.
    EXPECT_TRUE(sameColor(odd->pixel(22, 10), kBlue));
    EXPECT_TRUE(sameColor(odd->pixel(21, 11), kBlue));
}

TEST(NXTwirlFilter, OnlyCrossFadesOutsideTheCircle) {
    // 40 × 40: the circle has radius 20 about (20, 20).
    const FilterImage source = pattern(40, 40);
    const FilterImage target = targetPattern(40, 40);
    const auto filter = filterOf<NXTwirlFilter>()();
    const FilterImage output = run(*filter, source, target, 0.3);
    ASSERT_TRUE(output);
    int outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Measures from the pixel's middle, hence the 0.5, and leaves out what lies inside the
            // circle.
            if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 20) continue;
            ++outside;
            // An assertion, so that the first wrong pixel ends the test instead of printing
            // hundreds of further failures.
            ASSERT_TRUE(sameColor(output->pixel(x, y), mixed(patternAt(x, y), targetPatternAt(x, y), 0.3f)))
                << "at (" << x << ", " << y << ")";
        }
    }
    // The corners hold about 1600 − 400π = 343 pixels; this check makes sure that the loop really
    // compared them.
    EXPECT_GT(outside, 300);
    // 5.5 from the centre the turn is (14.5/20)² · 2.1² = 2.3 radians: the pixel comes from elsewhere.
    EXPECT_FALSE(
        sameColor(output->pixel(25, 20), mixed(patternAt(25, 20), targetPatternAt(25, 20), 0.3f), 0.05f));

    // Inside, plain pictures stay plain: the turn moves samples, the mix stays half and half.
    const FilterImage plainOutput = run(*filter, plain(40, 40, kRed), plain(40, 40, kBlue), 0.5);
    // The three points are about 7 pixels or less from the centre, well inside the circle, where
    // pixels are turned as well as faded.
    for (auto [x, y] : {std::pair{20, 20}, {15, 25}, {24, 17}}) {
        EXPECT_TRUE(sameColor(plainOutput->pixel(x, y), {0.5f, 0, 0.5f, 1})) << x << ", " << y;
    }
}

TEST(TransitionFilters, SampleTransparentBlackForAMissingTarget) {
    struct Case {
        const char* what;
        Factory make;
        std::function<PixelColor(int x, int y)> expected;
    };
    // The fade gives half of red plus half of nothing and forces alpha to 1. The sliding, turning
    // and imploding filters hand on the sampled pixel as it is, so the output is transparent
    // wherever the target would be.
    const Case cases[] = {
        {"fade", filterOf<NXFadeFilter>(),
         [](int, int) {
             return PixelColor{0.5f, 0, 0, 1};
         }},
        {"push", filterOf<NXPushFilter>(), [](int x, int) { return x < 20 ? kClear : kRed; }},
        {"move", filterOf<NXMoveFilter>(), [](int x, int) { return x < 20 ? kClear : kRed; }},
        {"tile in", filterOf<NXTileInFilter>(), [](int x, int) { return x >= 20 ? kClear : kRed; }},
        {"rotation", filterOf<NXRotationFilter>(), [](int x, int) { return x < 20 ? kClear : kRed; }},
        {"implosion", filterOf<NXImplosionFilter>(), [](int, int) { return kClear; }},
    };
    // Mixing keeps the colour of each picture and makes the result opaque.
    EXPECT_TRUE(everyPixel(run(*filterOf<NXFadeFilter>()(), plain(40, 20, kClear), nullptr, 0.5), 40, 20,
                           [](int, int) {
                               return PixelColor{0, 0, 0, 1};
                           }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto filter = c.make();
        EXPECT_TRUE(everyPixel(run(*filter, plain(40, 20, kRed), nullptr, 0.5), 40, 20, c.expected));
    }
}

TEST(TransitionFilters, GiveNoPictureWithoutASource) {
    const Factory makers[] = {filterOf<NXPushFilter>(),    filterOf<NXMoveFilter>(),
                              filterOf<NXTwirlFilter>(),   filterOf<NXImplosionFilter>(),
                              filterOf<NXFadeFilter>(),    filterOf<NXTileInFilter>(),
                              filterOf<NXTileOutFilter>(), filterOf<NXRotationFilter>()};
    for (const Factory& make : makers) {
        const auto filter = make();
        SCOPED_TRACE(filter->name());
        // A null source and an empty picture count alike: the output is null, even though there is
        // a 4 x 4 target that could be shown.
        EXPECT_FALSE(run(*filter, nullptr, plain(4, 4, kBlue), 0.5));
        EXPECT_FALSE(run(*filter, std::make_shared<const platform::PixelImage>(), plain(4, 4, kBlue), 0.5));
    }
}

TEST(TransitionFilters, CopiesKeepTheirClassAndTheirOwnInputs) {
    const auto original = filterOf<NXRotationFilter>()();
    const auto copy = original->copy();
    ASSERT_TRUE(isA<NXRotationFilter>(copy.get()));
    // Changes the copy alone. If both shared their inputs, the original would also be in mode 1
    // and the two pixels at the end would be equal.
    copy->setValue("inputMode", 1.0);
    EXPECT_EQ(original->valueForKey("inputMode"), FilterValue(0.0));
    EXPECT_EQ(copy->valueForKey("inputAnchor"), FilterValue(FilterVector{0.5, 0}));
    // Half way, mode 0 has the target on the left, mode 1 on the right.
    const FilterImage source = plain(40, 20, kRed);
    const FilterImage target = plain(40, 20, kBlue);
    // Mode 1 looks up (14.5, −14.5) for pixel (5, 5), which is below the target picture, so the
    // copy keeps the red source there.
    EXPECT_TRUE(sameColor(run(*original, source, target, 0.5)->pixel(5, 5), kBlue));
    EXPECT_TRUE(sameColor(run(*copy, source, target, 0.5)->pixel(5, 5), kRed));
}
