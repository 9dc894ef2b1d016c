// The slideshow preview: which transition each change uses, how the shared filter is prepared for
// the view's bounds, the frames drawn during a change, and the photo view's dark bars.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "KitTestSupport.h"
#include "SlideshowViewTestSupport.h"
#include "imageToVideo/views/SlideshowView.h"
#include "platform/foundation/RunLoop.h"
#include "shared/slideshowRender/NXEffectManager.h"

using platform::Color;
using platform::FilterVector;
using platform::Image;
using platform::Rect;
using platform::Size;
using slideshowviewtest::near;
using slideshowviewtest::photo;

namespace {

const Color kRed = Color::redColor();
const Color kBlue = Color::blueColor();
const Color kBlack = Color::black();

// The clock is declared first, so it is there before the view is built. Changes run on it: nothing
// moves until a test calls advance(). The 40 x 30 bounds give the centre (20, 15) expected below.
struct PreviewFixture : ::testing::Test {
    platform::VirtualClock clock;
    std::shared_ptr<SlideshowView> view = std::make_shared<SlideshowView>(Rect(0, 0, 40, 30));

    Color colorAt(double x, double y) { return view->imageOfView().colorAtPoint({x, y}); }
    // Starts on a red photo and changes to a blue one with only `code` allowed.
    void changeRedToBlue(std::int32_t code) {
        // The allowed list has to be in place before transitionToImage(), which picks the code for
        // the change. The red photo is shown at once and needs no clock time.
        view->setAllowTransitionStyles(std::vector<std::int32_t>{code});
        view->displayDefaultImage(photo({40, 30}, kRed));
        view->transitionToImage(photo({40, 30}, kBlue));
    }
};

TEST_F(PreviewFixture, ANewViewIsPreparedForTheModTransition) {
    EXPECT_EQ(view->transitionStyle(), 5);
    EXPECT_EQ(view->subviewsTransition().code, 5);
    // The view works with the manager's own filter object, not a copy, so inputs that the view
    // sets can be read back through the manager.
    EXPECT_EQ(view->subviewsTransition().filter, NXEffectManager::instance()->filterWithNXType(5));
    EXPECT_DOUBLE_EQ(view->subviewsTransition().duration, 1.0);
    EXPECT_EQ(NXEffectManager::instance()->filterWithNXType(5)->vectorForKey("inputCenter"),
              (FilterVector{20, 15}));
    EXPECT_TRUE(near(colorAt(5, 5), kBlack));
}

TEST_F(PreviewFixture, ADissolveDrawsTheRegistryFrameBetweenThePhotosThenShowsTheNewPhoto) {
    changeRedToBlue(1);
    EXPECT_EQ(view->transitionStyle(), 1);
    ASSERT_TRUE(view->isTransitioning());
    EXPECT_TRUE(near(colorAt(20, 15), kRed));

    // Half of the 1.0 s duration has passed: 0.5 · red + 0.5 · blue. The second point, near a
    // corner, shows that the mix does not depend on the position.
    clock.advance(0.5);
    EXPECT_TRUE(near(colorAt(20, 15), Color::rgb(0.5, 0, 0.5)));
    EXPECT_TRUE(near(colorAt(2, 28), Color::rgb(0.5, 0, 0.5)));

    clock.advance(0.6);
    EXPECT_FALSE(view->isTransitioning());
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews().front(), view->currentImageView());
    EXPECT_TRUE(near(colorAt(20, 15), kBlue));
}

TEST_F(PreviewFixture, APushMovesTheNewPhotoInFromOneSide) {
    changeRedToBlue(7);
    // The edge between the photos is then near x = 20, so 5 and 35 lie well clear of it. The
    // checks leave open from which side the new photo comes.
    clock.advance(0.5);
    // Half way: one half of the view shows each photo.
    const Color left = colorAt(5, 15), right = colorAt(35, 15);
    EXPECT_FALSE(near(left, right));
    EXPECT_TRUE(near(left, kRed) || near(left, kBlue)) << "left";
    EXPECT_TRUE(near(right, kRed) || near(right, kBlue)) << "right";
    clock.advance(0.6);
    EXPECT_TRUE(near(colorAt(5, 15), kBlue));
}

TEST_F(PreviewFixture, AnEmptyAllowedListCrossFadesWithoutAFilter) {
    changeRedToBlue(1);
    // A finished dissolve leaves code 1 and its filter behind, so the -1 and the null filter below
    // must come from the empty list.
    clock.advance(1.1);
    view->setAllowTransitionStyles(std::vector<std::int32_t>{});
    view->transitionToImage(photo({40, 30}, kRed));
    EXPECT_EQ(view->transitionStyle(), -1);
    EXPECT_EQ(view->subviewsTransition().filter, nullptr);
    ASSERT_TRUE(view->isTransitioning());
    // This fade is shorter than the 1.0 s of a filter change: at 0.125 s it is still mixing, at
    // 0.125 + 0.2 = 0.325 s it is over.
    clock.advance(0.125);
    const Color between = colorAt(20, 15);
    EXPECT_FALSE(near(between, kBlue));
    EXPECT_FALSE(near(between, kRed));
    clock.advance(0.2);
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_TRUE(near(colorAt(20, 15), kRed));
}

TEST_F(PreviewFixture, AChangeToNoPhotoLeavesTheViewBlack) {
    changeRedToBlue(1);
    clock.advance(1.1);
    view->transitionToImage(Image());
    EXPECT_EQ(view->currentImageView(), nullptr);
    clock.advance(1.1);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(near(colorAt(20, 15), kBlack));
}

TEST_F(PreviewFixture, ANewChangeDuringARunningOneStartsFromWhatIsShown) {
    changeRedToBlue(1);
    clock.advance(0.3);
    // The dissolve is at 0.3 of 1.0 s here. Another 1.1 s finish the second change, and the single
    // subview shows that the interrupted one left no view behind.
    view->transitionToImage(photo({40, 30}, Color::greenColor()));
    clock.advance(1.1);
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_TRUE(near(colorAt(20, 15), Color::greenColor()));
}

TEST_F(PreviewFixture, WithoutAnAllowedListEachChangeStepsToTheNextCode) {
    view->displayDefaultImage(photo({40, 30}, kRed));
    // The step comes before the change: from 16 the next change uses 17, and from 17, the last
    // code, it wraps round to 0.
    view->setTransitionStyle(16);
    view->transitionToImage(photo({40, 30}, kBlue));
    EXPECT_EQ(view->transitionStyle(), 17);
    clock.advance(1.1);
    view->transitionToImage(photo({40, 30}, kRed));
    EXPECT_EQ(view->transitionStyle(), 0);
    clock.advance(1.1);

    view->setAutoCyclesTransitionStyle(false);
    view->transitionToImage(photo({40, 30}, kBlue));
    EXPECT_EQ(view->transitionStyle(), 0);
}

TEST_F(PreviewFixture, TheSameCodeTwicePreparesTheFilterOnce) {
    const auto flash = NXEffectManager::instance()->filterWithNXType(2);
    view->setTransitionStyle(2);
    EXPECT_EQ(flash->vectorForKey("inputCenter"), (FilterVector{20, 15}));
    // (1, 1) is a marker that preparing the filter would overwrite with (20, 15). It survives
    // setting the same code again, and is replaced once code 3 has been set in between.
    flash->setValue("inputCenter", FilterVector{1, 1});
    view->setTransitionStyle(2);
    EXPECT_EQ(flash->vectorForKey("inputCenter"), (FilterVector{1, 1}));
    view->setTransitionStyle(3);
    view->setTransitionStyle(2);
    EXPECT_EQ(flash->vectorForKey("inputCenter"), (FilterVector{20, 15}));
}

TEST_F(PreviewFixture, ResizingFollowsTheNewBoundsInTheCentredAndExtentInputs) {
    struct Case {
        std::int32_t code;
        bool centred;
        bool extent;
    };
    const Case cases[] = {{2, true, true}, {3, true, false}, {5, true, false}, {6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Back to the small size first, so that the later change to 100 x 60 is a real one in each
        // case.
        view->setFrameSize({40, 30});
        view->setTransitionStyle(c.code);
        view->setFrameSize({100, 60});
        const auto filter = NXEffectManager::instance()->filterWithNXType(c.code);
        // The centre is half the new size, (100 / 2, 60 / 2); the extent is x, y, width and height
        // of the bounds.
        if (c.centred) {
            EXPECT_EQ(filter->vectorForKey("inputCenter"), (FilterVector{50, 30}));
        }
        if (c.extent) {
            EXPECT_EQ(filter->vectorForKey("inputExtent"), (FilterVector{0, 0, 100, 60}));
        }
    }
    const auto curl = NXEffectManager::instance()->filterWithNXType(6);
    // The expected value is narrowed to float as well, because the rounding of -π/4 to a float is
    // a larger difference than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(curl->numberForKey("inputAngle"), static_cast<float>(-std::numbers::pi / 4));
}

TEST_F(PreviewFixture, RotationCodesSetTheirModeAndTheShadingGoesToRippleAndCurl) {
    // Called by hand because the view is built in code. The null check keeps the comparisons below
    // from matching null with null.
    view->awakeFromNib();
    ASSERT_NE(view->shadingImage(), nullptr);
    view->setTransitionStyle(3);
    EXPECT_EQ(NXEffectManager::instance()->filterWithNXType(3)->imageForKey("inputShadingImage"),
              view->shadingImage());
    view->setTransitionStyle(6);
    const auto curl = NXEffectManager::instance()->filterWithNXType(6);
    EXPECT_EQ(curl->imageForKey("inputShadingImage"), view->shadingImage());
    EXPECT_EQ(curl->imageForKey("inputBacksideImage"), view->shadingImage());
    // Codes 14 to 17 stand for the rotation modes 0 to 3: code 16 sets mode 2.
    for (std::int32_t code : {14, 15, 16, 17}) {
        view->setTransitionStyle(code);
        EXPECT_DOUBLE_EQ(NXEffectManager::instance()->filterWithNXType(code)->numberForKey("inputMode"),
                         code - 14);
    }
}

TEST_F(PreviewFixture, ClearForgetsThePhotoView) {
    view->displayDefaultImage(photo({40, 30}, kRed));
    view->displayDefaultImage(Image());  // ignored
    // Keeps the photo view alive after clear(), so that the test can see that its image was taken
    // away too.
    const auto shown = view->currentImageView();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(near(colorAt(20, 15), kRed));
    view->clear();
    EXPECT_EQ(view->currentImageView(), nullptr);
    EXPECT_FALSE(shown->image());
    EXPECT_TRUE(near(colorAt(20, 15), kBlack));
}

TEST(SlideImageView, APhotoScaledToFitGetsDarkBarsWhereItDoesNotCover) {
    auto view = std::make_shared<SlideImageView>(Rect(0, 0, 400, 300));
    view->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    // The 400 x 100 photo fits at its own size and is centred, covering y 100 to 200. The probes
    // at 50 and 250 fall into the bars, the one at 150 into the photo.
    view->setImage(photo({400, 100}, Color::greenColor()));
    const Image shown = view->imageOfView();
    const Color bar = Color::black().withAlpha(0.8);
    EXPECT_TRUE(near(shown.colorAtPoint({200, 50}), bar));
    EXPECT_TRUE(near(shown.colorAtPoint({200, 250}), bar));
    EXPECT_TRUE(near(shown.colorAtPoint({200, 150}), Color::greenColor()));

    const std::vector<Rect> expected{Rect(0, 0, 400, 100), Rect(0, 200, 400, 100)};
    EXPECT_EQ(SlideImageView::uncoveredBars({400, 100}, view->bounds()), expected);
    const std::vector<Rect> sides{Rect(0, 0, 50, 300), Rect(350, 0, 50, 300)};
    EXPECT_EQ(SlideImageView::uncoveredBars({300, 300}, view->bounds()), sides);
    // A photo without height has no proportions to fit and gives no bars; one with the proportions
    // of the bounds leaves nothing uncovered.
    EXPECT_TRUE(SlideImageView::uncoveredBars({400, 0}, view->bounds()).empty());
    EXPECT_TRUE(SlideImageView::uncoveredBars({400, 300}, view->bounds()).empty());

    // Other scalings draw no bars.
    view->setImageScaling(platform::ImageScaling::ProportionallyDown);
    EXPECT_TRUE(near(view->imageOfView().colorAtPoint({200, 50}), Color::clear()));
}

TEST(SlideImageView, AClickGoesToTheViewItIsIn) {
    auto window = kittest::showWindow(Rect(100, 100, 200, 150));
    auto parent = std::make_shared<kittest::RecordingView>(Rect(0, 0, 200, 150));
    window->contentView()->addSubview(parent);
    parent->addSubview(std::make_shared<SlideImageView>(Rect(20, 20, 100, 80)));
    // (50, 50) lies inside the photo view, which spans x 20 to 120 and y 20 to 100, yet the parent
    // around it has to record the press.
    kittest::click(*window, {50, 50});
    ASSERT_FALSE(parent->events.empty());
    EXPECT_EQ(parent->events.front().type, platform::EventType::LeftMouseDown);
}

}  // namespace
