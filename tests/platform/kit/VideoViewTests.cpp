// The video view: 4:2:2 frames in both byte orders become the right colours, land in the
// picture rectangle of the viewport, and bad frames are refused.
#include <gtest/gtest.h>

#include <vector>

#include "KitTestSupport.h"
#include "platform/graphics/Color.h"
#include "platform/kit/VideoView.h"

using namespace platform;

namespace {

// A frame of one colour, `width` x `height`, in the given byte order.
std::vector<std::uint8_t> plainFrame(int width, int height, int y, int cb, int cr, VideoView::ByteOrder order) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width * height / 2; ++i) {
        if (order == VideoView::ByteOrder::LumaFirst)
            bytes.insert(bytes.end(), {std::uint8_t(y), std::uint8_t(cb), std::uint8_t(y), std::uint8_t(cr)});
        else
            bytes.insert(bytes.end(), {std::uint8_t(cb), std::uint8_t(y), std::uint8_t(cr), std::uint8_t(y)});
    }
    return bytes;
}

struct ColourCase {
    VideoView::Matrix matrix;
    int y, cb, cr;
    int r, g, b;
};

TEST(KitVideoView, ColoursOfBothMatricesInBothByteOrders) {
    constexpr auto SD = VideoView::Matrix::BT601;
    constexpr auto HD = VideoView::Matrix::BT709;
    const ColourCase cases[] = {
        {SD, 16, 128, 128, 0, 0, 0},   {SD, 235, 128, 128, 255, 255, 255}, {SD, 81, 90, 240, 255, 0, 0},
        {SD, 145, 54, 34, 0, 255, 0},  {SD, 41, 240, 110, 0, 0, 255},      {SD, 126, 128, 128, 128, 128, 128},
        {HD, 63, 102, 240, 255, 0, 0}, {HD, 173, 42, 26, 0, 255, 0},       {HD, 32, 240, 118, 0, 0, 255},
        {HD, 235, 128, 128, 255, 255, 255},
    };
    for (auto order : {VideoView::ByteOrder::LumaFirst, VideoView::ByteOrder::ChromaFirst}) {
        for (const ColourCase& c : cases) {
            VideoView view(Rect(0, 0, 8, 4));
            const auto bytes = plainFrame(8, 4, c.y, c.cb, c.cr, order);
            ASSERT_TRUE(view.showFrame(bytes.data(), bytes.size(), 8, 4, order, c.matrix));
            const Color colour = view.currentPicture().colorAtPoint({3, 2});
            EXPECT_TRUE(colour.isClose(Color::rgb255(c.r, c.g, c.b), 0.02))
                << c.y << " " << c.cb << " " << c.cr << (order == VideoView::ByteOrder::LumaFirst ? " yuvs" : " 2vuy");
        }
    }
}

TEST(KitVideoView, PictureLandsInItsRectangleOfTheViewport) {
    auto view = std::make_shared<VideoView>(Rect(0, 0, 100, 80));
    const auto white = plainFrame(4, 2, 235, 128, 128, VideoView::ByteOrder::LumaFirst);
    ASSERT_TRUE(view->showFrame(white.data(), white.size(), 4, 2, VideoView::ByteOrder::LumaFirst));
    // Before a rectangle is set: the frame's own size at the top left.
    EXPECT_EQ(view->pictureRect(), Rect(0, 0, 4, 2));
    Image image = view->imageOfView();
    EXPECT_TRUE(image.colorAtPoint({1, 79}).isClose(Color::rgb255(255, 255, 255), 0.02));
    EXPECT_TRUE(image.colorAtPoint({1, 76}).isClose(Color::black(), 0.02));

    // A picture 40 x 20 at (10, 20) from the top left of a viewport that is the view's upper half.
    view->setPictureRect(Rect(10, 20, 40, 20), Rect(0, 40, 100, 40));
    image = view->imageOfView();
    image.savePNG(kittest::picturesFolder() + "/video-view.png");
    // Lower-left origin: the viewport's top is at 80, the picture from 60 down to 40.
    EXPECT_TRUE(image.colorAtPoint({30, 50}).isClose(Color::rgb255(255, 255, 255), 0.02));
    EXPECT_TRUE(image.colorAtPoint({30, 62}).isClose(Color::black(), 0.02));
    EXPECT_TRUE(image.colorAtPoint({5, 50}).isClose(Color::black(), 0.02));
    EXPECT_TRUE(image.colorAtPoint({30, 30}).isClose(Color::black(), 0.02));

    view->clearFrame();
    EXPECT_FALSE(view->hasFrame());
    EXPECT_TRUE(view->imageOfView().colorAtPoint({30, 50}).isClose(Color::black(), 0.02));
}

TEST(KitVideoView, FramesThatDoNotFitTheirBytesAreRefused) {
    VideoView view(Rect(0, 0, 10, 10));
    const auto bytes = plainFrame(4, 2, 235, 128, 128, VideoView::ByteOrder::LumaFirst);
    EXPECT_FALSE(view.showFrame(bytes.data(), bytes.size() - 1, 4, 2, VideoView::ByteOrder::LumaFirst));
    EXPECT_FALSE(view.showFrame(bytes.data(), bytes.size(), 3, 2, VideoView::ByteOrder::LumaFirst));
    EXPECT_FALSE(view.showFrame(bytes.data(), bytes.size(), 4, 0, VideoView::ByteOrder::LumaFirst));
    EXPECT_FALSE(view.showFrame(nullptr, 16, 4, 2, VideoView::ByteOrder::LumaFirst));
    EXPECT_FALSE(view.hasFrame());
}

}  // namespace
