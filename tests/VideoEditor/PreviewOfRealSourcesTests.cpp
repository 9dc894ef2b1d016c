// The preview of real phone and PAL clips against the picture the converter's decoder makes of
// them: the frame as coded, shaped by what the file's display matrix and sample aspect say, must
// be the upright, square-pixel picture. And the preview of a camera's raw stream as the player
// program plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "ControlsTestSupport.h"
#include "KitTestSupport.h"
#include "VideoEditor/NXEditMovieView.h"
#include "VideoEditor/NXViewRenderControl.h"
#include "model/DNFileNode.h"
#include "model/DNTVideo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelImage.h"

using namespace platform;

namespace {

std::string media(const std::string& name) {
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command =
            std::string("'") + DAZURUZIV_FIXTURE_SCRIPT + "' '" + DAZURUZIV_FIXTURE_DIR + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    });
    return std::string(DAZURUZIV_FIXTURE_DIR) + "/" + name;
}

// The first frame as a picture: as coded, or as the decoder shows it (turned, square pixels).
PixelImage firstFrame(const std::string& source, bool asShown) {
    const std::string picture = std::string(DAZURUZIV_FIXTURE_DIR) + "/.preview-" +
                                (asShown ? "shown-" : "coded-") +
                                source.substr(source.find_last_of('/') + 1) + ".png";
    const std::string command = std::string("ffmpeg -v error -y ") + (asShown ? "" : "-noautorotate ") +
                                "-i '" + source + "' " + (asShown ? "-vf scale=iw*sar:ih,setsar=1 " : "") +
                                "-frames:v 1 '" + picture + "'";
    if (std::system(command.c_str()) != 0) return {};
    return PixelImage::fromFile(picture);
}

double meanDifference(const PixelImage& a, const PixelImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const PixelColor p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::fabs(p.red - q.red) + std::fabs(p.green - q.green) + std::fabs(p.blue - q.blue);
        }
    return sum / (3.0 * a.width() * a.height());
}

// The number frame-counter.mp4's picture tells: the tens in the left half's grey, 16 + 20 x the
// digit, the units in the right half's.
int counterNumber(const PixelImage& frame) {
    auto digit = [&](int x) {
        return int(std::lround((frame.pixel(x, frame.height() / 2).green * 255 - 16) / 20));
    };
    return 10 * digit(frame.width() / 4) + digit(frame.width() * 3 / 4);
}

// The preview of `fixture`, a frame-counter.mp4 made raw, opened with a trim from 2 s.
void expectPreviewedFromTheTrimStart(const char* fixture) {
    SCOPED_TRACE(fixture);
    auto node = DNFileNode::fileNodeWithFile(media(fixture), false);
    ASSERT_NE(node, nullptr);
    const auto view = std::make_shared<NXEditMovieView>(Rect(0, 0, 64, 48));
    auto control = std::make_shared<NXViewRenderControl>();
    control->setOriginalView(view);
    control->setScaleVideoSize(Size(64, 48));
    control->setDuration(4);
    control->setLimitedLeftTime_LimitedRight(2, 4);
    control->auto_detect_video_format_with_node(node);
    control->playVideoWidthParams(node->NXQVPlayerPlaybackParameters());

    int first = -1, last = -1;
    const auto shown = [&] {
        const FilterImage frame = view->currentVideoFrame();
        if (!frame || frame->isEmpty()) return false;
        last = counterNumber(*frame);
        if (first < 0) first = last;
        return true;
    };
    ASSERT_TRUE(RunLoop::main().runUntil(shown, 20)) << "no picture";
    // At 20 frames a second; the loop may look once a frame or two late.
    EXPECT_GE(first, 40);
    EXPECT_LE(first, 42);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return shown() && last >= 50; }, 10))
        << "stopped at frame " << last;
    EXPECT_GT(control->currentPlaybackTime(), 2.0f);
    EXPECT_LT(control->currentPlaybackTime(), 4.0f);
    control->terminatePlayer();
}

}  // namespace

// A raw stream carries no times: the player counts them. The preview starts at the trim's frame
// and plays on from there on the trim's clock.
TEST(EditMovieViewRealSources, ARawStreamPreviewsFromTheTrimStartAndPlaysOnItsClock) {
    for (const char* fixture : {"frame-counter.h264", "frame-counter.hevc"})
        expectPreviewedFromTheTrimStart(fixture);
}

TEST(EditMovieViewRealSources, ThePreviewIsThePictureAsShown) {
    for (const char* fixture :
         {"phone-rotate90.mp4", "phone-rotate270.mp4", "pal-sar-64x45.mp4", "pal-sar-16x15.mp4"}) {
        SCOPED_TRACE(fixture);
        const std::string source = media(fixture);
        auto node = DNFileNode::fileNodeWithFile(source, false);
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(node->videoTracks().empty());
        const DNTVideo& track = *node->videoTracks().front();
        auto coded = std::make_shared<const PixelImage>(firstFrame(source, false));
        const PixelImage shown = firstFrame(source, true);
        ASSERT_FALSE(coded->isEmpty());
        ASSERT_FALSE(shown.isEmpty());
        ASSERT_NE(Size(coded->width(), coded->height()), Size(shown.width(), shown.height()));
        // The model's size, which crops and watermarks are fractions of, is the shown one.
        const DNSize frameSize = node->resolutionOfSelectedVideoTrack();
        EXPECT_NEAR(frameSize.width, shown.width(), 0.5);
        EXPECT_NEAR(frameSize.height, shown.height(), 0.5);

        const auto view = std::make_shared<NXEditMovieView>(Rect(0, 0, 100, 100));
        view->setSourceShape(track.rotation(), track.sampleAspect());
        const FilterImage preview = view->resultOfImageFilterFromImage(coded);
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->width(), shown.width());
        ASSERT_EQ(preview->height(), shown.height());
        // The test picture's colour bars and its counter leave no room for a wrong turn.
        EXPECT_LT(meanDifference(*preview, shown), 0.04);

        // Drawn in the editor's 4:3 preview area: bars at the sides of a standing picture, above
        // and below a wide one.
        view->setFrame(Rect(0, 0, 240, 180));
        view->setCurrentVideoFrame(coded);
        const auto drawn = controlstest::record(*view)->records(DrawingRecord::Kind::Image);
        ASSERT_EQ(drawn.size(), 1u);
        const double scale = std::min(240.0 / shown.width(), 180.0 / shown.height());
        EXPECT_NEAR(drawn[0].rect.size.width, shown.width() * scale, 0.01);
        EXPECT_NEAR(drawn[0].rect.size.height, shown.height() * scale, 0.01);
        EXPECT_NEAR(drawn[0].rect.midX(), 120, 0.01);
        EXPECT_NEAR(drawn[0].rect.midY(), 90, 0.01);
        view->imageOfView().savePNG(kittest::picturesFolder() + "/preview-" + fixture + ".png");
    }
}
