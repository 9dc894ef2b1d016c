// Groups of files at other frame rates and sizes, with and without sound, joined for real by the
// conversion manager and the general converter engine, for one shipped profile of every family of
// video builders. Members: a second each at 30 fps without sound (192x108), 25 fps (160x120),
// 30000/1001 fps (160x120) and a variable rate (192x108), the last three with sound, each a tone of
// its own; without any sound, 30000/1001 fps (192x108) and 25 fps (160x120); and twelve of half a
// second (32x24, 10 fps), each with a tone of its own. The joined file's picture and sound, as
// ffprobe reads their packets, each last the members' pictures added up, its frames follow one
// another at one rate, every stream's decoding times run forward, ffmpeg decodes it without an
// error, the sound is coded as the profile asks, and each member's tone, decoded in order, sounds
// from its picture's start to its end.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EncoderTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "platform/foundation/FileManager.h"

using namespace encoder_test;

namespace {

constexpr double kLengthTolerance = 0.1;
// A sound coder may move every sound by its own lead-in, which a container without a record of it
// keeps (the MP3 encoder's 1105 samples, 25 ms at 44.1 kHz); the WMA decoder stamps its first block
// two blocks of 2048 samples (93 ms at 44.1 kHz) after the sound it holds. The joins must add
// nothing to it.
constexpr double kLeadInTolerance = 0.1;
// Each member's tone begins and ends where its picture does, after that lead-in: within the 20 ms
// window the tone is found in, and the smearing of a coder's block around a sudden change of
// tone. A join that kept each member's lead-in and last block put the next one 20 to 45 ms late,
// and more at every join.
constexpr double kToneTolerance = 0.02;

struct Family {
    const char* profile;
    // The family's frame is fixed, or the profile's resolution is set to keep the members' own
    // (an HD profile offers only large frames, which would cost the test seconds).
    bool keepSize;
    // The sound coder the profile asks for, as ffprobe names it.
    const char* soundCodec;
};

enum class Members { MixedRatesWithAndWithoutSound, PictureOnly, ManyShortTones, ShortPicture, LatePicture };

// A beep of a member's sound, `at` seconds into the member, `seconds` long.
struct Beep {
    double hertz, at, seconds;
};

struct Member {
    std::string file;
    double toneHertz;  // 0: no tone from the picture's start to its end
    std::vector<Beep> beeps = {};
};

struct MergeCase {
    Family family;
    Members members;
};

std::vector<Member> membersOf(Members members) {
    if (members == Members::PictureOnly) return {{"ntsc-192x108-silent.mp4", 0}, {"silent-1s.mp4", 0}};
    // A member whose sound runs two seconds past its picture keeps it whole, its last picture
    // held over the rest: a beep under the picture and one in each second after it.
    if (members == Members::ShortPicture)
        return {{"picture-1s-beeps-3s.mp4", 0, {{660, 0.4, 0.2}, {990, 1.4, 0.2}, {1320, 2.4, 0.2}}},
                {"clip-1s.mp4", 440}};
    // A member whose picture starts half a second after its sound, which it keeps, its first
    // picture held over it, after a member without sound.
    if (members == Members::LatePicture) return {{"silent-1s.mp4", 0}, {"late-picture.mkv", 440}};
    if (members == Members::ManyShortTones) {
        std::vector<Member> many;
        for (int hertz = 400; hertz <= 2050; hertz += 150)
            many.push_back({"tone-0.5s-" + std::to_string(hertz) + ".mp4", static_cast<double>(hertz)});
        return many;
    }
    // The first without sound: the join takes its streams from the first file.
    return {{"rate30-192x108-silent.mp4", 0},
            {"clip-1s.mp4", 440},
            {"ntsc-160x120.mp4", 550},
            {"variable-rate-192x108.mp4", 770}};
}

std::string caseName(const MergeCase& test) {
    std::string name = test.family.profile;
    name = name.substr(0, name.size() - std::string("_profile").size());
    std::erase(name, '_');
    switch (test.members) {
        case Members::PictureOnly:
            return name + "_PictureOnly";
        case Members::ManyShortTones:
            return name + "_ManyShortTones";
        case Members::ShortPicture:
            return name + "_ShortPicture";
        case Members::LatePicture:
            return name + "_LatePicture";
        default:
            return name + "_MixedRates";
    }
}

void PrintTo(const MergeCase& test, std::ostream* out) {
    *out << caseName(test);
}

// One shipped profile for every video builder whose groups are joined, and the device profiles
// of the MP4 builders' other containers (m4v).
const Family kFamilies[] = {
    {"MP4_H264_profile", false, "aac"},      {"HD_MP4_H264_profile", true, "aac"},
    {"MOV_H264_profile", false, "aac"},      {"Phone_MP4_profile", false, "aac"},
    {"MP4_MPEG4_profile", false, "aac"},     {"Player_MPEG4_profile", false, "aac"},
    {"MP4_MP3_profile", false, "mp3"},       {"MKV_profile", false, "aac"},
    {"HD_MKV_profile", true, "aac"},         {"AVI_profile", false, "mp3"},
    {"WMV_profile", false, "wmav2"},         {"ASF_profile", false, "wmav2"},
    {"WebM_profile", false, "vorbis"},       {"FLV_profile", false, "mp3"},
    {"F4V_profile", false, "mp3"},           {"RM_profile", false, "ac3"},
    {"3GP_profile", false, "aac"},           {"3G2_profile", false, "aac"},
    {"MPEG1_profile", false, "mp2"},         {"MPEG2_profile", false, "mp2"},
    {"MPEG2_AC3_profile", false, "ac3"},     {"VOB_profile", false, "mp2"},
    {"DVD_PAL_profile", false, "ac3"},       {"DVD_NTSC_profile", false, "ac3"},
    {"ProRes_422LT_profile", false, "aac"},  {"DV_PAL_profile", false, "pcm_s16le"},
    {"DV_NTSC_profile", false, "pcm_s16le"},  {"SWF_profile", false, "mp3"},
};

// The many short members for the families whose joins differ in how they carry the sound: the
// MP4 and MOV files, which record the coder's lead-in, and the containers that keep it.
bool joinsManyShortMembers(const Family& family) {
    for (const char* profile : {"MP4_H264_profile", "MOV_H264_profile", "Player_MPEG4_profile", "MKV_profile",
                                "AVI_profile", "WMV_profile", "WebM_profile", "MPEG2_AC3_profile"})
        if (std::string(family.profile) == profile) return true;
    return false;
}

std::vector<MergeCase> everyCase() {
    std::vector<MergeCase> cases;
    for (const Family& family : kFamilies) {
        for (Members members : {Members::MixedRatesWithAndWithoutSound, Members::PictureOnly, Members::ShortPicture,
                                Members::LatePicture})
            cases.push_back({family, members});
        if (joinsManyShortMembers(family)) cases.push_back({family, Members::ManyShortTones});
    }
    return cases;
}

// The profile's sample rate, when it names one.
std::string sampleRateOf(const DNProfile& profile) {
    const auto& option = profile.audioSampleRate();
    const std::optional<std::string> rate = option ? option->currentValue() : std::nullopt;
    return rate && !DNIsKeepOrigin(rate) ? *rate : std::string();
}

// How long a member lasts in the join: its picture held over a lead of sound before it, and over
// the rest of a sound that runs on past it.
double memberSeconds(const DNFileNode& member) {
    return static_cast<double>(DNJoinMemberMilliseconds(member)) / 1000.0;
}

// Each member's picture starts where the one before ends, a whole number of the joined frames
// long; its tone must sound from there to its picture's end (the last member's own sound may end
// before its picture), and each of its beeps where it lies in the member.
void expectEachToneWithItsPicture(const std::string& output, const std::vector<Member>& sounds,
                                  const std::vector<std::shared_ptr<DNFileNode>>& members,
                                  const StreamTiming& picture) {
    const double frame = picture.seconds / picture.packets;
    std::vector<ExpectedTone> tones;
    double start = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // The last ends with the joined picture, whichever way its length was rounded to frames.
        const double end = i + 1 == sounds.size()
                               ? picture.seconds
                               : start + std::round(memberSeconds(*members[i]) / frame) * frame;
        const std::string owner = "member " + std::to_string(i + 1);
        if (sounds[i].toneHertz > 0)
            tones.push_back({sounds[i].toneHertz, start, end, i + 1 < sounds.size(), owner});
        for (const Beep& beep : sounds[i].beeps)
            tones.push_back({beep.hertz, start + beep.at, start + beep.at + beep.seconds, true,
                             owner + " beep at " + std::to_string(beep.at) + " s"});
        start = end;
    }
    expectTonesWhereExpected(output, tones, kLeadInTolerance, kToneTolerance);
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
    for (const Member& member : membersOf(test.members)) {
        members.push_back(fileNodeOf(member.file, profile, member.file));
        seconds += memberSeconds(*members.back());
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
        const auto probed = probe(output);
        const auto* coded = streamOf(probed, "audio");
        ASSERT_NE(coded, nullptr);
        EXPECT_EQ((*coded)["codec_name"], test.family.soundCodec);
        if (const std::string rate = sampleRateOf(*profile); !rate.empty()) {
            EXPECT_EQ((*coded)["sample_rate"], rate);
        }
        expectEachToneWithItsPicture(output, membersOf(test.members), members, picture);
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

namespace {

// A member of a sound-only join: how long it lasts in the join, and its tone (0: not followed).
struct SoundOnlyMember {
    const char* file;
    double seconds;
    double toneHertz;
};

struct SoundOnlyMembers {
    const char* name;
    std::vector<SoundOnlyMember> members;
    // One tone throughout, which falls silent nowhere between its start and its end.
    bool steady = false;
    // The bits per sample of the deepest member, which a lossless join keeps (0: not followed).
    int depth = 0;
};

const SoundOnlyMembers kSoundOnlyMembers[] = {
    // Lengths that are no whole seconds: 3.98 s, 1.5 s of sound beside a second of picture, and 1 s.
    {"Fractions",
     {{"fraction-3.98s.mp4", 3.98, 0}, {"sound-outlasts-picture.mp4", 1.5, 0}, {"clip-1s.mp4", 1.0, 0}}},
    // A member without sound between two with: silence as long as its picture where it stands,
    // before 3 s of sound beside a second of picture.
    {"MemberWithoutSound",
     {{"clip-1s.mp4", 1.0, 440}, {"silent-1s.mp4", 1.0, 0}, {"picture-1s-sound-3s.mp4", 3.0, 660}}},
    // One steady tone in three pieces: a pause at a join is heard.
    {"SteadyTone",
     {{"steady-tone-1s.mkv", 1.0, 0}, {"steady-tone-1.5s.mkv", 1.5, 0}, {"steady-tone-1s.mkv", 1.0, 0}},
     true,
     16},
    // The same with its longer piece in 24 bits after a 16-bit one.
    {"SteadyToneDeeperAfter16Bits",
     {{"steady-tone-1s.mkv", 1.0, 0}, {"steady-tone-1.5s-24bit.mkv", 1.5, 0}, {"steady-tone-1s.mkv", 1.0, 0}},
     true,
     24},
    // The same pieces as a phone or a camera codes them (AAC in MP4), whose decoded sound runs a
    // block past the length the file records.
    {"SteadyToneCodedAsAAC",
     {{"steady-tone-1s.mp4", 1.0, 0}, {"steady-tone-1.5s.mp4", 1.5, 0}, {"steady-tone-1s.mp4", 1.0, 0}},
     true},
};

struct SoundOnlyCase {
    std::string profile;
    const SoundOnlyMembers* members;
};

std::vector<SoundOnlyCase> everySoundOnlyCase() {
    std::vector<SoundOnlyCase> cases;
    for (const std::string& profile : catalogueSoundOnlyProfileNames())
        for (const SoundOnlyMembers& members : kSoundOnlyMembers) cases.push_back({profile, &members});
    return cases;
}

void PrintTo(const SoundOnlyCase& test, std::ostream* out) {
    *out << test.profile << " " << test.members->name;
}

// How many of a sound's bits, from the highest, its decoded samples use.
int bitsUsed(const std::string& path) {
    const std::string raw = dazuruziv::testing::captureOutput(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s32le", "-"});
    std::uint32_t used = 0;
    for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) {
        std::uint32_t sample = 0;
        std::memcpy(&sample, raw.data() + i, 4);
        used |= sample;
    }
    return used ? 32 - std::countr_zero(used) : 0;
}

class SoundOnlyJoin : public ::testing::TestWithParam<SoundOnlyCase> {};

}  // namespace

// The members join into a file as long as their sounds added up, which the output check keeps;
// each followed tone sounds where its member stands in the join.
TEST_P(SoundOnlyJoin, LastsTheMembersSoundsAddedUp) {
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile(GetParam().profile);
    std::vector<std::shared_ptr<DNFileNode>> members;
    double seconds = 0;
    for (const SoundOnlyMember& member : GetParam().members->members) {
        members.push_back(fileNodeOf(member.file, profile, member.file));
        seconds += member.seconds;
    }
    auto group = groupOf(members, profile, "Joined");
    LogWatch log;

    ASSERT_EQ(DNVideoZadodededStart(group, 0, nullptr, nullptr), 0)
        << DNVideoZadodededLastFailure().reason << " " << DNVideoZadodededLastFailure().detail << "\n"
        << log.added();
    const std::string output = group->outputName();
    ASSERT_EQ(entriesOf(folder), std::vector<std::string>{platform::FileManager::lastPathComponent(output)});
    // The join's coder adds its own lead-in and last block, and members whose sound is coded
    // bring their last blocks too (a few hundredths of a second each); a steady tone's pieces
    // are exact.
    EXPECT_NEAR(dazuruziv::testing::decodedSeconds(output), seconds, GetParam().members->steady ? 0.1 : 0.25);
    // No pause where one member meets the next, in the timestamps a player follows or in the sound.
    EXPECT_EQ(soundTimestampPauses(output), "");
    if (GetParam().members->steady) {
        EXPECT_EQ(silencesInsideTheSound(output), "");
    }
    // A lossless join is as deep as its deepest member, which it keeps whole, and no deeper.
    if (const int depth = GetParam().members->depth) {
        const auto probed = probe(output);
        const auto& sound = *streamOf(probed, "audio");
        if (sound["codec_name"] == "flac" || sound["codec_name"] == "alac") {
            EXPECT_EQ(sound["bits_per_raw_sample"], std::to_string(depth));
            EXPECT_EQ(bitsUsed(output), depth);
        }
    }
    // Where each followed tone should sound: from where its member starts in the join to its end,
    // give or take the lead-ins and last blocks of the members before it.
    constexpr double kToneTolerance = 0.2;
    std::vector<double> hertz;
    std::vector<std::pair<double, double>> expected;
    double start = 0;
    for (const SoundOnlyMember& member : GetParam().members->members) {
        if (member.toneHertz > 0) {
            hertz.push_back(member.toneHertz);
            expected.emplace_back(start, start + member.seconds);
        }
        start += member.seconds;
    }
    const std::vector<ToneSpan> heard = hertz.empty() ? std::vector<ToneSpan>{} : toneSpansOf(output, hertz);
    for (std::size_t i = 0; i < hertz.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << hertz[i] << " Hz, expected " << expected[i].first << " s to "
                                          << expected[i].second << " s");
        EXPECT_NEAR(heard[i].begins, expected[i].first, kToneTolerance) << "it begins at " << heard[i].begins;
        EXPECT_NEAR(heard[i].ends, expected[i].second, kToneTolerance) << "it ends at " << heard[i].ends;
        RecordProperty("tone" + std::to_string(static_cast<int>(hertz[i])),
                       std::to_string(heard[i].begins) + " to " + std::to_string(heard[i].ends));
    }
}

INSTANTIATE_TEST_SUITE_P(EachSoundOnlyProfile, SoundOnlyJoin, ::testing::ValuesIn(everySoundOnlyCase()),
                         [](const ::testing::TestParamInfo<SoundOnlyCase>& info) {
                             return info.param.profile + "_" + info.param.members->name;
                         });
