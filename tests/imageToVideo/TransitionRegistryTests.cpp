// The transition registry: codes to filters, independent copies for the chooser, the frame
// operation and the per-transition configuration of the shared filters.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TransitionTestSupport.h"
#include "shared/slideshowRender/NXEffectManager.h"
#include "shared/slideshowRender/NXRotationFilter.h"
#include "shared/slideshowRender/NXTwirlFilter.h"

using namespace transition_testing;
using platform::FilterValue;
using platform::FilterVector;

namespace {

// Each test starts from a new registry, so first-use configuration and shared inputs start afresh.
class TransitionRegistry : public ::testing::Test {
protected:
    // Ending first matters: instance() hands back the existing registry until endManager() is
    // called, so one left by an earlier test would bring its changed filters along.
    void SetUp() override {
        NXEffectManager::endManager();
        manager = NXEffectManager::instance();
    }
    void TearDown() override { NXEffectManager::endManager(); }

    // Shared ownership keeps this registry and its filters usable even after a test calls
    // endManager() itself.
    std::shared_ptr<NXEffectManager> manager;
    // At half progress a moving edge falls at x = 20 of 40, so pixels to its left and right show
    // different pictures. The images are shared pointers, so comparing two of them directly tests
    // identity, not content.
    const FilterImage source = plain(40, 20, kRed);
    const FilterImage target = plain(40, 20, kBlue);
};

// The position in this array is the transition code, so the order must not change. Codes 14 to 17
// repeat one name because a single shared filter serves all four rotation modes.
const char* const kNameOfCode[] = {"CIBarsSwipeTransition", "CIDissolveTransition", "CIFlashTransition",
                                   "CIRippleTransition",    "CISwipeTransition",    "CIModTransition",
                                   "CIPageCurlTransition",  "NXPushTransform",      "NXMoveTransform",
                                   "NXTwirlTransform",      "NXImplosionTransform", "NXFadeTransform",
                                   "NXTileOutTransform",    "NXTileInTransform",    "NXRotationFilter",
                                   "NXRotationFilter",      "NXRotationFilter",     "NXRotationFilter"};

}  // namespace

TEST_F(TransitionRegistry, HoldsEveryTransitionAndTheHelpers) {
    for (const char* name : kNameOfCode) EXPECT_TRUE(manager->filterWithCIName(name)) << name;
    EXPECT_TRUE(manager->filterWithCIName("CIAffineTransform"));
    EXPECT_TRUE(manager->filterWithCIName("CISourceOverCompositing"));
    // The registry has no entry for this name, yet filterWithName() can make such a filter, as
    // MakesNewFiltersByName checks.
    EXPECT_FALSE(manager->filterWithCIName("CICrop"));
    EXPECT_FALSE(manager->filterWithCIName("NXRotationTransform"));
    // The rotation transition goes by its class name here and is the registered rotation filter.
    EXPECT_TRUE(dynamic_cast<NXRotationFilter*>(manager->filterWithCIName("NXRotationFilter").get()));
    // Holds only while nothing has been drawn, since drawing a frame writes the progress into the
    // shared filter.
    EXPECT_EQ(manager->filterWithCIName("NXTwirlTransform")->valueForKey("inputTime"), FilterValue(0.0));
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_TRUE(manager->mediaTimeFunc());
    EXPECT_EQ(manager->mediaTimeFunc()->funcType(), 4);
}

TEST_F(TransitionRegistry, TurnsCodesIntoTheSharedFilters) {
    for (std::int32_t code = 0; code < 18; ++code) {
        SCOPED_TRACE(code);
        const auto filter = manager->filterWithNXType(code);
        ASSERT_TRUE(filter);
        // Pointer equality: looking up by code and by name must lead to the same object, not to
        // two equal filters.
        EXPECT_EQ(filter, manager->filterWithCIName(kNameOfCode[code]));
        EXPECT_EQ(filter, manager->filterWithNXType(code));
    }
    // Code 19 is left out on purpose: it lies outside the table but yields a randomly chosen
    // filter, checked below.
    for (std::int32_t code : {18, -1, 20, 1000}) EXPECT_FALSE(manager->filterWithNXType(code)) << code;

    // The set drops the repeated rotation entries, so count() below answers 1 for a registered
    // filter and 0 for a stranger.
    std::set<std::shared_ptr<platform::ImageFilter>> shared;
    for (const char* name : kNameOfCode) shared.insert(manager->filterWithCIName(name));
    // The choice is random, so repeated draws make a wrong one likely to show. Only membership is
    // checked, so a run does not depend on which filters come up.
    for (int i = 0; i < 40; ++i) {
        const auto random = manager->filterWithNXType(19);
        ASSERT_TRUE(random);
        EXPECT_EQ(shared.count(random), 1u);
    }
}

TEST_F(TransitionRegistry, GivesIndependentCopiesForTheChooser) {
    const auto shared = manager->filterWithNXType(16);
    // Asking for a copy by code also sets its mode: 16 - 14 = 2. Looking up the shared filter by
    // the same code leaves its mode alone, hence the 0 expected below.
    const auto copy = NXEffectManager::independentFilterWithType(16);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, shared);
    EXPECT_TRUE(dynamic_cast<NXRotationFilter*>(copy.get()));
    EXPECT_EQ(copy->valueForKey("inputMode"), FilterValue(2.0));
    EXPECT_EQ(shared->valueForKey("inputMode"), FilterValue(0.0));
    // Writing to the copy must not reach the shared filter, or a setting made in the chooser would
    // show up in rendered frames.
    copy->setValue("inputTime", 0.7);
    EXPECT_EQ(shared->valueForKey("inputTime"), FilterValue(0.0));

    for (std::int32_t code = 0; code < 18; ++code) {
        const auto independent = NXEffectManager::independentFilterWithType(code);
        ASSERT_TRUE(independent) << code;
        EXPECT_NE(independent, manager->filterWithNXType(code)) << code;
        EXPECT_EQ(independent->name(), manager->filterWithNXType(code)->name()) << code;
        // The four rotation codes map to modes 0 to 3, for example 17 - 14 = 3. Other codes have
        // no such mode to compare.
        if (code >= 14) {
            EXPECT_EQ(independent->numberForKey("inputMode"), code - 14);
        }
    }
    // Unlike the registry lookup, the copy function has no random choice, so 19 gives null here as
    // well.
    for (std::int32_t code : {-1, 18, 19})
        EXPECT_FALSE(NXEffectManager::independentFilterWithType(code)) << code;
}

TEST_F(TransitionRegistry, MakesNewFiltersByName) {
    const auto rotation = NXEffectManager::filterWithName("NXRotationFilter");
    ASSERT_TRUE(rotation);
    EXPECT_TRUE(dynamic_cast<NXRotationFilter*>(rotation.get()));
    // Each filter made by name is separate from the registered one, so configuring it leaves the
    // registry untouched.
    EXPECT_NE(rotation, manager->filterWithCIName("NXRotationFilter"));
    EXPECT_TRUE(dynamic_cast<NXTwirlFilter*>(NXEffectManager::filterWithName("NXTwirlTransform").get()));
    EXPECT_TRUE(NXEffectManager::filterWithName("CIDissolveTransition"));
    EXPECT_TRUE(NXEffectManager::filterWithName("CICrop"));
    EXPECT_FALSE(NXEffectManager::filterWithName("CINoSuchFilter"));
    EXPECT_FALSE(NXEffectManager::filterWithName(""));
}

TEST_F(TransitionRegistry, FrameOperationKeepsThePicturesAtTheLimits) {
    struct Case {
        std::int32_t code;
        float progress;
        bool withTarget;
        // Points at a picture of the fixture, so the comparison below is between shared pointers
        // and a redrawn picture of equal colours would fail.
        const FilterImage* expected;
    };
    // Progress at or below zero, NaN, or a value as close to zero as 0.00005 gives the source, and
    // 0.99995 already counts as the end. Halfway through, a missing target gives the source, while
    // codes 12, 13 and those outside the table give the target undrawn.
    const Case cases[] = {
        {7, 0.0f, true, &source},     {7, NAN, true, &source},   {9, -3.0f, true, &source},
        {0, 0.00005f, true, &source}, {19, 0.0f, true, &source}, {7, 1.0f, true, &target},
        {3, 0.99995f, true, &target}, {6, 1.0f, true, &target},  {11, 0.5f, false, &source},
        {0, 0.5f, false, &source},    {12, 0.5f, true, &target}, {13, 0.5f, true, &target},
        {18, 0.5f, true, &target},    {-1, 0.5f, true, &target}, {25, 0.5f, true, &target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.progress);
        const FilterImage output =
            manager->effectImageWithFromImage(source, c.withTarget ? target : nullptr, c.code, c.progress);
        EXPECT_EQ(output, *c.expected);  // the very picture, not a copy
    }
    // Without a source there is nothing to move away from: the target shows.
    EXPECT_EQ(manager->effectImageWithFromImage(nullptr, target, 7, 0.5f), target);
}

TEST_F(TransitionRegistry, FrameOperationDrawsTheTransitionOfTheCode) {
    struct Pixel {
        int x, y;
        PixelColor expected;
    };
    // An even mix of opaque red and opaque blue: each contributes half its colour, and alpha stays
    // 1.
    const PixelColor half{0.5f, 0, 0.5f, 1};
    // Expectations for a 40 by 20 frame at progress 0.5. The rows run in order on one registry,
    // and the check after the loop relies on 17 being the last rotation code; a rotation row added
    // after it would change the mode found there.
    const struct {
        std::int32_t code;
        std::vector<Pixel> pixels;
    } cases[] = {
        {7, {{0, 0, kBlue}, {39, 0, kRed}}},                  // push: target in from the left
        {8, {{19, 0, kBlue}, {20, 0, kRed}}},                 // move in
        {9, {{20, 10, half}}},                                // twirl: a cross-fade at this height
        {10, {{0, 0, kBlue}, {20, 10, kBlue}}},               // implosion: the source has left
        {11, {{0, 0, half}, {39, 19, half}}},                 // fade
        {14, {{5, 5, kBlue}, {30, 5, kRed}}},                 // rotation mode 0
        {15, {{5, 5, kRed}, {30, 5, kBlue}}},                 // mode 1
        {16, {{5, 5, kBlue}, {30, 5, kRed}, {39, 0, kRed}}},  // mode 2
        {17, {{5, 5, kRed}, {30, 5, kBlue}}},                 // mode 3
        {1, {{0, 0, half}, {39, 19, half}}},                  // dissolve
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const FilterImage output = manager->effectImageWithFromImage(source, target, c.code, 0.5f);
        ASSERT_TRUE(output);
        EXPECT_EQ(output->width(), 40);
        for (const Pixel& p : c.pixels) {
            EXPECT_TRUE(sameColor(output->pixel(p.x, p.y), p.expected)) << p.x << ", " << p.y;
        }
    }
    // The rotation frames leave the shared filter in the last mode they drew.
    EXPECT_EQ(manager->filterWithNXType(14)->valueForKey("inputMode"), FilterValue(3.0));
}

TEST_F(TransitionRegistry, RandomCodeDrawsABarsSwipe) {
    // Large enough for bars of 50 pixels to show both pictures.
    const FilterImage from = plain(200, 100, kRed);
    const FilterImage to = plain(200, 100, kBlue);
    const FilterImage bars = manager->effectImageWithFromImage(from, to, 0, 0.4f);
    // Code 19 means different things in different calls: filterWithNXType() picks one of the
    // shared filters, whereas drawing a frame gives the same bars as code 0.
    const FilterImage random = manager->effectImageWithFromImage(from, to, 19, 0.4f);
    ASSERT_TRUE(bars);
    ASSERT_TRUE(random);
    // Dereferenced to compare the pictures themselves, since the two frames come from separate
    // calls. The two checks below rule out a trivial match in which both frames are merely the
    // source or the target.
    EXPECT_EQ(*random, *bars);
    EXPECT_NE(*random, *from);
    EXPECT_NE(*random, *to);
}

TEST_F(TransitionRegistry, ConfiguresTheSharedFiltersOnFirstUseOnly) {
    const auto bars = manager->filterWithCIName("CIBarsSwipeTransition");
    // Set before the first draw, so the 50 expected below proves that first use overwrites earlier
    // values.
    bars->setValue("inputWidth", 7.0);
    manager->barSwipe(source, target, 0.3f);
    EXPECT_EQ(bars->valueForKey("inputAngle"), FilterValue(std::numbers::pi));
    EXPECT_EQ(bars->valueForKey("inputWidth"), FilterValue(50.0));
    EXPECT_EQ(bars->valueForKey("inputBarOffset"), FilterValue(100.0));
    // The float is widened to double, giving about 0.300000012; comparing with the double literal
    // 0.3 would fail.
    EXPECT_EQ(bars->valueForKey("inputTime"), FilterValue(static_cast<double>(0.3f)));
    EXPECT_EQ(bars->imageForKey("inputImage"), source);
    EXPECT_EQ(bars->imageForKey("inputTargetImage"), target);
    // A user's later change stays: the first-use settings are made once per registry.
    bars->setValue("inputWidth", 7.0);
    manager->barSwipe(source, target, 0.6f);
    EXPECT_EQ(bars->valueForKey("inputWidth"), FilterValue(7.0));

    const auto swipe = manager->filterWithCIName("CISwipeTransition");
    manager->swipe(source, target, 0.5f);
    EXPECT_EQ(swipe->valueForKey("inputAngle"), FilterValue(std::numbers::pi));

    // A new registry configures its own filters again.
    NXEffectManager::endManager();
    // The fixture still holds the old registry, so the new one cannot be given the same address
    // and the inequality below is reliable.
    const auto renewed = NXEffectManager::instance();
    EXPECT_NE(renewed, manager);
    renewed->barSwipe(source, target, 0.5f);
    EXPECT_EQ(renewed->filterWithCIName("CIBarsSwipeTransition")->valueForKey("inputWidth"),
              FilterValue(50.0));
    // Configuring the new registry's filter left the old one at 7, so filters are not shared
    // between registries.
    EXPECT_EQ(bars->valueForKey("inputWidth"), FilterValue(7.0));
}

TEST_F(TransitionRegistry, CentresAndLightsTheCentredTransitions) {
    // The sizes differ so that the checks reveal which picture is measured: the centre of this one
    // is (20, 10), that of the target would be (15, 25).
    const FilterImage wide = plain(40, 20, kRed);
    const FilterImage tall = plain(30, 50, kBlue);
    manager->flash(wide, tall, 0.5f);
    EXPECT_EQ(manager->filterWithCIName("CIFlashTransition")->valueForKey("inputCenter"),
              FilterValue(FilterVector{20, 10}));
    manager->mod(wide, tall, 0.5f);
    EXPECT_EQ(manager->filterWithCIName("CIModTransition")->valueForKey("inputCenter"),
              FilterValue(FilterVector{20, 10}));

    const auto ripple = manager->filterWithCIName("CIRippleTransition");
    EXPECT_TRUE(ripple->imageForKey("inputShadingImage"));  // given when the registry is made
    // A quarter rather than a half, because the easing curve gives 0.5 at the midpoint, just like
    // linear progress. Here it gives about 0.146, which tells the two apart.
    manager->ripple(wide, tall, 0.25f);
    EXPECT_EQ(ripple->valueForKey("inputCenter"), FilterValue(FilterVector{20, 10}));
    EXPECT_EQ(ripple->valueForKey("inputWidth"), FilterValue(80.0));
    EXPECT_EQ(ripple->valueForKey("inputScale"), FilterValue(30.0));
    EXPECT_TRUE(ripple->imageForKey("inputShadingImage"));
    // The ring eases: (1 − cos(π/4)) / 2 at a quarter.
    EXPECT_NEAR(ripple->numberForKey("inputTime"), (1 - std::cos(std::numbers::pi / 4)) / 2, 1e-6);

    const FilterImage curled = manager->pageCurl(wide, tall, 0.5f);
    const auto curl = manager->filterWithCIName("CIPageCurlTransition");
    EXPECT_EQ(curl->valueForKey("inputAngle"), FilterValue(std::numbers::pi / 4));
    EXPECT_EQ(curl->valueForKey("inputRadius"), FilterValue(100.0));
    EXPECT_EQ(curl->imageForKey("inputBacksideImage"), wide);
    // The extent follows the target's 30 by 50, whereas the centres above follow the source.
    EXPECT_EQ(curl->valueForKey("inputExtent"), FilterValue(FilterVector{0, 0, 30, 50}));
    EXPECT_TRUE(curl->imageForKey("inputShadingImage"));
    // The frame has the target's extent.
    ASSERT_TRUE(curled);
    // An upper bound only: the frame may be smaller than the target but must not spill beyond it.
    EXPECT_LE(curled->width(), 30);
    EXPECT_LE(curled->height(), 50);
}

TEST(TransitionRegistryResources, ShadingAndBlankPicturesComeFromTheBundle) {
    const FilterImage shading = NXEffectManager::shadingImage();
    ASSERT_TRUE(shading);
    EXPECT_EQ(shading->width(), 128);
    // Lit in the middle, darker at the corners.
    EXPECT_GT(shading->pixel(64, 70).red, shading->pixel(2, 2).red + 0.2f);
    // The first picture is still held, so a different pointer does mean a second object.
    EXPECT_NE(NXEffectManager::shadingImage(), shading);  // read anew at every request

    const FilterImage blank = NXEffectManager::blankImage();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->width(), 720);
    EXPECT_EQ(blank->height(), 480);
    // The tolerance is about three times the default of 2.5/255, so the picture need only be
    // nearly black, but it must be opaque.
    EXPECT_TRUE(sameColor(blank->pixel(360, 240), {0, 0, 0, 1}, 0.03f));
}

TEST(TransitionRegistryInstance, IsOneRegistryForAllThreadsUntilEnded) {
    // No fixture runs here, so the test clears any existing registry itself and lets the threads
    // compete to create the first one.
    NXEffectManager::endManager();
    // Sized before the threads start, so the slots do not move. Each thread writes only its own
    // slot, which needs no lock.
    std::vector<std::shared_ptr<NXEffectManager>> seen(4);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = NXEffectManager::instance(); });
    // Joining first makes the threads' writes visible and complete before the slots are read.
    for (auto& thread : threads) thread.join();
    for (const auto& manager : seen) EXPECT_EQ(manager, seen.front());
    EXPECT_EQ(NXEffectManager::instance(), seen.front());
    NXEffectManager::endManager();
    // The slots keep the old registry alive, so its address cannot be reused for the new one.
    EXPECT_NE(NXEffectManager::instance(), seen.front());
    // The registry that was let go still works for whoever holds it.
    EXPECT_TRUE(seen.front()->filterWithNXType(11));
    NXEffectManager::endManager();
}
