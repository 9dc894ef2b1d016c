// Merged DVD titles on the real disc engine, one shipped profile for each family of joining
// runs: titles 1 (720x576, 16:9) and 3 (352x288, 4:3) of the test DVD, each cut to one second,
// converted by the manager into the temporary folder and joined into one file that decodes
// cleanly, lasts both titles, shows each at its own shape, and holds the family's container and
// codecs; and the three titles of
// the disc whose titles each have a tone of their own, joined with every title's pictures and its
// tone where the disc has them. And a stop while the second title converts, which leaves neither a
// process, an output nor a title file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "PictureMeasures.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "model/DNDVDGroupTitle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

// The most a one-second title's file was measured to last past its second: sound is coded in
// whole frames, and an ASF file starts its pictures 25 ms late and lets the sound run on.
constexpr double kTitleOverhang = 0.065;

// Titles 1 and 3 of the test DVD, merged, each cut to its first second.
std::shared_ptr<DNDVDGroupTitle> mergedFirstAndThirdTitle(const std::shared_ptr<DNDVDNode>& dvd) {
    for (const auto& title : dvd->titles()) {
        title->setIsSelected(title->index() != 1);
        const auto setting = title->setting();
        setting->setTrimEnable(true);
        setting->setTrimStartPercent(0);
        // A little over one second: the disc builders truncate the trim to whole seconds.
        setting->setTrimEndPercent(1.1f / static_cast<float>(title->length()));
    }
    dvd->setMergeIntoOne(true);
    return DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
}

std::shared_ptr<DNDVDNode> testDiscWith(const std::shared_ptr<DNProfile>& profile) {
    auto dvd = dvdNodeOf({3, 1, 2}, profile, "Merged", dvdFixtureFolder());
    auto& small = dvd->titleAtIndex(2)->videoTracks().front();
    small->setVideoResolution({352, 288});
    small->setVideoAspect({4, 3});
    dvd->titleAtIndex(0)->videoTracks().front()->setVideoAspect({16, 9});
    return dvd;
}

struct Family {
    const char* profile;
    const char* joinOptions;  // what the family's joining run hands the engine
    const char* container;    // ffprobe's format name
    const char* videoCodec;
    const char* audioCodec;
};

void PrintTo(const Family& family, std::ostream* out) {
    *out << family.profile;
}

class DiscMergeFamilies : public ::testing::TestWithParam<Family> {};

// One shipped profile for each joining run the disc builders have (the transport-stream profiles
// join through the H.264, MPEG-4 and MPEG-2 ones, into the container their file name gives), and
// one whose titles copy the disc's sound, which their join encodes to AC-3.
const Family kFamilies[] = {
    {"DVD_Android_GeneralPad_H264_profile", "-oac faac", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac"},
    {"DVD_PCGen_MP4_MPEG4_profile", "aglobal=1:acodec=libfaac", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac"},
    {"DVD_PCGen_AVC_profile", "-oac faac", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac"},
    {"DVD_PCGen_AVI_MP3_Audio_profile", "-of avi", "avi", "mpeg4", "mp3"},
    {"DVD_PCGen_WMV_MP3_profile", "format=asf", "asf", "wmv2", "mp3"},
    {"DVD_Video_Youtube_FLV_profile", "format=flv", "flv", "flv1", "mp3"},
    {"DVD_PCGen_MPEG2_MP2_profile", "-of mpeg", "mpeg", "mpeg2video", "mp2"},
    {"DVD_TS_Video_H264_profile", "-oac faac", "mpegts", "h264", "aac"},
    {"DVD_PCGen_MPEG_MPEG2_profile", "acodec=ac3:abitrate=448", "mpeg", "mpeg2video", "ac3"},
};

std::string familyName(const ::testing::TestParamInfo<Family>& info) {
    std::string name = info.param.profile;
    name = name.substr(4, name.size() - 4 - 8);  // between "DVD_" and "_profile"
    std::erase(name, '_');
    return name;
}

// Each title's tone must sound from its picture's start to its end, as on the disc, moved by the
// sound coder's lead-in alone: within the 20 ms window the tone is found in and the smearing of a
// coder's block, and by no more than 10 ms more at the last title than at the first. A join that
// carried each title's coded sound with its lead-in and the padding of its last block put every
// title 7 to 45 ms later than the one before.
constexpr double kLeadInTolerance = 0.1;
constexpr double kToneTolerance = 0.02;
constexpr double kDriftTolerance = 0.01;

}  // namespace

TEST_P(DiscMergeFamilies, TitlesOfTwoSizesJoinIntoOneCleanFileOfTheirSummedLength) {
    const Family& family = GetParam();
    DNQVEncoderSetLibraryPath({});
    const std::string folder = useNewOutputFolder();
    auto dvd = testDiscWith(catalogueDVDProfile(family.profile));
    auto merged = mergedFirstAndThirdTitle(dvd);
    EventCounter events;
    LogWatch log;

    ASSERT_EQ(DNVideoZadodededStart(merged, -1, EventCounter::callback, &events), 0) << log.added();
    EXPECT_EQ(events.started, 3);  // two titles and the join
    EXPECT_NE(log.added().find(family.joinOptions), std::string::npos) << log.added();
    const std::string output = merged->outputName();
    ASSERT_EQ(entriesOf(folder), std::vector<std::string>{FileManager::lastPathComponent(output)});
    EXPECT_TRUE(temporaryEntries("kotitles").empty());
    EXPECT_TRUE(temporaryEntries("qvvc").empty());  // the engine's own working folders
    EXPECT_EQ(decodingErrors(output), "");
    const auto result = probe(output);
    ASSERT_TRUE(result.readable);
    EXPECT_EQ(result.format, family.container);
    ASSERT_NE(streamOf(result, "video"), nullptr);
    EXPECT_EQ((*streamOf(result, "video"))["codec_name"], family.videoCodec);
    // Two seconds of pictures, within a frame or two.
    const int frames = std::atoi((*streamOf(result, "video"))["nb_read_frames"].c_str());
    EXPECT_NEAR(frames, 50, 2);
    RecordProperty("frames", frames);
    RecordProperty("seconds", std::to_string(result.duration));
    // Each title starts where the picture of the one before ends; each picture, and the last title's
    // sound, may run a little past its second.
    EXPECT_NEAR(result.duration, 2.0, 2 * kTitleOverhang);
    ASSERT_NE(streamOf(result, "audio"), nullptr);
    EXPECT_EQ((*streamOf(result, "audio"))["codec_name"], family.audioCodec);
    expectEachTitleAtItsOwnShape(output, {{0.5, 16.0 / 9}, {1.5, 4.0 / 3}});
}

TEST_P(DiscMergeFamilies, EachTitleKeepsItsPicturesAndItsSoundWithThemAtEveryJoin) {
    const Family& family = GetParam();
    DNQVEncoderSetLibraryPath({});
    useNewOutputFolder();
    const std::string disc = bilingualDVDFolder();
    auto dvd = dvdNodeOf({1, 1, 1}, catalogueDVDProfile(family.profile), "Merged", disc);
    dvd->setMergeIntoOne(true);
    auto merged = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
    LogWatch log;

    ASSERT_EQ(DNVideoZadodededStart(merged, -1, nullptr, nullptr), 0) << log.added();
    const std::string output = merged->outputName();
    EXPECT_EQ(decodingErrors(output), "");
    const StreamTiming picture = pictureAndSoundTimingOf(output).picture;
    ASSERT_GT(picture.packets, 0);
    // Each title's second in whole frames of the output's rate, not a frame more nor a gap.
    const double frame = picture.seconds / picture.packets;
    const int titleFrames = static_cast<int>(std::lround(1.0 / frame));
    EXPECT_EQ(picture.packets, 3 * titleFrames) << "frames of " << frame << " s";
    EXPECT_NEAR(picture.seconds, 3.0, frame / 2);
    RecordProperty("frames", picture.packets);

    std::vector<ExpectedTone> tones;
    for (int title = 0; title < 3; ++title) {
        const double start = title * titleFrames * frame;
        // The last title's sound may end with a coder's last whole block before the file's end.
        tones.push_back({400.0 + 100 * title, start, start + titleFrames * frame, title < 2,
                         "title " + std::to_string(title + 1)});
    }
    const std::vector<ToneSpan> spans = expectTonesWhereExpected(output, tones, kLeadInTolerance, kToneTolerance);
    // Nor does the sound fall behind a little at every join: the last title's tone starts as soon
    // after its picture as the first title's.
    if (spans.front().begins >= 0 && spans.back().begins >= 0) {
        EXPECT_NEAR(spans.back().begins - tones.back().begins, spans.front().begins - tones.front().begins,
                    kDriftTolerance)
            << "the first title's tone begins at " << spans.front().begins << " s, the last one's at "
            << spans.back().begins << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(EachFamily, DiscMergeFamilies, ::testing::ValuesIn(kFamilies), familyName);

// A disc with a video title (1 s at 30000/1001 frames a second) and a film title (1 s at
// 24000/1001), merged under a profile that keeps the titles' rate: the titles are converted at one
// rate, so that the join that copies them keeps every frame in its place and the sound with it.
TEST(DiscMergeRates, VideoAndFilmTitlesJoinAtOneRateWithPictureAndSoundOfTheirSummedLength) {
    DNQVEncoderSetLibraryPath({});
    useNewOutputFolder();
    auto dvd = dvdNodeOf({1, 1}, catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile"), "Merged",
                         mixedRatesDVDFolder());
    const float rates[] = {29.97f, 23.976f};
    for (const auto& title : dvd->titles()) {
        // As the scanner describes them.
        title->setFps(rates[title->index()]);
        title->videoTracks().front()->setVideoResolution({352, 240});
        title->videoTracks().front()->setVideoAspect({4, 3});
    }
    dvd->setMergeIntoOne(true);
    auto merged = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
    LogWatch log;

    ASSERT_EQ(DNVideoZadodededStart(merged, -1, nullptr, nullptr), 0) << log.added();
    const std::string output = merged->outputName();
    EXPECT_EQ(decodingErrors(output), "");
    const PictureAndSoundTiming timing = pictureAndSoundTimingOf(output);
    const StreamTiming& picture = timing.picture;
    const StreamTiming& sound = timing.sound;
    EXPECT_NEAR(picture.seconds, 2.0, 0.1);
    EXPECT_NEAR(sound.seconds, 2.0, 0.1);
    // One step throughout: each title's picture starts where the one before ends. A title at
    // another rate would have steps of its own, and a title placed after the whole of the file
    // before (whose sound ends in a last block past its picture) a longer step where it starts.
    EXPECT_NEAR(picture.longestStep, picture.shortestStep, 0.0015)
        << "frames " << picture.shortestStep << " s to " << picture.longestStep << " s apart\n"
        << log.added();
}

// The titles convert at the pace of the disc, so that the stop falls inside the second title,
// when the first one's file lies in the temporary folder.
TEST(DiscMergeStop, StopDuringTheSecondTitleLeavesNoProcessNoOutputAndNoTitleFile) {
    DNQVEncoderSetLibraryPath({});
    PacedConverter paced;
    const std::string folder = useNewOutputFolder();
    auto dvd = testDiscWith(catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile"));
    auto merged = mergedFirstAndThirdTitle(dvd);
    dvd->titleAtIndex(2)->setting()->setTrimEnable(false);  // two seconds in which to stop it
    EventCounter events;
    BackgroundConversion conversion(merged, -1, &events);
    ASSERT_TRUE(runMainLoopUntil([&] { return events.started >= 2; }, 60));
    const auto titleFolders = temporaryEntries("kotitles");
    ASSERT_EQ(titleFolders.size(), 1u);
    const auto titleFiles =
        entriesOf(platform::StandardFolders::userTemporaryFolder() + "/" + titleFolders.front());
    EXPECT_NE(std::find(titleFiles.begin(), titleFiles.end(), "Merged_T1.mp4"), titleFiles.end());

    DNVideoZadodededStop();
    EXPECT_TRUE(conversion.finish(5));
    expectStoppedWithNothingLeft(conversion.result(), events, 2, folder, "kotitles");
    EXPECT_TRUE(temporaryEntries("qvvc").empty());
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(merged->outputName().empty());
}
