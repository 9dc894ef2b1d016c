// Titles of the test DVD with pictures of their own, merged for real on the disc engine: title 1
// is 720x576 at 16:9, title 3 352x288 at 4:3. Whatever the profile keeps of the titles, and
// whether their display aspects are known or not, the joined file has one picture size throughout
// and decodes without a single error; and each title shows at its own shape, or at the one the
// profile sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "PictureMeasures.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "model/DNDVDGroupTitle.h"

using namespace encoder_test;

namespace {

// Every frame the decoder reads from the file: its size, one line a frame ("1024,576"), and
// between them whatever the decoder complains of.
struct DecodedFrames {
    std::set<std::string> sizes;
    std::string complaints;
};

DecodedFrames decode(const std::string& path) {
    DecodedFrames frames;
    const std::string command =
        "ffprobe -v error -select_streams v -show_entries frame=width,height -of csv=p=0 '" + path + "' 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            int width = 0, height = 0;
            char rest = 0;
            if (std::sscanf(line.c_str(), "%d,%d%c", &width, &height, &rest) == 2)
                frames.sizes.insert(line);
            else
                frames.complaints += line + "\n";
        }
        pclose(pipe);
    }
    return frames;
}

}  // namespace

TEST(DiscJoinPicture, TitlesOfOtherSizesAndAspectsJoinIntoOnePictureSize) {
    DNQVEncoderSetLibraryPath({});
    struct Case {
        const char* resolution;
        const char* aspect;
        bool aspectsKnown;  // the titles' display aspects as the disc scanner reads them, else none
        double shapes[2];   // of titles 1 and 3 as shown; 0 where they are not known
    };
    constexpr double kWide = 16.0 / 9, kNarrow = 4.0 / 3;
    for (const Case& test : {Case{"keep origin", "keep origin", true, {kWide, kNarrow}},
                             Case{"keep origin", "keep origin", false, {0, 0}},
                             Case{"keep origin", "16x9", false, {kWide, kWide}},
                             Case{"640x480", "keep origin", true, {kWide, kNarrow}}}) {
        SCOPED_TRACE(std::string(test.resolution) + ", " + test.aspect +
                     (test.aspectsKnown ? "" : ", no aspects"));
        useNewOutputFolder();
        auto profile = catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile");
        profile->videoResolution()->setCurrentValue(test.resolution);
        profile->videoAspect()->setCurrentValue(test.aspect);
        auto dvd = dvdNodeOf({3, 1, 2}, profile, "Joined", dvdFixtureFolder());
        auto& small = dvd->titleAtIndex(2)->videoTracks().front();
        small->setVideoResolution({352, 288});
        if (test.aspectsKnown) {
            dvd->titleAtIndex(0)->videoTracks().front()->setVideoAspect({16, 9});
            small->setVideoAspect({4, 3});
        }
        for (const auto& title : dvd->titles()) title->setIsSelected(title->index() != 1);
        dvd->setMergeIntoOne(true);
        auto merged = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
        LogWatch log;

        ASSERT_EQ(DNVideoZadodededStart(merged, -1, nullptr, nullptr), 0) << log.added();
        const std::string output = merged->outputName();
        EXPECT_NEAR(probe(output).duration, 5.0, 0.4);
        const DecodedFrames frames = decode(output);
        EXPECT_EQ(frames.sizes.size(), 1u);
        EXPECT_EQ(frames.complaints, "");
        EXPECT_EQ(dvd->profile()->videoAspect()->currentValue(), test.aspect);
        // Title 1 shows for its first 3 s, title 3 for the 2 s after.
        if (test.shapes[0] > 0)
            expectEachTitleAtItsOwnShape(output, {{1.0, test.shapes[0]}, {4.0, test.shapes[1]}});
    }
}
