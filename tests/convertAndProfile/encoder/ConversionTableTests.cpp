// Files as people bring them, each converted with a shipped profile of every builder family the
// way a user converts it: read by the file loader, given the profile as the chooser gives it, and
// converted by the batch through the real engine. ffprobe and ffmpeg then judge the output as a
// player would: the pixel format the target plays, the picture's shape as shown (and the frame a
// format fixes), an H.264 level that holds the stream, the length it decodes to (trims to the
// frame, read from the frame-counter fixture's drawn numbers; every frame where the rate is kept),
// the picture once and the sound, and a decode of the whole file without a complaint. Every
// sound-only profile of the catalogue and the raw DV streams also take sound that varies, whose
// length a reader guessing from the bitrate gets seconds wrong.
//
// The rows run a few to a test process, so the table spreads over the processes that run at once;
// a fixture's own facts are read once a process.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "EncoderTestSupport.h"
#include "PictureMeasures.h"
#include "Utilities/NXAction.h"
#include "assistants/DNFileLoader.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNH264Level.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "panels/NXSoundOnlyProfileRefusal.h"
#include "support/MediaStreams.h"

using namespace encoder_test;

namespace {

struct Fixture {
    const char* name;
    // Whether the first frame shows something at every edge of the picture, so that the picture
    // inside bars can be found (the frame counter starts black).
    bool edgesShow;
    // Whether the file's clock jumps: it lasts as long as it plays, not from its first timestamp to
    // its last.
    bool clockJumps = false;
};

// Made by tests/fixtures/make-converter-media.sh.
const Fixture kFixtures[] = {
    {"silent-1s.mp4", true},        {"frame-counter.mp4", false},  {"flash-mp3.flv", true},
    {"camera-10bit-422.mkv", true}, {"hevc-10bit.mkv", true},      {"1080p.mp4", true},
    {"phone-rotate90.mp4", true},   {"phone-rotate270.mp4", true}, {"pal-sar-64x45.mp4", true},
    {"pal-sar-16x15.mp4", true},    {"square-4x3.mp4", true},      {"variable-rate.mp4", true},
    {"late-picture.mkv", true},     {"clip-0.3s.mp4", true},       {"prores-10bit-422.mov", true},
};
// Long enough that numbering its frames at a steady rate would take more than a second off its
// picture.
constexpr Fixture kSilentVariableRate{"variable-rate-silent.mp4", true};
// Sound that varies as people's does, with quiet and loud parts, which makes the length a raw
// stream's reader guesses from the bitrate of the first packets seconds off.
const Fixture kVaryingSound[] = {
    {"speech-8s.mp4", true}, {"swell-8s.mp4", true}, {"quiet-start-8s.mp4", true}};
// Lengths a check holding files to figures other than their own gets wrong: 3.98 s (whole
// seconds would give 3), a sound starting 1.5 s after its picture (the empty lead is no sound),
// and one frame a second (an encoder's delay starts the picture two seconds after zero).
constexpr Fixture kFractionOfASecond{"fraction-3.98s.mp4", true};
constexpr Fixture kLateSound{"sound-late-1.5s.mp4", true};
constexpr Fixture kOneFrameASecond{"one-frame-a-second.mp4", true};
// What camcorders give: a raw DV file, whose streams carry no ids, and H.264 in a transport stream,
// whose rate the media-information library does not read.
constexpr Fixture kCamcorderDV{"camcorder-pal.dv", true};
constexpr Fixture kCamcorderMTS{"camcorder-25fps.MTS", true};
// An Ogg video, whose streams' serial numbers are no ids the engine selects by.
constexpr Fixture kOggVideo{"theora-vorbis.ogv", true};
// Under a second, which the OGG profile writes with a last packet of a wrapped negative length.
constexpr Fixture kUnderASecondToOgg{"clip-0.773s.mp4", true};
// Recordings whose clock jumps, which start black: 30 s of H.264 in a transport stream and 3 s of a
// DVD's program stream each joined to itself end to end, and a TV recording whose clock jumps 30 s
// ahead halfway, as one that lost its signal for a while.
constexpr Fixture kJoinedTransportStream{"flash-beep-keyframes-10s-joined.ts", false, true};
constexpr Fixture kJoinedProgramStream{"flash-beep-dvd-joined.mpg", false, true};
constexpr Fixture kSignalLost{"flash-beep-tv-signal-lost.ts", false, true};

struct Target {
    std::string profile;  // the catalogue's file name
    int globalID;         // and its ID there
    const char* pixelFormat;
    // The display aspect the profile's frame and aspect flag fix; 0 when the output takes the
    // source's shape.
    double fixedAspect;
    // The frame the profile fixes; 0 where it follows the picture.
    int frameWidth = 0, frameHeight = 0;
};

// One profile of each builder family, and both DVD profiles.
const Target kTargets[] = {
    {"MP4_H264_profile", 5001001, "yuv420p", 0},
    {"MKV_profile", 5003001, "yuv420p", 0},
    {"MOV_H264_profile", 5002001, "yuv420p", 0},
    {"3GP_profile", 5009001, "yuv420p", 4.0 / 3},
    {"AVI_profile", 5004001, "yuv420p", 0},
    {"FLV_profile", 5006001, "yuv420p", 0},
    {"WebM_profile", 5008001, "yuv420p", 0},
    {"WMV_profile", 5005001, "yuv420p", 0},
    {"MPEG2_profile", 5007001, "yuv420p", 0},
    {"ProRes_422_profile", 5053003, "yuv422p10le", 0},
    {"DV_PAL_profile", 5054001, "yuv420p", 4.0 / 3},
    {"Phone_MP4_profile", 3001001, "yuv420p", 16.0 / 9},
    {"MP3_profile", 13001001, "", 0},
    {"DVD_PAL_profile", 5026001, "yuv420p", 16.0 / 9},
    {"DVD_NTSC_profile", 5026002, "yuv420p", 16.0 / 9},
};
// The picture profiles whose files are raw streams, without a container that records the length.
const Target kVOBTarget{"VOB_profile", 5025001, "yuv420p", 0};
const Target kVideoCDTarget{"VCD_profile", 5023002, "yuv420p", 4.0 / 3, 352, 288};
const Target kRawPictureTargets[] = {
    {"DV_PAL_profile", 5054001, "yuv420p", 4.0 / 3},
    {"DV_NTSC_profile", 5054002, "yuv411p", 4.0 / 3},
};

// Seconds of the source; the frame counter runs at 20 frames a second.
struct Trim {
    double start;
    double length;
};
constexpr double kCounterRate = 20;

struct Row {
    Fixture fixture;
    Target target;
    std::optional<Trim> trim;
    bool safeMode = false;
    // The output holds the source's frames, neither fewer nor more: the profile keeps its rate.
    bool keepsEveryFrame = false;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.fixture.name << " with " << row.target.profile;
}

std::string rowName(const Row& row) {
    std::string name = row.target.profile + "_from_" + row.fixture.name;
    if (row.trim) name += row.trim->length < 1 ? "_trimmed_under_a_second" : "_trimmed";
    if (row.safeMode) name += "_safe_mode";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

const Target& targetNamed(std::string_view profile) {
    for (const Target& target : kTargets)
        if (profile == target.profile) return target;
    throw std::invalid_argument("no target " + std::string(profile));
}

const Fixture& fixtureNamed(std::string_view name) {
    for (const Fixture& fixture : kFixtures)
        if (name == fixture.name) return fixture;
    throw std::invalid_argument("no fixture " + std::string(name));
}

// Every sound-only profile of the shipped catalogue, read when the rows are listed.
std::vector<Target> soundOnlyTargets() {
    std::vector<Target> targets;
    const std::string folder =
        std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/Resources/configFiles/Profiles/Video/";
    for (const std::string& name : catalogueSoundOnlyProfileNames())
        targets.push_back(
            {name, DNProfile::parserFromContentOfFile(folder + name + ".plist")->GlobalID(), "", 0});
    return targets;
}

std::vector<Row> tableRows() {
    std::vector<Row> rows;
    for (const Fixture& fixture : kFixtures) {
        // The frame counter is there for its trims: a start and length off whole seconds.
        const bool counter = fixture.name == std::string_view("frame-counter.mp4");
        for (const Target& target : kTargets)
            rows.push_back({fixture, target, counter ? std::optional<Trim>(Trim{1.35, 1.5}) : std::nullopt});
    }
    // Trims shorter than a second, which once converted the whole clip.
    for (const char* profile : {"MP4_H264_profile", "DVD_NTSC_profile", "WebM_profile"})
        rows.push_back({fixtureNamed("frame-counter.mp4"), targetNamed(profile), Trim{0.5, 0.4}});
    // Safe mode numbers the frames anew at a steady rate, which a variable rate does not have: it
    // keeps their times.
    for (const char* profile : {"MP4_H264_profile", "AVI_profile", "MPEG2_profile", "DVD_PAL_profile"}) {
        rows.push_back({fixtureNamed("variable-rate.mp4"), targetNamed(profile), std::nullopt, true});
        rows.push_back({kSilentVariableRate, targetNamed(profile), std::nullopt, true});
    }
    // A camcorder's files at the source's rate, each picture once.
    for (const char* profile : {"DV_PAL_profile", "MP4_H264_profile", "MKV_profile"})
        rows.push_back({kCamcorderDV, targetNamed(profile), std::nullopt, false, true});
    for (const char* profile : {"MPEG2_profile", "MP4_H264_profile", "AVI_profile"})
        rows.push_back({kCamcorderMTS, targetNamed(profile), std::nullopt, false, true});
    rows.push_back({kCamcorderMTS, kVOBTarget, std::nullopt, false, true});
    rows.push_back({kOggVideo, targetNamed("DVD_PAL_profile"), std::nullopt});
    rows.push_back({kUnderASecondToOgg, Target{"OGG_profile", 13006001, "", 0}, std::nullopt});
    // The Video CD's own frame, a wide picture letterboxed in it.
    rows.push_back({fixtureNamed("1080p.mp4"), kVideoCDTarget, std::nullopt});
    // Every sound-only output and every raw one, whose container does not record its length.
    const std::vector<Target> soundOnly = soundOnlyTargets();
    for (const Fixture& fixture : kVaryingSound) {
        for (const Target& target : soundOnly) rows.push_back({fixture, target, std::nullopt});
        for (const Target& target : kRawPictureTargets) rows.push_back({fixture, target, std::nullopt});
    }
    // Every sound-only output of a length with a fraction, whole and trimmed to its end, and of a
    // sound that starts after its picture.
    for (const Target& target : soundOnly) {
        rows.push_back({kFractionOfASecond, target, std::nullopt});
        rows.push_back({kFractionOfASecond, target, Trim{0.99, 2.99}});
        rows.push_back({kLateSound, target, std::nullopt});
    }
    for (const Target& target : kTargets) rows.push_back({kOneFrameASecond, target, std::nullopt});
    // Whole, as long as they play, and kept.
    rows.push_back({kJoinedTransportStream, targetNamed("MP4_H264_profile"), std::nullopt});
    rows.push_back({kJoinedProgramStream, targetNamed("MP4_H264_profile"), std::nullopt});
    for (const char* profile : {"MP4_H264_profile", "AVI_profile", "DVD_PAL_profile", "MP3_profile"})
        rows.push_back({kSignalLost, targetNamed(profile), std::nullopt});
    rows.push_back({kSignalLost, targetNamed("MP4_H264_profile"), std::nullopt, true});
    return rows;
}

class LoadedList : public platform::Object {
public:
    void addNode(std::shared_ptr<NXBasicMediaNode> node) { nodes.push_back(std::move(node)); }
    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
};

// The file as the loader hands it to the media list; null when the loader passed it over.
std::shared_ptr<DNFileNode> loadedNode(const std::string& path) {
    auto loader = std::make_shared<DNFileLoader>();
    auto list = std::make_shared<LoadedList>();
    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
        {path}, NXAction::actionWithTarget(list, &LoadedList::addNode));
    runMainLoopUntil([&] { return !loader->isLoading(); }, 60);
    return list->nodes.size() == 1 ? std::dynamic_pointer_cast<DNFileNode>(list->nodes.front()) : nullptr;
}

// The batch on a worker thread, as the progress sheet runs it, with the main loop turning.
std::shared_ptr<NXBatchConverter> convertedInBatch(const std::shared_ptr<NXBasicMediaNode>& node) {
    auto batch = std::make_shared<NXBatchConverter>();
    batch->setMediaFiles({node});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        batch->convertVideos();
        done = true;
    });
    runMainLoopUntil([&] { return done.load(); }, 100);
    worker.join();
    return batch;
}

bool within(double value, double expected, double fraction) {
    return std::abs(value / expected - 1) <= fraction;
}

void expectPictureOfTheTarget(const Row& row, const PictureFacts& source, const PictureFacts& output,
                              const DecodedFile& decoded) {
    EXPECT_EQ(output.pixelFormat, row.target.pixelFormat);
    if (row.target.frameWidth > 0) {
        EXPECT_EQ(output.width, row.target.frameWidth);
        EXPECT_EQ(output.height, row.target.frameHeight);
    }
    if (output.codec == "h264") {
        EXPECT_GE(output.level, DNLeastH264Level(output.width, output.height, output.framesPerSecond, 10))
            << output.width << "x" << output.height << " at " << output.framesPerSecond;
    }

    // The frame as shown has the source's shape, or the one the profile fixes; either way the
    // picture inside any bars keeps the source's shape.
    const double shown = output.displayAspect(), wanted = source.displayAspect();
    EXPECT_TRUE(within(shown, wanted, 0.01) ||
                (row.target.fixedAspect > 0 && within(shown, row.target.fixedAspect, 0.01)))
        << "shown " << shown << ", the source " << wanted << ", the profile's " << row.target.fixedAspect;
    if (!row.fixture.edgesShow) return;
    const std::optional<double> inside = pictureAspectInsideBars(decoded.firstFrame, output);
    ASSERT_TRUE(inside.has_value()) << "the first frame is black";
    EXPECT_TRUE(within(*inside, wanted, 0.03))
        << "the picture inside the bars " << *inside << ", the source " << wanted;
}

void expectTrimmedFrames(const Trim& trim, const DecodedFile& decoded) {
    const std::vector<int> numbers = drawnFrameNumbers(decoded.shrunkFrames);
    ASSERT_FALSE(numbers.empty());
    EXPECT_NEAR(numbers.front(), trim.start * kCounterRate, 1) << "the first frame";
    EXPECT_NEAR(numbers.back(), (trim.start + trim.length) * kCounterRate - 1, 1) << "the last frame";
}

// The source's length or its trim's; a sound-only output's, its sound's, which may start after
// its picture.
double expectedSeconds(const Row& row, const MediaFacts& source, bool soundOnly) {
    if (row.trim) return row.trim->length;
    return soundOnly && source.soundSeconds > 0 ? source.soundSeconds : source.seconds;
}

// The facts of a fixture, read once a process: rows of one fixture share a process.
const MediaFacts& sourceFactsOf(const std::string& path) {
    static std::map<std::string, MediaFacts> known;
    auto found = known.find(path);
    if (found == known.end()) found = known.emplace(path, mediaFactsOf(path)).first;
    return found->second;
}

// The frames the file's first picture decodes to.
long decodedFrames(const std::string& path) {
    const auto read = vantrel::testing::readMediaStreams(path, vantrel::testing::CountFrames::Yes);
    for (const auto& stream : read.streams)
        if (stream.count("codec_type") && stream.at("codec_type") == "video" &&
            stream.count("nb_read_frames"))
            return std::atol(stream.at("nb_read_frames").c_str());
    return 0;
}

class ConversionTable : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(ConversionTable, TheOutputPlaysOnTheTargetWithTheSourcesShapeLengthAndSound) {
    const Row& row = GetParam();
    const std::string source = media(row.fixture.name);
    const MediaFacts& before = sourceFactsOf(row.fixture.clockJumps ? continuousCopyOf(source) : source);
    ASSERT_GT(before.seconds, 0) << "no fixture " << source;
    ASSERT_TRUE(before.picture.has_value());

    auto node = loadedNode(source);
    ASSERT_NE(node, nullptr) << "the loader passed over " << row.fixture.name;
    auto profile = catalogueProfile(row.target.profile);
    ASSERT_EQ(profile->GlobalID(), row.target.globalID);

    // The chooser refuses a sound-only profile for a source without sound; the source keeps the
    // profile it had (none, in a fresh run).
    const bool soundOnly = NXProfileWritesSoundOnly(*profile);
    const std::shared_ptr<DNProfile> had = node->profile();
    const auto refused = NXGiveProfileToNodes(profile, {node});
    if (soundOnly && !before.sound) {
        EXPECT_EQ(refused, std::vector<std::shared_ptr<NXBasicMediaNode>>{node});
        EXPECT_EQ(node->profile(), had);
        return;
    }
    ASSERT_TRUE(refused.empty());

    if (row.trim) {
        // As the editor places it, on the file's clock.
        const double length = node->lengthSeconds();
        node->setting()->setTrimEnable(true);
        node->setting()->setTrimStartPercent(static_cast<float>(row.trim->start / length));
        node->setting()->setTrimEndPercent(static_cast<float>((row.trim->start + row.trim->length) / length));
    }
    const std::string folder = useNewOutputFolder();
    std::shared_ptr<NXBatchConverter> batch;
    {
        SafeModeSetting safeMode(row.safeMode);
        batch = convertedInBatch(node);
    }
    for (const NXConvertFailedItem& failed : batch->failedItems())
        ADD_FAILURE() << failed.name << " failed: " << failed.failure.reason << " " << failed.failure.detail;
    ASSERT_EQ(batch->convertedOutputs().size(), 1u);
    const std::string output = batch->convertedOutputs().front();
    ASSERT_EQ(entriesOf(folder).size(), 1u) << "nothing but the output is left";

    const MediaFacts after = mediaFactsOf(output);
    const bool picture = after.picture && !soundOnly;
    const DecodedFile decoded = decodedToTheEnd(output, !picture   ? DecodeAlso::Nothing
                                                        : row.trim ? DecodeAlso::FirstAndShrunkFrames
                                                                   : DecodeAlso::FirstFrame);
    EXPECT_EQ(decoded.complaints, "");
    EXPECT_EQ(after.sound, before.sound) << "the source's sound, and no more";
    EXPECT_EQ(after.picture.has_value(), !soundOnly);
    EXPECT_NEAR(decoded.seconds, expectedSeconds(row, before, soundOnly), soundOnly && row.trim ? 0.1 : 1.0);
    if (picture) {
        EXPECT_EQ(after.pictureStreams, 1) << "the source's picture, once";
        expectPictureOfTheTarget(row, *before.picture, *after.picture, decoded);
        if (row.trim) expectTrimmedFrames(*row.trim, decoded);
        if (row.keepsEveryFrame) {
            EXPECT_NEAR(decodedFrames(output), decodedFrames(source), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FixturesByFamilies, ConversionTable, ::testing::ValuesIn(tableRows()),
                         [](const auto& info) { return rowName(info.param); });

// A silent file loaded while the last profile used writes sound alone gets a picture profile: the
// newest one the user converted with, else the one the catalogue recommends. A file with sound
// keeps the sound-only profile.
TEST(ConversionTableLoading, ASilentSourceLoadedAfterASoundOnlyProfileGetsAPictureProfile) {
    auto& manager = DNProfileManager::profileManager();
    manager.recordCurrentUsingProfile(catalogueProfile("MP3_profile"), DNProfileTypeVideo);
    struct Case {
        const char* what;
        const char* fixture;
        std::vector<const char*> convertedWith;  // before the load, oldest first
        int globalID;
    };
    const Case cases[] = {
        {"silent, nothing converted yet", "silent-1s.mp4", {}, 5001001},
        {"with sound", "clip-1s.mp4", {}, 13001001},
        {"silent, after a MOV", "silent-1s.mp4", {"MOV_H264_profile"}, 5002001},
        {"silent, after a MOV and then an MP3", "silent-1s.mp4", {"MP3_profile"}, 5002001},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (const char* profile : test.convertedWith)
            manager.addRecentUseProfile(catalogueProfile(profile), DNProfileTypeVideo);
        auto node = loadedNode(media(test.fixture));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->profile(), nullptr);
        EXPECT_EQ(node->profile()->GlobalID(), test.globalID);
    }
}

namespace {

// Sources with several sound tracks, each its own tone (tests/fixtures/make-converter-media.sh),
// and the track a user chose: the output holds that track, and the picture listed, whichever the
// engine would take by itself (the most channels, the largest picture) and whichever order the
// engine reads the tracks in.
struct TrackRow {
    const char* fixture;
    const char* profile;
    int audioIndex;  // in the list
    double tone;     // Hz, of the track chosen
    bool safeMode = false;
    int width = 160;  // of the picture listed first
};

void PrintTo(const TrackRow& row, std::ostream* out) {
    *out << row.fixture << " track " << row.audioIndex << " with " << row.profile;
}

const TrackRow kTrackRows[] = {
    // English mono, German stereo, French 5.1: English.
    {"three-languages.ts", "MP4_H264_profile", 0, 440},
    {"three-languages.ts", "MKV_profile", 0, 440},
    {"three-languages.ts", "WebM_profile", 0, 440},
    {"three-languages.ts", "MPEG2_profile", 1, 660},
    // Listed [French], [English] by their serial numbers; the engine reads English first.
    {"falling-serials.ogv", "MP4_H264_profile", 1, 440},
    {"falling-serials.ogv", "MKV_profile", 0, 880},
    // Listed 0x1c0, 0x1c1; the engine reads 0x1c1 first, whose packets come first.
    {"second-track-first.mpg", "MP4_H264_profile", 0, 440},
    {"second-track-first.mpg", "MP4_H264_profile", 0, 440, true},
    {"second-track-first.mpg", "MP3_profile", 0, 440},
    {"second-track-first.mpg", "AVI_profile", 1, 880},
    // Two programmes: the first one's picture with its sound, not the larger picture.
    {"two-programmes.ts", "MP4_H264_profile", 0, 440},
    {"two-programmes.ts", "MKV_profile", 0, 440},
};

// The tone of the output's first sound, from how often its samples rise through zero between the
// first rise and the last (a sound may start or end in silence).
double toneOf(const std::string& path) {
    constexpr int kRate = 8000;
    const std::string samples =
        dazuruziv::testing::captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0",
                                           "-ac", "1", "-ar", std::to_string(kRate), "-f", "s16le", "-"});
    const std::size_t count = samples.size() / 2;
    if (count < kRate / 2) return 0;
    long rises = 0;
    std::size_t first = 0, last = 0;
    std::int16_t before = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, samples.data() + 2 * i, 2);
        if (i > 0 && before < 0 && sample >= 0) {
            if (rises++ == 0) first = i;
            last = i;
        }
        before = sample;
    }
    return rises < 2 ? 0 : static_cast<double>(rises - 1) * kRate / static_cast<double>(last - first);
}

class ChosenTrackTable : public ::testing::TestWithParam<TrackRow> {};

}  // namespace

TEST_P(ChosenTrackTable, TheOutputHoldsTheTrackChosenAndThePictureListed) {
    const TrackRow& row = GetParam();
    auto node = loadedNode(media(row.fixture));
    ASSERT_NE(node, nullptr) << "the loader passed over " << row.fixture;
    ASSERT_GT(node->audioTracks().size(), static_cast<std::size_t>(row.audioIndex));
    ASSERT_TRUE(NXGiveProfileToNodes(catalogueProfile(row.profile), {node}).empty());
    node->setting()->setAudioIndex(row.audioIndex);

    useNewOutputFolder();
    std::shared_ptr<NXBatchConverter> batch;
    {
        SafeModeSetting safeMode(row.safeMode);
        batch = convertedInBatch(node);
    }
    ASSERT_EQ(batch->convertedOutputs().size(), 1u);
    const std::string output = batch->convertedOutputs().front();
    EXPECT_NEAR(toneOf(output), row.tone, row.tone * 0.05) << "the tone of the sound converted";
    const MediaFacts facts = mediaFactsOf(output);
    if (row.profile != std::string_view("MP3_profile")) {
        ASSERT_TRUE(facts.picture.has_value());
        EXPECT_EQ(facts.picture->width, row.width) << "the picture converted";
    }
}

INSTANTIATE_TEST_SUITE_P(SoundTracks, ChosenTrackTable, ::testing::ValuesIn(kTrackRows),
                         [](const auto& info) {
                             std::string name = std::string(info.param.profile) + "_from_" +
                                                info.param.fixture + "_track_" +
                                                std::to_string(info.param.audioIndex);
                             if (info.param.safeMode) name += "_safe_mode";
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
