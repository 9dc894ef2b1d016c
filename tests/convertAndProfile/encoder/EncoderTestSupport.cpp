/*
 * Sets up conversions for tests, runs them and measures what they wrote. A test takes a profile
 * from the bundled catalogue, attaches it to a node, points the settings at a fresh output folder
 * and converts, either directly or on a worker thread while the main loop runs. The output is then
 * judged from outside: ffprobe and ffmpeg run as separate processes and their text or raw samples
 * are parsed into timings, tone positions and descriptions of pauses. Settings, the converter's
 * environment variable and the log file are shared by the whole process, so the helper objects
 * that change them must not outlive the test that needs them.
 */
#include "EncoderTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "support/TestEnvironment.h"

using platform::FileManager;

namespace encoder_test {

namespace {

// ffprobe's "1.033000", read the same whatever the process's locale, so that the runs under a
// decimal-comma locale fail on the program's numbers and never on this reading; 0 for "N/A".
double secondsIn(const std::string& text) {
    // The result of from_chars is ignored on purpose: text that is no number leaves the 0 in
    // place, and reading stops at the first character that does not belong to the number, such as
    // a line end.
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

// The application makes its support folder before the first log line and installs the builders'
// services at start-up; so do the tests.
class PipelineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        DNCreateDirectory(DNAppSupportFolder());
        DAZuruzivInstallBuilderServices();
    }
};
// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it; the variable exists just to have its initialiser run.
[[maybe_unused]] ::testing::Environment* const pipelineEnvironment =
    ::testing::AddGlobalTestEnvironment(new PipelineEnvironment);

std::string profileFolder() {
    return platform::Bundle::main().resourcePath() + "/configFiles/Profiles/Video";
}

std::string logText() {
    // A log that cannot be read counts as empty, so a LogWatch made before the first log line
    // starts at 0.
    auto bytes = FileManager::readFile(DNLogFilePath());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

// The worker starts inside the constructor and uses the object's other fields, which works because
// the thread is declared last in the class and so is built after them. The event counter is
// borrowed and must live until the worker ends.
BackgroundConversion::BackgroundConversion(std::shared_ptr<NXBasicMediaNode> node, std::int32_t titleIndex,
                                           EventCounter* events)
    : worker_([this, node = std::move(node), titleIndex, events] {
          // The result is stored before the done flag is raised, so whoever sees done() return
          // true also reads the final result and not the initial -100.
          result_ = DNVideoZadodededStart(node, titleIndex, EventCounter::callback, events);
          done_ = true;
      }) {}

BackgroundConversion::~BackgroundConversion() {
    // Waits for the conversion to return, however long it takes, and does not run the main loop
    // meanwhile. The worker writes to this object's fields, so they must not go away before it
    // ends.
    worker_.join();
}

// On false the worker is still converting; the destructor will then wait for it.
bool BackgroundConversion::finish(double seconds) {
    return runMainLoopUntil([this] { return done_.load(); }, seconds);
}

// Takes the result of a conversion that has already ended. The count of started events must match
// exactly: one more would mean that another run began after the stop. The checks do not abort, so
// one failing call reports everything left behind.
void expectStoppedWithNothingLeft(std::int32_t result, const EventCounter& events, int runsBegun,
                                  const std::string& outputFolder, const std::string& memberPrefix) {
    EXPECT_NE(result, 0);
    EXPECT_TRUE(DNVideoZadodededLastFailure().empty());  // the user's stop is no failure
    EXPECT_EQ(events.started, runsBegun);
    EXPECT_TRUE(entriesOf(outputFolder).empty());
    EXPECT_TRUE(temporaryEntries(memberPrefix).empty());
}

std::shared_ptr<DNProfile> catalogueProfile(const std::string& name) {
    const std::string path = profileFolder() + "/" + name + ".plist";
    // Checked before parsing so that a misspelt name fails the test with the path it looked for.
    if (!FileManager::fileExists(path)) throw std::runtime_error("no catalogue profile " + path);
    return DNProfile::parserFromContentOfFile(path);
}

// The names come back without the extension: "MP4_H264_profile.plist" gives "MP4_H264_profile",
// the form catalogueProfile() takes. A missing folder gives an empty list.
std::vector<std::string> catalogueFileProfileNames() {
    std::vector<std::string> names;
    for (const std::string& entry :
         entriesOf(std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/Resources/configFiles/Profiles/Video"))
        if (entry.ends_with("_profile.plist")) names.push_back(FileManager::deletingPathExtension(entry));
    return names;
}

std::vector<std::string> catalogueSoundOnlyProfileNames() {
    const std::string folder = std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/Resources/configFiles/Profiles/Video/";
    std::vector<std::string> names;
    for (const std::string& name : catalogueFileProfileNames()) {
        // Parsed from the compile-time folder and not through catalogueProfile(), which asks the
        // main bundle for its path and may be too early for that while test cases are being
        // listed.
        const auto profile = DNProfile::parserFromContentOfFile(folder + name + ".plist");
        if (profile && profile->writesSoundOnly()) names.push_back(name);
    }
    return names;
}

std::shared_ptr<DNFileNode> fileNodeOf(const std::string& mediaName,
                                       const std::shared_ptr<DNProfile>& profile,
                                       const std::string& outputName) {
    auto node = DNFileNode::fileNodeWithFile(media(mediaName), false);
    // Stops here with the media's name, since the lines below use the node without a further
    // check.
    if (!node) throw std::runtime_error("the loader refused " + mediaName);
    node->setProfile(profile);
    node->nodeInfo()->setOutputName(outputName);
    return node;
}

// Builds the description by hand without opening the file, so the tracks are whatever is stated
// here: 25 frames a second and two sound channels. The output name is the file's own without
// folder and extension, "clip" for "/tmp/clip.avi".
std::shared_ptr<DNFileNode> describedNode(const std::string& path, float duration,
                                          const std::shared_ptr<DNProfile>& profile) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath(path);
    auto video = std::make_shared<DNTVideo>();
    video->setWidth(160);
    video->setHeight(120);
    video->setDuration(duration);
    video->setFps(25);
    node->videoTracks().push_back(video);
    auto audio = std::make_shared<DNTAudio>();
    audio->setChannel(2);
    node->audioTracks().push_back(audio);
    node->setSameStreams(true);
    node->setProfile(profile);
    node->nodeInfo()->setOutputName(FileManager::deletingPathExtension(FileManager::lastPathComponent(path)));
    return node;
}

SafeModeSetting::SafeModeSetting(bool on) {
    DNSetting::shareSetting()->mainWindowSetting()->setSafemode(on);
}

// Writes false and not the value found at construction, so objects of this kind should not be
// nested: the inner one would end safe mode for the outer one too.
SafeModeSetting::~SafeModeSetting() {
    DNSetting::shareSetting()->mainWindowSetting()->setSafemode(false);
}

std::shared_ptr<DNFileGroupNode> groupOf(const std::vector<std::shared_ptr<DNFileNode>>& members,
                                         const std::shared_ptr<DNProfile>& profile,
                                         const std::string& outputName) {
    auto group = DNFileGroupNode::fileGroupNodeWithNodes(members);
    group->setProfile(profile);
    group->nodeInfo()->setOutputName(outputName);
    return group;
}

namespace {

// Kept as text so that a time ffprobe does not tell (empty or "N/A") stays distinct from a real
// time of 0.
struct PacketTimes {
    std::string presented, decoded, length;
};

// A packet's presentation time, decoding time and length: the next three of ffprobe's fields.
PacketTimes packetTimesFrom(std::istringstream& fields) {
    // A line with fewer fields leaves the remaining strings empty, which later counts as not told;
    // fields after the third are ignored.
    PacketTimes packet;
    std::getline(fields, packet.presented, ',');
    std::getline(fields, packet.decoded, ',');
    std::getline(fields, packet.length, ',');
    return packet;
}

// Turns packet times into one summary. Starts of 0, 0.04 and 0.08 s, each 0.04 s long, give 3
// packets, 0.12 s, and 0.04 s as both shortest and longest step.
StreamTiming timingOfPackets(const std::vector<PacketTimes>& read) {
    // A program stream's muxer stamps a presentation time only on a frame that starts a packet of
    // its own, and the small frames of a short clip mostly share one: every frame has its decoding
    // time, one frame after another at the same rate.
    const auto told = [](const std::string& time) { return !time.empty() && time != "N/A"; };
    // One missing presentation time moves the whole stream to decoding times. Mixing the two
    // clocks within a stream would produce steps that are not in the file.
    const bool everyPresented =
        std::all_of(read.begin(), read.end(), [&](const PacketTimes& packet) { return told(packet.presented); });
    std::vector<std::pair<double, double>> packets;  // start, length (0 when not told)
    for (const PacketTimes& packet : read) {
        const std::string& start = everyPresented ? packet.presented : packet.decoded;
        // A packet with neither time told is left out of the count as well as of the steps.
        if (!told(start)) continue;
        packets.emplace_back(secondsIn(start), secondsIn(packet.length));
    }
    StreamTiming timing;
    timing.packets = static_cast<int>(packets.size());
    if (packets.empty()) return timing;
    // Packets come in the file's order, which differs from presentation order when frames are
    // coded out of order; unsorted, the steps between them could be negative.
    std::sort(packets.begin(), packets.end());
    // Starts at the largest double so that the first step replaces it; with a single packet there
    // is no step, and it is put back to 0 below.
    timing.shortestStep = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < packets.size(); ++i) {
        const double step = packets[i].first - packets[i - 1].first;
        timing.shortestStep = std::min(timing.shortestStep, step);
        timing.longestStep = std::max(timing.longestStep, step);
    }
    if (packets.size() < 2) timing.shortestStep = 0;
    // A last packet without a length lasts as long as the one before it.
    const double last = packets.back().second > 0 ? packets.back().second : timing.longestStep;
    timing.start = packets.front().first;
    timing.seconds = packets.back().first + last - timing.start;
    return timing;
}

}  // namespace

StreamTiming timingOf(const std::string& path, const char* stream) {
    // The csv writer's p=0 drops the section name, so each line begins directly with the
    // presentation time. A stream that does not exist prints no lines and ends as a timing of 0
    // packets.
    const std::string output = dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
         "packet=pts_time,dts_time,duration_time", "-of", "csv=p=0", path});
    std::vector<PacketTimes> read;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        read.push_back(packetTimesFrom(fields));
    }
    return timingOfPackets(read);
}

std::string continuousCopyOf(const std::string& path) {
    const std::string copy = vantrel::testing::makeTempFolder("continuous") + "/copy.mkv";
    dazuruziv::testing::captureOutput({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-c:v",
                                       "mpeg2video", "-q:v", "2", "-c:a", "pcm_s16le", copy});
    return copy;
}

PictureAndSoundTiming pictureAndSoundTimingOf(const std::string& path) {
    // Lines "stream,INDEX,TYPE" and "packet,STREAM INDEX,PTS,DTS,DURATION", in one run.
    const std::string output = dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-show_entries",
         "stream=index,codec_type:packet=stream_index,pts_time,dts_time,duration_time", "-of", "csv", path});
    // Packets of all streams arrive interleaved and may be printed before the stream lines that
    // tell their types, so they are gathered by index first and picked out after the last line.
    std::map<std::string, std::vector<PacketTimes>> packetsByStream;
    std::string pictureIndex, soundIndex;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string section, index;
        std::getline(fields, section, ',');
        std::getline(fields, index, ',');
        if (section == "packet") {
            packetsByStream[index].push_back(packetTimesFrom(fields));
        } else if (section == "stream") {
            std::string type;
            std::getline(fields, type, ',');
            // The first stream of each type wins, which matches what "v:0" and "a:0" select in
            // timingOf().
            if (type == "video" && pictureIndex.empty()) pictureIndex = index;
            if (type == "audio" && soundIndex.empty()) soundIndex = index;
        }
    }
    PictureAndSoundTiming timing;
    // A file without a picture or without sound keeps the zeros of the default timing for that
    // half.
    if (!pictureIndex.empty()) timing.picture = timingOfPackets(packetsByStream[pictureIndex]);
    if (!soundIndex.empty()) timing.sound = timingOfPackets(packetsByStream[soundIndex]);
    return timing;
}

namespace {

// The time of the first frame the decoder gives of the stream ("v:0", "a:0"), after any lead-in
// the file tells it to drop; 0 when there is none.
double firstFrameTime(const std::string& path, const char* stream) {
    // The read interval ends after one packet, so the file is not decoded to its end just to learn
    // its first time.
    const std::string output = dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-select_streams", stream, "-read_intervals", "%+#1", "-show_entries",
         "frame=pts_time,pkt_dts_time", "-of", "csv=p=0", path});
    std::istringstream fields(output);
    std::string presented, decoded;
    std::getline(fields, presented, ',');
    std::getline(fields, decoded, ',');
    // The fields are split at commas alone, so the second may carry a line end and what follows
    // it; secondsIn() stops before that.
    const std::string& time = presented.empty() || presented == "N/A" ? decoded : presented;
    return secondsIn(time);
}

}  // namespace

// Decodes the sound to 16 kHz mono, slides a 320-sample window over it in steps of 40 samples and
// measures the strength of each frequency in every window. The spans come back in the order of the
// frequencies.
std::vector<ToneSpan> toneSpansOf(const std::string& path, const std::vector<double>& frequencies) {
    constexpr int kRate = 16000;
    constexpr std::size_t kWindow = kRate / 50;  // 20 ms
    constexpr std::size_t kHop = kRate / 400;    // 2.5 ms
    const std::string raw = dazuruziv::testing::captureOutput(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar",
         std::to_string(kRate), "-f", "s16le", "-"});
    // Two bytes make one sample, low byte first.
    std::vector<double> samples(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The unsigned casts keep a byte above 127 from being widened as a negative number and
        // spoiling the other half. Bytes FF FF give 65535, which becomes -1 as a signed 16-bit
        // value.
        const auto low = static_cast<unsigned char>(raw[2 * i]);
        const auto high = static_cast<unsigned char>(raw[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    // Sample 0 is placed on the picture's clock: sound whose first frame is at 0.5 s beside a
    // picture starting at 0.46 s has 0.04 s added to every position.
    const double start = firstFrameTime(path, "a:0") - firstFrameTime(path, "v:0");
    // A Hann window, fading to zero at both edges. Without it the hard cut at the window's ends
    // would leak one tone into the measurement of another.
    std::vector<double> window(kWindow);
    for (std::size_t n = 0; n < kWindow; ++n)
        window[n] = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(n) / static_cast<double>(kWindow));

    std::vector<ToneSpan> spans;
    for (double frequency : frequencies) {
        std::vector<double> levels;
        // Sound shorter than one window yields no levels, and its spans keep the -1 of a tone not
        // heard.
        for (std::size_t at = 0; at + kWindow <= samples.size(); at += kHop) {
            double re = 0, im = 0;
            for (std::size_t n = 0; n < kWindow; ++n) {
                const double phase = 2 * M_PI * frequency * static_cast<double>(n) / kRate;
                re += samples[at + n] * window[n] * std::cos(phase);
                im += samples[at + n] * window[n] * std::sin(phase);
            }
            // Summing the squares of the cosine and sine parts makes the level independent of
            // where in its cycle the tone is. It is a power, growing with the square of the
            // amplitude.
            levels.push_back(re * re + im * im);
        }
        ToneSpan span;
        const double loudest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
        // Half the amplitude: a window half filled with the tone, centred on where it begins.
        for (std::size_t i = 0; loudest > 0 && i < levels.size(); ++i) {
            // Half the amplitude is a quarter of the power, hence the 4. The loop's test for a
            // loudest level above 0 matters in pure silence, where every level of 0 would
            // otherwise pass this comparison.
            if (levels[i] < loudest / 4) continue;
            // Window 4 starts at sample 160 and has its centre at sample 320, which is 0.02 s
            // after the sound's start.
            const double centre = start + static_cast<double>(i * kHop + kWindow / 2) / kRate;
            if (span.begins < 0) span.begins = centre;
            // Moved on by each window that passes, so a gap inside a tone does not end its span.
            span.ends = centre;
        }
        spans.push_back(span);
    }
    return spans;
}

std::vector<ToneSpan> expectTonesWhereExpected(const std::string& path, const std::vector<ExpectedTone>& tones,
                                               double leadInTolerance, double toneTolerance) {
    std::vector<double> frequencies;
    for (const ExpectedTone& tone : tones) frequencies.push_back(tone.hertz);
    const std::vector<ToneSpan> spans = toneSpansOf(path, frequencies);
    // Taken from the first tone that is both expected after 0 and heard. A tone expected at 1 s
    // and heard at 1.021 s gives 0.021 s, and one expected at 2 s must then begin near 2.021 s.
    std::optional<double> leadIn;
    for (std::size_t k = 0; k < tones.size() && !leadIn; ++k)
        if (tones[k].begins > 0 && spans[k].begins >= 0) leadIn = spans[k].begins - tones[k].begins;
    // Also reached when every tone is expected at 0, so the list needs at least one that begins
    // later.
    if (!leadIn) {
        ADD_FAILURE() << "no tone is heard";
        return spans;
    }
    EXPECT_NEAR(*leadIn, 0, leadInTolerance) << "the sound is moved against the picture";
    ::testing::Test::RecordProperty("leadIn", std::to_string(*leadIn));
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const ExpectedTone& tone = tones[k];
        const ToneSpan& span = spans[k];
        SCOPED_TRACE(::testing::Message() << tone.owner << " (" << tone.hertz << " Hz), expected " << tone.begins
                                          << " s to " << tone.ends << " s");
        if (span.begins < 0) {
            ADD_FAILURE() << "its tone is not heard";
            // Goes on to the other tones, so one run names each missing or misplaced member.
            continue;
        }
        // A tone at the very start has no reliable beginning to compare, but its end can still be
        // checked below.
        if (tone.begins > 0) {
            EXPECT_NEAR(span.begins - tone.begins, *leadIn, toneTolerance) << "its tone begins at " << span.begins;
        }
        if (tone.checksEnd) {
            EXPECT_NEAR(span.ends - tone.ends, *leadIn, toneTolerance) << "its tone ends at " << span.ends;
        }
    }
    return spans;
}

namespace {

// In seconds; the shared threshold of the search by timestamps and the search by samples.
constexpr double kShortestPause = 0.005;

void addPause(std::string& pauses, double seconds, double at) {
    if (!pauses.empty()) pauses += "; ";
    pauses += fmt::format("{:.3f} s at {:.3f} s", seconds, at);
}

}  // namespace

// Compares each block's timestamp with the count of samples decoded before it, so it finds gaps in
// the clock even where the samples themselves follow one another without silence. A file without
// sound gives an empty string.
std::string soundTimestampPauses(const std::string& path) {
    const double rate = std::atof(
        dazuruziv::testing::captureOutput({"ffprobe", "-v", "error", "-select_streams", "a:0",
                                           "-show_entries", "stream=sample_rate", "-of", "csv=p=0", path})
            .c_str());
    // Lines "PTS TIME,SAMPLES" of the decoded blocks, in order (and lines of their side data).
    const std::string output = dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_frames", "-show_entries",
         "frame=pts_time,nb_samples", "-of", "csv=p=0", path});
    // How late each block starts against the samples decoded before it, from the first block's time.
    struct Block {
        double start, lateness;
    };
    std::vector<Block> blocks;
    std::optional<double> first;
    long long samples = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        // Keeps lines with exactly one comma, such as "1.021000,1024"; the check below also
        // demands that everything after the comma is a number.
        if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos) continue;
        const std::string time = line.substr(0, comma);
        long long count = 0;
        const char* end = line.data() + line.size();
        if (std::from_chars(line.data() + comma + 1, end, count).ptr != end) continue;
        if (!time.empty() && time != "N/A" && rate > 0) {
            const double start = std::atof(time.c_str());
            if (!first) first = start;
            // At 48000 Hz, with the first block at 0 and 48000 samples decoded since, a block
            // stamped 1.092 s is 0.092 s late.
            blocks.push_back({start, start - *first - static_cast<double>(samples) / rate});
        }
        // Counted for blocks without a time as well; leaving them out would make every later block
        // look late.
        samples += count;
    }
    // A pause keeps every later block late; a block stamped a little off, which the next ones
    // make up for, is none (the Vorbis decoder's blocks around a change of block size).
    std::vector<double> lasting(blocks.size());
    // Works backwards so that each entry is the smallest lateness from that block to the end.
    // Lateness of 0, 0.02, 0, 0.09, 0.09 becomes 0, 0, 0, 0.09, 0.09: the passing 0.02 vanishes
    // and the lasting 0.09 stays.
    for (std::size_t i = blocks.size(); i-- > 0;)
        lasting[i] =
            i + 1 < blocks.size() ? std::min(blocks[i].lateness, lasting[i + 1]) : blocks[i].lateness;
    std::string pauses;
    // The smoothed values never fall, so each rise is a new pause and an earlier one is not
    // reported again. Taking the pause from the block's start gives the moment the sound before it
    // ended: 1.092 s less 0.092 s is 1.000 s.
    for (std::size_t i = 1; i < blocks.size(); ++i)
        if (const double pause = lasting[i] - lasting[i - 1]; pause > kShortestPause)
            addPause(pauses, pause, blocks[i].start - pause);
    return pauses;
}

// Looks at the decoded samples alone and ignores timestamps, the counterpart of
// soundTimestampPauses(). A pause is recorded when sound returns after it, so silence running to
// the end of the file is not reported.
std::string silencesInsideTheSound(const std::string& path) {
    constexpr int kRate = 16000;
    // 1 % of full scale: a tone passes it only for a moment as it crosses zero.
    constexpr int kQuiet = 328;
    const std::string raw =
        dazuruziv::testing::captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0",
                                           "-ac", "1", "-ar", std::to_string(kRate), "-f", "s16le", "-"});
    // A coder's last block may fade the end of the sound out and back in as it rings.
    constexpr double kLastBlock = 0.05;
    const double seconds = static_cast<double>(raw.size() / 2) / kRate;
    std::string pauses;
    // Empty until the first sample above the threshold, which is what keeps a silent lead-in from
    // counting as a pause.
    std::optional<std::size_t> lastSounding;
    for (std::size_t i = 0; 2 * i + 1 < raw.size(); ++i) {
        const auto low = static_cast<unsigned char>(raw[2 * i]);
        const auto high = static_cast<unsigned char>(raw[2 * i + 1]);
        const int sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
        if (std::abs(sample) < kQuiet) continue;
        const double at = static_cast<double>(i) / kRate;
        // Counts the samples strictly between two sounding ones: 16000 and 16369 have 368 between
        // them, 0.023 s at 16 kHz.
        const double quiet = lastSounding ? static_cast<double>(i - *lastSounding - 1) / kRate : 0;
        // Silence that ends within the last 0.05 s is passed over, for the reason given at
        // kLastBlock.
        if (quiet >= kShortestPause && at < seconds - kLastBlock) addPause(pauses, quiet, at - quiet);
        lastSounding = i;
    }
    return pauses;
}

std::string decodingTimeNotForward(const std::string& path) {
    // Lines "STREAM INDEX,DTS,DTS TIME", in the file's order.
    const std::string output =
        dazuruziv::testing::captureOutput({"ffprobe", "-v", "error", "-show_entries",
                                           "packet=stream_index,dts,dts_time", "-of", "csv=p=0", path});
    // Streams are interleaved in the file and each has its own clock, so the last time is
    // remembered per stream.
    std::map<std::string, std::pair<long long, std::string>> lastByStream;
    std::map<std::string, int> countByStream;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string stream, decoded, seconds;
        std::getline(fields, stream, ',');
        std::getline(fields, decoded, ',');
        std::getline(fields, seconds, ',');
        // Counted from 1 and before the check for a missing time, so the number in the message is
        // the packet's real place in its stream.
        const int number = ++countByStream[stream];
        if (decoded.empty() || decoded == "N/A") continue;
        // Compared as whole ticks of the stream's time base; the time in seconds is rounded text
        // and serves for the message.
        const long long time = std::atoll(decoded.c_str());
        const auto last = lastByStream.find(stream);
        // Equal times count as not forward. The search ends at the first such packet.
        if (last != lastByStream.end() && time <= last->second.first)
            return "stream " + stream + " packet " + std::to_string(number) + ": " + seconds + " after " +
                   last->second.second;
        lastByStream[stream] = {time, seconds};
    }
    return {};
}

std::string decodingErrors(const std::string& path) {
    std::string errors;
    // Decodes into the null muxer, so nothing is written. The pipe carries standard output alone,
    // and ffmpeg reports on standard error, hence the redirection.
    const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) errors += buffer;
        // A failing exit status adds a line of its own, so the result is not empty even when
        // ffmpeg fails without a message.
        if (pclose(pipe) != 0) errors += "(the decoder failed)\n";
    }
    return errors;
}

// Adds up over all pictures, one byte to a pixel: two fully white 160x120 frames give 38400.
int brightPixels(const std::string& path) {
    const std::string gray = dazuruziv::testing::captureOutput(
        {"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    int count = 0;
    // Read as unsigned char because a plain char may be signed, and bright values would then turn
    // negative and never count.
    for (unsigned char value : gray) count += value > 128;
    return count;
}

// The setting stays in force after the call. A new folder for each use lets a test take everything
// found there as its own output.
std::string useNewOutputFolder() {
    std::string folder = vantrel::testing::makeTempFolder("output");
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(folder);
    return folder;
}

std::vector<std::string> entriesOf(const std::string& folder) {
    return FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
}

std::vector<std::string> temporaryEntries(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& entry : entriesOf(platform::StandardFolders::userTemporaryFolder()))
        if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
    return found;
}

PacedConverter::PacedConverter() {
    const std::string script = vantrel::testing::testRoot() + "/paced-ffmpeg";
    // The shell is replaced by ffmpeg through exec, so a signal sent to the started process
    // reaches the converter itself. The -re option comes before the engine's own arguments because
    // it applies to the input named after it.
    vantrel::testing::writeFile(script, "#!/bin/sh\nexec ffmpeg -re \"$@\"\n");
    ::chmod(script.c_str(), 0755);
    ::setenv("VANTREL_FFMPEG", script.c_str(), 1);
}

// Removes the variable and does not bring back an earlier value.
PacedConverter::~PacedConverter() {
    ::unsetenv("VANTREL_FFMPEG");
}

// Remembers the log's length in bytes, so what was logged before is left out by position and not
// by content.
LogWatch::LogWatch() : start_(logText().size()) {}

std::string LogWatch::added() const {
    std::string text = logText();
    // A log that has become shorter than at the start gives an empty string; substr() would throw
    // for a position past the end.
    return text.size() > start_ ? text.substr(start_) : std::string();
}

bool runMainLoopUntil(const std::function<bool()>& predicate, double seconds) {
    return platform::RunLoop::main().runUntil(predicate, seconds);
}

}  // namespace encoder_test
