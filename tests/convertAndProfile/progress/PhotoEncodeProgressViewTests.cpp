// The photo-encoding view: the first photo goes onto the stack, each later one sends the previous
// one flying along the arc into the movie icon, calls during a flight and the half second after it
// are ignored, and the landed photo is fitted into the icon's box.
#include <gtest/gtest.h>

#include <memory>

#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "support/TestEnvironment.h"

using platform::Rect;

namespace {

class PhotoEncodeProgressViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = vantrel::testing::makeTempFolder("photos");
        view = std::make_shared<ImgEncodeProgressView>(Rect(0, 0, 480, 190));
        view->makeReady();
    }

    std::string photo(const std::string& name, platform::Size size) {
        const std::string path = folder + "/" + name;
        platform::Image::drawn(size, [size](platform::GraphicsContext& context) {
            context.fillRect(Rect({0, 0}, size), platform::Color::redColor());
        }).savePNG(path);
        return path;
    }

    platform::VirtualClock clock;
    std::string folder;
    std::shared_ptr<ImgEncodeProgressView> view;
};

}  // namespace

TEST_F(PhotoEncodeProgressViewTest, FliesEachNewPhotoIntoTheMovieIcon) {
    const std::string square = photo("square.png", {200, 200});
    const std::string wide = photo("wide.png", {400, 100});
    const Rect box = view->landedLayer()->frame();
    EXPECT_EQ(box.size, (platform::Size{125, 97}));
    EXPECT_EQ(box.origin.x, view->iconLayer()->frame().minX() + 22);

    EXPECT_FALSE(view->imageBeginEncoding(std::nullopt));
    EXPECT_FALSE(view->imageBeginEncoding(square));  // the first only goes onto the stack
    EXPECT_TRUE(view->currentLayer()->contents().isValid());
    EXPECT_TRUE(view->flyingLayer()->isHidden());
    const platform::Image onStack = view->currentLayer()->contents();

    ASSERT_TRUE(view->imageBeginEncoding(wide));
    EXPECT_TRUE(view->flyingLayer()->contents().isSameImage(onStack));
    EXPECT_FALSE(view->currentLayer()->contents().isSameImage(onStack));
    EXPECT_FALSE(view->imageBeginEncoding(square));  // in flight

    clock.advance(0.5);  // half-way, the arc is above the line from the stack to the icon
    const platform::Point middle = view->flyingLayer()->position();
    EXPECT_GT(middle.y, view->flightStart().y + 20);
    EXPECT_GT(middle.x, view->flightStart().x);
    EXPECT_LT(middle.x, view->flightEnd().x);

    clock.advance(0.5);  // landed: a square photo stands in the middle of the box
    EXPECT_TRUE(view->flyingLayer()->isHidden());
    EXPECT_TRUE(view->landedLayer()->contents().isSameImage(onStack));
    EXPECT_EQ(view->landedLayer()->frame(), Rect(box.minX() + 14, box.minY(), 97, 97));

    clock.advance(0.2);
    EXPECT_FALSE(view->imageBeginEncoding(square));  // too soon after landing
    clock.advance(0.4);
    EXPECT_TRUE(view->imageBeginEncoding(square));
    clock.advance(1.0);  // the wide photo lies across the box, centred in its height
    EXPECT_NEAR(view->landedLayer()->frame().width(), 125, 1e-6);
    EXPECT_NEAR(view->landedLayer()->frame().height(), 31.25, 1e-6);
    EXPECT_NEAR(view->landedLayer()->frame().midY(), box.midY(), 1e-6);
}

TEST_F(PhotoEncodeProgressViewTest, AnUnreadablePhotoLeavesTheStackEmpty) {
    const std::string broken = folder + "/broken.png";
    vantrel::testing::writeFile(broken, "not a picture");
    EXPECT_FALSE(view->imageBeginEncoding(broken));
    EXPECT_FALSE(view->currentLayer()->contents().isValid());
    // So the next photo is again the first, and nothing flies.
    EXPECT_FALSE(view->imageBeginEncoding(photo("one.png", {50, 50})));
    EXPECT_TRUE(view->currentLayer()->contents().isValid());
    EXPECT_TRUE(view->flyingLayer()->isHidden());
}

// What the view forgets for the next slideshow: the stack, the icon and a photo in flight, which
// stops where it is and never lands; the next photo is the first again.
TEST_F(PhotoEncodeProgressViewTest, ForgettingThePhotosEmptiesItAndEndsAFlight) {
    const std::string square = photo("square.png", {200, 200});
    const std::string wide = photo("wide.png", {400, 100});
    view->imageBeginEncoding(square);
    ASSERT_TRUE(view->imageBeginEncoding(wide));
    clock.advance(1.6);  // landed, and the next may fly
    ASSERT_TRUE(view->imageBeginEncoding(square));
    clock.advance(0.3);

    view->forgetPhotos();
    const platform::Point stopped = view->flyingLayer()->position();
    EXPECT_TRUE(view->flyingLayer()->isHidden());
    EXPECT_FALSE(view->currentLayer()->contents().isValid());
    EXPECT_FALSE(view->landedLayer()->contents().isValid());
    clock.advance(1);
    EXPECT_EQ(view->flyingLayer()->position(), stopped);
    EXPECT_FALSE(view->landedLayer()->contents().isValid());

    EXPECT_FALSE(view->imageBeginEncoding(wide));   // onto the stack
    EXPECT_TRUE(view->imageBeginEncoding(square));  // and the next flies at once
}
