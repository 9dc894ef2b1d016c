// The preview of real phone and PAL clips against the picture the converter's decoder makes of
// them: the frame as coded, shaped by what the file's display matrix and sample aspect say, must
// be the upright, square-pixel picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "ControlsTestSupport.h"
#include "KitTestSupport.h"
#include "VideoEditor/NXEditMovieView.h"
#include "model/DNFileNode.h"
#include "model/DNTVideo.h"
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

}  // namespace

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
