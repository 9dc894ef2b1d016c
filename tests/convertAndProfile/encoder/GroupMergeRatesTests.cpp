// Groups of files at other frame rates and sizes, with and without sound, joined for real by the
// conversion manager and the general converter engine, for one shipped profile of every family of
// video builders. Members: a second each at 30 fps without sound (192x108), 25 fps (160x120),
// 30000/1001 fps (160x120) and a variable rate (192x108), the last three with sound; and, without
// any sound, 30000/1001 fps (192x108) and 25 fps (160x120). The joined file's picture and sound,
// as ffprobe reads their packets, each last the members' pictures added up, its frames follow
// one another at one rate, every stream's decoding times run forward and ffmpeg decodes it without
// an error.
#include <gtest/gtest.h>

#include <ostream>

#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "platform/foundation/FileManager.h"

using namespace encoder_test;

namespace {

constexpr double kLengthTolerance = 0.1;

struct Family {
    const char* profile;
    // The family's frame is fixed, or the profile's resolution is set to keep the members' own
    // (an HD profile offers only large frames, which would cost the test seconds).
    bool keepSize;
};

enum class Members { MixedRatesWithAndWithoutSound, PictureOnly };

struct MergeCase {
    Family family;
    Members members;
};

std::vector<std::string> memberFiles(Members members) {
    if (members == Members::PictureOnly) return {"ntsc-192x108-silent.mp4", "silent-1s.mp4"};
    // The first without sound: the join takes its streams from the first file.
    return {"rate30-192x108-silent.mp4", "clip-1s.mp4", "ntsc-160x120.mp4", "variable-rate-192x108.mp4"};
}

std::string caseName(const MergeCase& test) {
    std::string name = test.family.profile;
    name = name.substr(0, name.size() - std::string("_profile").size());
    std::erase(name, '_');
    return name + (test.members == Members::PictureOnly ? "_PictureOnly" : "_MixedRates");
}

void PrintTo(const MergeCase& test, std::ostream* out) {
    *out << caseName(test);
}

// One shipped profile for every video builder whose groups are joined.
const Family kFamilies[] = {
    {"MP4_H264_profile", false},     {"HD_MP4_H264_profile", true},  {"MOV_H264_profile", false},
    {"MP4_MPEG4_profile", false},    {"MP4_MP3_profile", false},     {"MKV_profile", false},
    {"HD_MKV_profile", true},        {"AVI_profile", false},         {"WMV_profile", false},
    {"ASF_profile", false},          {"WebM_profile", false},        {"FLV_profile", false},
    {"F4V_profile", false},          {"RM_profile", false},
    {"3GP_profile", false},          {"3G2_profile", false},
    {"MPEG1_profile", false},
    {"MPEG2_profile", false},
    {"MPEG2_AC3_profile", false},
    {"VOB_profile", false},
    {"DVD_PAL_profile", false},      {"DVD_NTSC_profile", false},    {"ProRes_422LT_profile", false},
    {"DV_PAL_profile", false},       {"DV_NTSC_profile", false},
    // SWF_profile is left out: ffmpeg's SWF reader gives the join no packet at all, at one rate
    // or many, with or without sound.
};

std::vector<MergeCase> everyCase() {
    std::vector<MergeCase> cases;
    for (const Family& family : kFamilies)
        for (Members members : {Members::MixedRatesWithAndWithoutSound, Members::PictureOnly})
            cases.push_back({family, members});
    return cases;
}

class GroupMergeRates : public ::testing::TestWithParam<MergeCase> {};

}  // namespace

TEST_P(GroupMergeRates, PictureAndSoundEachLastTheMembersAddedUpAtOneRate) {
    const MergeCase& test = GetParam();
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile(test.family.profile);
    if (test.family.keepSize) profile->videoResolution()->setCurrentValue("keep origin");
    std::vector<std::shared_ptr<DNFileNode>> members;
    double seconds = 0;
    bool sound = false;
    for (const std::string& file : memberFiles(test.members)) {
        members.push_back(fileNodeOf(file, profile, file));
        seconds += members.back()->selectedVideoTrack()->duration();
        sound = sound || members.back()->selectedAudioTrack() != nullptr;
    }
    auto group = groupOf(members, profile, "Joined");
    LogWatch log;

    ASSERT_EQ(DNVideoZadodededStart(group, 0, nullptr, nullptr), 0)
        << DNVideoZadodededLastFailure().reason << " " << DNVideoZadodededLastFailure().detail << "\n"
        << log.added();
    const std::string output = group->outputName();
    ASSERT_EQ(entriesOf(folder), std::vector<std::string>{platform::FileManager::lastPathComponent(output)});

    const PictureAndSoundTiming timing = pictureAndSoundTimingOf(output);
    const StreamTiming& picture = timing.picture;
    ASSERT_GT(picture.packets, 0);
    EXPECT_NEAR(picture.seconds, seconds, kLengthTolerance);
    // One rate throughout: no member's frames squeezed in or spread out (ASF and FLV count time in
    // milliseconds, so a step may be a millisecond off).
    EXPECT_NEAR(picture.longestStep, picture.shortestStep, 0.0015)
        << "frames " << picture.shortestStep << " s to " << picture.longestStep << " s apart";
    const StreamTiming& audio = timing.sound;
    if (sound) {
        ASSERT_GT(audio.packets, 0);
        EXPECT_NEAR(audio.seconds, seconds, kLengthTolerance);
    } else {
        EXPECT_EQ(audio.packets, 0);
    }
    // Time runs forward across every join: a member's last block of sound, which runs on past its
    // picture, does not overlap the next member's first.
    EXPECT_EQ(decodingTimeNotForward(output), "");
    EXPECT_EQ(decodingErrors(output), "");
    RecordProperty("picture", std::to_string(picture.seconds));
    RecordProperty("sound", std::to_string(audio.seconds));
    RecordProperty("expected", std::to_string(seconds));
}

INSTANTIATE_TEST_SUITE_P(EachFamily, GroupMergeRates, ::testing::ValuesIn(everyCase()),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return caseName(info.param); });
