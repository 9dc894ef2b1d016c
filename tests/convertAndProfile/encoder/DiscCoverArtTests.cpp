// The DVD's fetched cover after a title converted for real on the disc engine from the test DVD:
// an MP4 output carries it as attached artwork, a Matroska output of the same title does not, and
// both are whole, playable files with nothing left beside them.
#include <gtest/gtest.h>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

std::shared_ptr<DNImage> coverPicture() {
    const std::string path = vantrel::testing::makeTempFolder("cover") + "/cover.png";
    dazuruziv::testing::captureOutput({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       "color=c=orange:size=96x128", "-frames:v", "1", path});
    const platform::Image image = platform::Image::fromFile(path);
    if (!image.isValid()) return nullptr;
    return std::make_shared<DNImage>(image, platform::Size(96, 128));
}

// The size of the attached picture; empty when there is none.
std::string artworkOf(const std::string& path) {
    return dazuruziv::testing::captureOutput(
               {"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                "stream=width,height:stream_disposition=attached_pic", "-of", "compact=p=0:nk=1", path})
                       .find("96|128|1") != std::string::npos
               ? "96x128"
               : "";
}

}  // namespace

TEST(DiscCoverArt, AnMP4TitleCarriesTheCoverAndAMatroskaTitleDoesNot) {
    DNQVEncoderSetLibraryPath({});
    const auto cover = coverPicture();
    ASSERT_TRUE(cover);
    struct Case {
        const char* suffix;
        const char* container;  // as ffprobe names it
        const char* artwork;
    };
    for (const Case& test :
         {Case{"mp4", "mov,mp4,m4a,3gp,3g2,mj2", "96x128"}, Case{"mkv", "matroska,webm", ""}}) {
        SCOPED_TRACE(test.suffix);
        const std::string folder = useNewOutputFolder();
        auto profile = catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile")->copy();
        profile->setFileNameSuffix(test.suffix);
        auto dvd = dvdNodeOf({3, 1, 2}, profile, "Covered", dvdFixtureFolder());
        dvd->setThumbnail(cover);
        dvd->setDvdCover(true);
        LogWatch log;

        ASSERT_EQ(DNVideoZadodededStart(dvd, 1, nullptr, nullptr), 0) << log.added();
        const std::string output = dvd->titleAtIndex(1)->outputName();
        EXPECT_EQ(FileManager::pathExtension(output), test.suffix);
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{FileManager::lastPathComponent(output)});
        const auto result = probe(output);
        ASSERT_TRUE(result.readable);
        EXPECT_EQ(result.format, test.container);
        EXPECT_NEAR(result.duration, 1.0, 0.3);
        EXPECT_EQ(artworkOf(output), test.artwork);
        EXPECT_TRUE(temporaryEntries("dt_").empty());
    }
}
