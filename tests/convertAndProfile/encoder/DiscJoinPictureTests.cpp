// Titles of the test DVD with pictures of their own, merged for real on the disc engine: title 1
// is 720x576 at 16:9, title 3 352x288 at 4:3. Whatever the profile keeps of the titles, and
// whether their display aspects are known or not, the joined file has one picture size throughout
// and decodes without a single error; and each title shows at its own shape, or at the one the
// profile sets, in square pixels.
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
// between them whatever the decoder complains of. A frame with side data (H.264's first ones)
// lists it after its size, here as a trailing comma and an empty line.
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
            if (line.empty()) continue;
            int width = 0, height = 0;
            std::sscanf(line.c_str(), "%d,%d", &width, &height);
            const std::string size = std::to_string(width) + "," + std::to_string(height);
            if (width > 0 && height > 0 && (line == size || line == size + ","))
                frames.sizes.insert(size);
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
        const char* profile;
        const char* resolution;
        const char* aspect;
        DNSize aspects[2];  // of titles 1 and 3 as the disc scanner reads them; 0x0 where it reads none
        double shapes[2];   // of titles 1 and 3 as shown; 0 where they are not known
    };
    constexpr double kWide = 16.0 / 9, kNarrow = 4.0 / 3;
    constexpr DNSize kWideTitle{16, 9}, kNarrowTitle{4, 3}, kUnread{0, 0};
    const char *const mpeg4 = "DVD_PCGen_MP4_MPEG4_profile", *const h264 = "DVD_PCGen_AVC_profile";
    for (const Case& test : {
             Case{mpeg4, "keep origin", "keep origin", {kWideTitle, kNarrowTitle}, {kWide, kNarrow}},
             Case{mpeg4, "keep origin", "keep origin", {kUnread, kUnread}, {0, 0}},
             Case{mpeg4, "keep origin", "16x9", {kUnread, kUnread}, {kWide, kWide}},
             Case{mpeg4, "640x480", "keep origin", {kWideTitle, kNarrowTitle}, {kWide, kNarrow}},
             // 720x406, a ratio ffmpeg's "-aspect" holds only to 227:128: H.264 wrote 32767:32766.
             Case{h264, "keep origin", "keep origin", {kWideTitle, kWideTitle}, {kWide, kWide}},
         }) {
        SCOPED_TRACE(std::string(test.profile) + ", " + test.resolution + ", " + test.aspect +
                     (test.aspects[0].width > 0 ? "" : ", no aspects"));
        useNewOutputFolder();
        auto profile = catalogueDVDProfile(test.profile);
        profile->videoResolution()->setCurrentValue(test.resolution);
        profile->videoAspect()->setCurrentValue(test.aspect);
        auto dvd = dvdNodeOf({3, 1, 2}, profile, "Joined", dvdFixtureFolder());
        auto& small = dvd->titleAtIndex(2)->videoTracks().front();
        small->setVideoResolution({352, 288});
        if (test.aspects[0].width > 0)
            dvd->titleAtIndex(0)->videoTracks().front()->setVideoAspect(test.aspects[0]);
        if (test.aspects[1].width > 0) small->setVideoAspect(test.aspects[1]);
        for (const auto& title : dvd->titles()) title->setIsSelected(title->index() != 1);
        dvd->setMergeIntoOne(true);
        auto merged = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
        LogWatch log;

        ASSERT_EQ(DNVideoZadodededStart(merged, -1, nullptr, nullptr), 0) << log.added();
        const std::string output = merged->outputName();
        const auto joined = probe(output);
        EXPECT_NEAR(joined.duration, 5.0, 0.4);
        const DecodedFrames frames = decode(output);
        EXPECT_EQ(frames.sizes.size(), 1u);
        EXPECT_EQ(frames.complaints, "");
        EXPECT_EQ(dvd->profile()->videoAspect()->currentValue(), test.aspect);
        // Every frame here is one of square pixels.
        if (streamOf(joined, "video")) {
            EXPECT_EQ((*streamOf(joined, "video"))["sample_aspect_ratio"], "1:1");
        }
        // Title 1 shows for its first 3 s, title 3 for the 2 s after.
        if (test.shapes[0] > 0)
            expectEachTitleAtItsOwnShape(output, {{1.0, test.shapes[0]}, {4.0, test.shapes[1]}});
    }
}
