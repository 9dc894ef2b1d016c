// The capture layer for real: generated sources registered as a camera and a sound input run
// through the whole session (preview, levels, the movie writer), and the movies are read back.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/capture/CaptureDevices.h"
#include "platform/capture/CaptureLibrary.h"
#include "platform/capture/CapturePresets.h"
#include "platform/capture/CaptureSession.h"
#include "platform/capture/MediaCaptureSession.h"
#include "platform/capture/MovieWriter.h"
#include "platform/foundation/RunLoop.h"
#include "support/MountedFolder.h"
#include "support/TestEnvironment.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

using namespace platform::capture;

namespace {

// The defaults describe a file that could not be opened: no names, no size, no frames. An empty
// audio name likewise means that the movie has no sound track.
struct MovieFacts {
    std::string video, audio;
    int width = 0, height = 0, frames = 0;
    double seconds = 0;
    double soundSeconds = 0;  // the sound track's samples, the encoder's lead-in and padding too
};

// What a movie holds, read back by counting its packets.
MovieFacts readMovie(const std::string& path) {
    MovieFacts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return facts;
    avformat_find_stream_info(format, nullptr);
    int videoIndex = -1, audioIndex = -1;
    // If there were several streams of a kind, the last would be taken; the movies written here
    // are expected to have at most one of each.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex = static_cast<int>(i);
            facts.video = avcodec_get_name(p->codec_id);
            facts.width = p->width;
            facts.height = p->height;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            audioIndex = static_cast<int>(i);
            facts.audio = avcodec_get_name(p->codec_id);
        }
    }
    AVPacket* packet = av_packet_alloc();
    int64_t lastEnd = 0, soundDuration = 0;
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            ++facts.frames;
            // Packets come in decode order, so the last one read need not be the last one shown;
            // hence the maximum. At 15 pictures a second, 30 pictures end at 29/15 + 1/15 = 2
            // seconds.
            lastEnd = std::max(lastEnd, packet->pts + packet->duration);
        } else if (packet->stream_index == audioIndex) {
            // The durations are added up rather than taken from the last timestamp, so a gap in
            // the sound makes the sum smaller instead of going unnoticed.
            soundDuration += packet->duration;
        }
        av_packet_unref(packet);
    }
    // The sums are in units of each stream's time base until here. The index is checked because
    // without such a stream there is no time base to read.
    if (videoIndex >= 0) facts.seconds = lastEnd * av_q2d(format->streams[videoIndex]->time_base);
    if (audioIndex >= 0) facts.soundSeconds = soundDuration * av_q2d(format->streams[audioIndex]->time_base);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return facts;
}

// Every packet of a movie decoded: whether its pictures all come out whole.
struct DecodedMovie {
    // Pictures are counted as they leave the decoder and failures as packets it refuses. Packets
    // of any stream but the chosen video stream count as sound.
    int pictures = 0, failedPackets = 0, soundPackets = 0;
    bool readToTheEnd = false;  // reading stopped at the end of the file, not at damage
};

DecodedMovie decodeMovie(const std::string& path) {
    DecodedMovie movie;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return movie;
    avformat_find_stream_info(format, nullptr);
    // Without a video stream this is a negative error code. It matches no packet's stream index,
    // so the decoder, which then stays null, is not touched in the loop below.
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (videoIndex >= 0) {
        const AVCodecParameters* parameters = format->streams[videoIndex]->codecpar;
        decoder = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
        avcodec_parameters_to_context(decoder, parameters);
        // This makes the decoder report damage as an error instead of patching over it, so that a
        // cut picture shows up in failedPackets. It has to be set before the decoder is opened.
        decoder->err_recognition = AV_EF_EXPLODE;
        avcodec_open2(decoder, nullptr, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The decoder may give back none, one or several pictures for a packet. Taking all that are
    // ready after each send also leaves it room to accept the next packet.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) ++movie.pictures;
    };
    int result = 0;
    while ((result = av_read_frame(format, packet)) >= 0) {
        if (packet->stream_index == videoIndex) {
            if (avcodec_send_packet(decoder, packet) < 0) ++movie.failedPackets;
            receive();
        } else {
            ++movie.soundPackets;
        }
        av_packet_unref(packet);
    }
    // av_read_frame ends the loop with a negative result both at the end and on a read error; only
    // the end-of-file code means that the whole movie was read.
    movie.readToTheEnd = result == AVERROR_EOF;
    if (decoder) {
        // A null packet tells the decoder that no more data will come, so it releases the pictures
        // it still holds back for reordering. Without it the count could fall short by those.
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return movie;
}

// Each stream's packets in file order: their decode and presentation times in seconds.
struct PacketTimes {
    // Both times are in seconds, already multiplied by the time base. They mean something only
    // when known is true.
    double dts = 0, pts = 0;
    bool known = false;
};
using StreamPackets = std::map<int, std::vector<PacketTimes>>;

StreamPackets readPacketTimes(const std::string& path) {
    StreamPackets streams;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return streams;
    avformat_find_stream_info(format, nullptr);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // Each stream has a time base of its own, so the factor is looked up for the packet's
        // stream.
        const double base = av_q2d(format->streams[packet->stream_index]->time_base);
        streams[packet->stream_index].push_back(
            {packet->dts * base, packet->pts * base,
             packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return streams;
}

// What is wrong with a movie's timestamps, one line a fault: every stream starts at zero, its
// decode times rise strictly from the first packet and no presentation time comes twice, as a
// player needs them.
std::vector<std::string> timestampFaults(const std::string& path) {
    // The result is a list of texts so that a test can compare it with an empty list and have all
    // faults printed at once. A file that yields no packet is a fault too; otherwise an unreadable
    // movie would pass as faultless.
    const StreamPackets streams = readPacketTimes(path);
    if (streams.empty()) return {"no packet can be read"};
    std::vector<std::string> faults;
    for (const auto& [stream, packets] : streams) {
        // Presentation times are collected per stream, since sound and pictures may well share the
        // same instant.
        std::set<double> shown;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            const std::string where = fmt::format("stream {} packet {}", stream, i);
            if (!packets[i].known) faults.push_back(where + " has no timestamp");
            // The exact comparison with zero is sound, because a timestamp of 0 times any time
            // base is exactly 0.
            if (i == 0 && packets[i].dts != 0)
                faults.push_back(fmt::format("{} starts at {}", where, packets[i].dts));
            if (i > 0 && packets[i].dts <= packets[i - 1].dts)
                faults.push_back(
                    fmt::format("{}: dts {} after {}", where, packets[i].dts, packets[i - 1].dts));
            // Equal timestamps of a stream are multiplied by the same factor and give identical
            // doubles, so the set finds repeats without a tolerance.
            if (!shown.insert(packets[i].pts).second)
                faults.push_back(fmt::format("{}: pts {} again", where, packets[i].pts));
        }
    }
    return faults;
}

const char* kCamera = "test:camera";
const char* kTone = "test:tone";

class CaptureSessionTest : public ::testing::Test {
protected:
    // Each test starts with the two sources registered and a new session, but with no input
    // chosen. Tests that need another camera or sound register it under the same ID before they
    // choose it.
    void SetUp() override {
        // Left half blue, right half red: a mirrored picture shows red on the left.
        registerTestSource(DeviceKind::Camera, kCamera, "Test Pattern",
                           "color=c=red:s=320x240:r=15,drawbox=x=0:y=0:w=160:h=240:c=blue:t=fill");
        registerTestSource(DeviceKind::SoundInput, kTone, "Test Tone",
                           "sine=frequency=440:sample_rate=44100");
        folder_ = std::filesystem::path(std::getenv("TMPDIR")) / "recordings";
        std::filesystem::create_directories(folder_);
        session_ = CaptureSession::create();
        // The session reports the end of a recording through this handler after the stop, so tests
        // wait for finished_ before they read the path, the error or the movie.
        session_->setFinishedHandler([this](const std::string& path, const std::string& error) {
            finishedPath_ = path;
            finishedError_ = error;
            finished_ = true;
        });
    }
    void TearDown() override {
        // The session goes first, so that it is not still running on a source when that source is
        // removed.
        session_.reset();
        unregisterTestSource(kCamera);
        unregisterTestSource(kTone);
    }
    // Waiting turns the main run loop, so handlers can be called meanwhile; a plain sleep would
    // hold them up. The result tells whether the condition was met within the given seconds.
    bool waitFor(const std::function<bool()>& done, double seconds) {
        return platform::RunLoop::main().runUntil(done, seconds);
    }

    std::filesystem::path folder_;
    std::shared_ptr<CaptureSession> session_;
    bool finished_ = false;
    std::string finishedPath_, finishedError_;
};

}  // namespace

// The expected sizes keep the shape, are never larger than the source and are rounded down to even
// numbers. For preset 0 the region of 335 x 201 becomes 192 wide and 192 * 201 / 335 = 115.2 high,
// which gives 114. Preset 1 allows 480, more than the region has, so it stays at its own size,
// evened to 334 x 200.
TEST(CapturePresetTable, SizesOfEachPresetForAScreenAndAnOddRegion) {
    struct Case {
        std::size_t index;
        PixelSize screen, odd;
    } cases[] = {
        {0, {192, 120}, {192, 114}},   {1, {480, 300}, {334, 200}},  {2, {1280, 800}, {334, 200}},
        {3, {320, 200}, {320, 192}},   {4, {352, 220}, {334, 200}},  {5, {640, 400}, {334, 200}},
        {6, {864, 540}, {334, 200}},   {7, {1152, 720}, {334, 200}}, {8, {1280, 800}, {334, 200}},
        {42, {1280, 800}, {334, 200}},
    };
    for (const auto& c : cases) {
        // Index 42 lies beyond the nine presets and must still give a usable one; its sizes are
        // those of a preset that does not shrink.
        const CapturePreset& preset = capturePresetAt(c.index);
        EXPECT_EQ(recordedSize(preset, {1280, 800}), c.screen) << preset.title;
        EXPECT_EQ(recordedSize(preset, {335, 201}), c.odd) << preset.title;
    }
    ASSERT_EQ(capturePresetCount(), 9u);
    EXPECT_STREQ(capturePresetAt(2).title, "High");
    EXPECT_STREQ(capturePresetAt(8).title, "Photo");
}

// Fractions are cut off, so 12.7 gives 12, and whatever would end below 1 gives 1, including zero,
// negative rates and NaN. A rate of 0 would otherwise lead to a division by zero wherever a frame
// interval is computed from it.
TEST(CapturePresetTable, FrameRateLimitsAreWholeAndAtLeastOne) {
    const std::pair<double, int> cases[] = {{10, 10}, {12.7, 12}, {1, 1},   {0.5, 1},
                                            {0, 1},   {-4, 1},    {NAN, 1}, {60, 60}};
    for (const auto& [asked, limit] : cases) EXPECT_EQ(frameRateLimit(asked), limit) << asked;
}

TEST(CaptureLibraryLoading, ALibraryThatCannotBeLoadedIsNamedWithTheLoadersReason) {
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/capture.so", "No such file"},
        {"libz.so.1", "VantrelCaptureLibrary"},  // a library without the entry point
    };
    for (const auto& [path, reason] : cases) {
        // Creating the object outside the try block means that a path which cannot be loaded must
        // not fail here; the error belongs to the first request for the entry points.
        CaptureLibrary library(path);
        try {
            library.entryPoints();
            // This line is reached only when no exception came.
            ADD_FAILURE() << path << " was taken for the capture library";
        } catch (const std::runtime_error& error) {
            // Both parts are required: the path tells which library is meant, the reason what is
            // wrong with it. For the second case, a library that does load, the reason is the name
            // of the entry point it lacks.
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

// A picture's own slot is its time multiplied by the rate, cut to a whole number: 0.28 s at 10 a
// second is slot 2. When that slot is taken, the picture moves to the next one. In the bunched
// case 0.51 belongs to 5 and moves to 6, 0.52 would have to move two slots on to 7 and is dropped
// with -1, and 0.6 finds 6 taken and moves to 7.
TEST(PictureSlots, LatePicturesKeepTheirSlotAndBunchedOnesTakeTheNextFreeOne) {
    // Seconds into a recording at 10 frames a second, and the slot each picture fills.
    struct Case {
        const char* what;
        std::vector<double> taken;
        std::vector<long long> slots;
    } cases[] = {
        {"on time", {0.0, 0.1, 0.2, 0.3}, {0, 1, 2, 3}},
        {"the recording starts between two pictures", {0.03, 0.13, 0.23}, {0, 1, 2}},
        {"one picture late by most of a slot", {0.0, 0.1, 0.28, 0.3, 0.4}, {0, 1, 2, 3, 4}},
        {"the source skipped a picture", {0.0, 0.1, 0.3, 0.4}, {0, 1, 3, 4}},
        {"bunched after a stall", {0.0, 0.5, 0.51, 0.52, 0.6}, {0, 5, 6, -1, 7}},
        {"the same picture time twice", {0.2, 0.2}, {2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<long long> slots;
        // -1 says that no slot has been filled yet, so slot 0 is still free for the first picture.
        long long last = -1;
        for (double seconds : c.taken) {
            const long long slot = media::pictureSlot(seconds, 10, last);
            slots.push_back(slot);
            // A dropped picture must not change the last slot. If -1 were stored here, the picture
            // at 0.6 s would be given slot 6 a second time.
            if (slot >= 0) last = slot;
        }
        EXPECT_EQ(slots, c.slots) << c.what;
    }
}

// A movie has to start at zero even if its first picture does not. With slots 1, 2, 3 the first
// picture is shown from 0 on, and the others stay at 0.2 and 0.3, so the start is stretched and
// nothing is shifted against the sound. Skipped slots likewise leave a longer picture instead of
// pulling later ones forward.
TEST(MovieWriterTimestamps, EveryTrackStartsAtZeroAndEachPictureKeepsItsSlot) {
    // At 10 pictures a second, each picture with a tenth of a second of sound before or after it.
    struct Case {
        const char* what;
        bool sound, soundFirst;
        std::vector<long long> slots;      // those given a picture
        std::vector<double> pictureTimes;  // where the movie shows them
    } cases[] = {
        {"pictures only", false, false, {0, 1, 2, 3, 4}, {0, 0.1, 0.2, 0.3, 0.4}},
        {"the first picture before any sound", true, false, {0, 1, 2, 3, 4}, {0, 0.1, 0.2, 0.3, 0.4}},
        {"sound before the first picture", true, true, {0, 1, 2, 3, 4}, {0, 0.1, 0.2, 0.3, 0.4}},
        {"the first picture late by a slot", true, true, {1, 2, 3}, {0, 0.2, 0.3}},
        {"the source skipped two slots", true, false, {0, 1, 4, 5}, {0, 0.1, 0.4, 0.5}},
    };
    const std::string folder = vantrel::testing::makeTempFolder("writer");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MovieWriter::Settings settings;
        // The case's position in the table names its file; this works because c is a reference
        // into the array.
        settings.path = folder + "/" + std::to_string(&c - cases) + ".mov";
        settings.size = {64, 48};
        settings.frameRate = 10;
        settings.sound = c.sound;
        std::string error;
        auto writer = MovieWriter::create(settings, error);
        ASSERT_TRUE(writer) << error;
        AVFrame* picture = av_frame_alloc();
        picture->width = settings.size.width;
        picture->height = settings.size.height;
        picture->format = AV_PIX_FMT_YUV420P;
        // The buffer is laid out from the width, height and format, so these are set before the
        // call.
        ASSERT_GE(av_frame_get_buffer(picture, 0), 0);
        // A tenth of a second of sound matches one picture at 10 a second. The samples are a
        // constant level, and the same ones serve both channels.
        const std::vector<float> tone(settings.sampleRate / 10, 0.1f);
        const auto writeSound = [&] {
            writer->writeSound(tone.data(), tone.data(), static_cast<int>(tone.size()));
        };
        for (const long long slot : c.slots) {
            if (c.sound && c.soundFirst) writeSound();
            // The encoder may still hold a reference to the previous picture's buffer. This call
            // gives the frame a buffer of its own in that case, so that filling it does not change
            // a picture already handed over.
            ASSERT_GE(av_frame_make_writable(picture), 0);
            // In YUV 4:2:0 the two colour planes have half the height, 24 rows instead of 48. The
            // line size is used rather than the width because rows may be padded. The slot sets
            // the brightness, at most 5 * 20 = 100, so consecutive pictures differ.
            for (int plane = 0; plane < 3; ++plane)
                std::memset(picture->data[plane], static_cast<int>(slot * 20),
                            static_cast<std::size_t>(picture->linesize[plane]) * (plane ? 24 : 48));
            writer->writePicture(picture, slot);
            if (c.sound && !c.soundFirst) writeSound();
        }
        av_frame_free(&picture);
        // The movie is complete only after finish, so it is read back from here on.
        ASSERT_EQ(writer->finish(), "");
        EXPECT_EQ(timestampFaults(settings.path), std::vector<std::string>{});
        std::vector<double> shown;
        StreamPackets streams = readPacketTimes(settings.path);
        // Stream 0 holds the pictures. Their times are taken in file order, so the comparison also
        // demands that pictures are stored in the order they are shown.
        for (const PacketTimes& packet : streams[0]) shown.push_back(packet.pts);
        // Equal lengths are asserted first, since the loop indexes both lists.
        ASSERT_EQ(shown.size(), c.pictureTimes.size());
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], c.pictureTimes[i], 1e-3) << i;
    }
}

TEST_F(CaptureSessionTest, TestSourcesAreListedAsDevices) {
    const auto cameraList = cameras();
    ASSERT_FALSE(cameraList.empty());
    // The test camera is expected at the front of the list, so a real camera connected to the
    // machine does not disturb the test.
    EXPECT_EQ(cameraList.front(), (CaptureDevice{kCamera, "Test Pattern", DeviceKind::Camera}));
    const auto sound = soundInputs();
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(sound.front().uniqueId, kTone);
    // The tone is a sound input and must not turn up among the cameras.
    for (const auto& device : cameraList) EXPECT_NE(device.uniqueId, kTone);
}

TEST_F(CaptureSessionTest, RecordsCameraAndToneIntoAQuickTimeMovieWithMirroredPreviewAndLevels) {
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    ASSERT_TRUE(session_->setSoundInput(kTone, error)) << error;
    session_->setPreviewMirrored(true);
    platform::PixelImage preview;
    std::vector<float> levels;
    session_->setPreviewHandler([&](const platform::PixelImage& frame) { preview = frame; });
    session_->setLevelHandler([&](float peak) { levels.push_back(peak); });
    // Several levels are awaited and the last one is used below, so the very first readings do not
    // decide the result.
    ASSERT_TRUE(waitFor([&] { return !preview.isEmpty() && levels.size() >= 4; }, 10));
    // Both points lie 10 pixels from a side edge, well away from the colour border in the middle.
    const auto left = preview.pixel(10, preview.height() / 2),
               right = preview.pixel(preview.width() - 10, 10);
    EXPECT_GT(left.red, 0.8);  // mirrored: the red half is on the left
    EXPECT_LT(left.blue, 0.2);
    EXPECT_GT(right.blue, 0.8);
    // The generated sine peaks at 1/8, and one channel spread over two is 3 dB lower in each.
    EXPECT_NEAR(levels.back(), 0.125 * std::sqrt(0.5), 0.01);

    const std::string path = (folder_ / "camera.mov").string();
    // The clock is read before the recording starts and again after it stops, so the time measured
    // can only be longer than the recording itself.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(session_->startRecording(path, error)) << error;
    // The wait goes by the session's own count of recorded time, so a slow machine merely takes
    // longer to get there.
    ASSERT_TRUE(waitFor([&] { return session_->recordedSeconds() >= 2.0; }, 60));
    session_->stopRecording();
    const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(waitFor([&] { return finished_; }, 60));
    EXPECT_EQ(finishedPath_, path);
    EXPECT_EQ(finishedError_, "");
    const MovieFacts movie = readMovie(path);
    EXPECT_EQ(movie.video, "h264");
    EXPECT_EQ(movie.audio, "aac");
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 240);
    EXPECT_EQ(timestampFaults(path), std::vector<std::string>{});
    // No longer than the recording ran, and most of the two seconds recorded before the stop.
    constexpr double kFrameInterval = 1.0 / 15;
    // The last picture fills its whole slot even if the stop falls early in it, hence the one
    // interval of grace.
    EXPECT_LE(movie.seconds, ran.count() + kFrameInterval);
    EXPECT_GE(movie.seconds, 1.0);
    // Each picture fills one slot of its own at the source's rate, and the sound runs beside the
    // pictures to within one picture and the encoder's lead-in and padding.
    EXPECT_LE(movie.frames, std::lround(movie.seconds / kFrameInterval));
    // A quarter of the slots may stay empty, as a busy machine can miss pictures: a movie of 2
    // seconds has 30 slots and needs at least 23 pictures.
    EXPECT_GE(movie.frames, 0.75 * movie.seconds / kFrameInterval);
    // The tolerance is 1/15 s for one picture plus two sound frames of 1024 samples at 48000,
    // about 0.067 + 0.043 = 0.11 s.
    EXPECT_NEAR(movie.soundSeconds, movie.seconds, kFrameInterval + 2 * 1024.0 / 48000);
}

TEST_F(CaptureSessionTest, AStopKeepsWhatWasTakenBeforeItThatIsStillOnItsWay) {
    // A camera and a sound input that hand over everything after their first frame 0.15 s after
    // taking it, as devices with deep buffers (or a busy machine) do.
    registerTestSource(DeviceKind::Camera, kCamera, "Late Pattern",
                       "color=c=red:s=64x48:r=15,setpts='PTS+gt(N,0)*0.15/TB',realtime,"
                       "setpts='PTS-gt(N,0)*0.15/TB'");
    // The first filter moves the timestamps 0.15 s later, the real-time filter releases each frame
    // at that moved time, and the last filter takes the shift away again. What arrives is late but
    // still carries the time it was taken. The first frame (N = 0) is not delayed.
    registerTestSource(DeviceKind::SoundInput, kTone, "Late Tone",
                       "sine=frequency=440:sample_rate=44100,asetpts='PTS+gt(N,0)*0.15/TB',arealtime,"
                       "asetpts='PTS-gt(N,0)*0.15/TB'");
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    ASSERT_TRUE(session_->setSoundInput(kTone, error)) << error;
    bool previewed = false;
    session_->setPreviewHandler([&](const platform::PixelImage&) { previewed = true; });
    // The first preview shows that the camera is running, so the recording does not include its
    // start-up time.
    ASSERT_TRUE(waitFor([&] { return previewed; }, 10));

    const std::string path = (folder_ / "late.mov").string();
    ASSERT_TRUE(session_->startRecording(path, error)) << error;
    // Pictures taken in the last 0.15 s of this span have not arrived yet when the stop comes. At
    // 15 a second that is about two pictures, which would be missing if the stop cut off at
    // arrival.
    platform::RunLoop::main().runFor(1.2);
    // The session takes its stop instant after this reading of its clock and before the stop
    // returns: the recording's length lies between the two.
    const auto reading = std::chrono::steady_clock::now();
    const double earliest = session_->recordedSeconds();
    session_->stopRecording();
    const double latest =
        earliest + std::chrono::duration<double>(std::chrono::steady_clock::now() - reading).count();
    ASSERT_TRUE(waitFor([&] { return finished_; }, 10));
    EXPECT_EQ(finishedError_, "");
    const MovieFacts movie = readMovie(path);
    // The source skips no picture, so each fills the slot after the one before.
    constexpr double kFrameInterval = 1.0 / 15;
    // The number of pictures times the interval is the covered time. One interval of slack on
    // either side allows for where start and stop fall within a slot, and the 0.01 s for small
    // timing differences.
    EXPECT_GE(movie.frames * kFrameInterval, earliest - kFrameInterval - 0.01);
    EXPECT_LE(movie.frames * kFrameInterval, latest + kFrameInterval + 0.01);
    // The sound encoder's lead-in takes the place of the first samples, and it pads out the last
    // frame.
    constexpr double kSoundFrame = 1024.0 / 48000;
    // The sound bounds are tighter than one picture interval: half a frame below is about 0.011 s,
    // one and a half above about 0.032 s. Losing the 0.15 s still on its way would therefore fail.
    EXPECT_GE(movie.soundSeconds, earliest - 0.5 * kSoundFrame);
    EXPECT_LE(movie.soundSeconds, latest + 1.5 * kSoundFrame);
}

TEST_F(CaptureSessionTest, AStopWaitsOnlyBrieflyForACameraThatStalled) {
    // After a second the camera holds its next picture back for six seconds.
    constexpr double kStall = 6;
    // The first 15 pictures (N from 0 to 14) come on time, which is one second at 15 a second, and
    // all later ones are moved back by six. The limit of 10 is needed because the filter treats a
    // pause longer than its limit as a jump in the timestamps and does not wait it out.
    registerTestSource(DeviceKind::Camera, kCamera, "Stalling Pattern",
                       "color=c=red:s=64x48:r=15,setpts='PTS+gt(N,14)*6/TB',realtime=limit=10");
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    auto lastPicture = std::chrono::steady_clock::now();
    int pictures = 0;
    // The handler notes when each picture arrived, which is how the test recognises the stall from
    // outside.
    session_->setPreviewHandler([&](const platform::PixelImage&) {
        lastPicture = std::chrono::steady_clock::now();
        ++pictures;
    });
    ASSERT_TRUE(waitFor([&] { return pictures > 0; }, 30));
    const std::string path = (folder_ / "stalled.mov").string();
    ASSERT_TRUE(session_->startRecording(path, error)) << error;
    // The stall has begun once no picture came for half a second.
    ASSERT_TRUE(waitFor(
        [&] { return std::chrono::steady_clock::now() - lastPicture > std::chrono::milliseconds(500); }, 60));
    // Only the call to stopRecording is timed, not the finishing of the movie that follows.
    const auto stopping = std::chrono::steady_clock::now();
    session_->stopRecording();
    const std::chrono::duration<double> stopTook = std::chrono::steady_clock::now() - stopping;
    // A stop that waited for the camera would last as long as the rest of its stall.
    EXPECT_LT(stopTook.count(), kStall / 2);
    ASSERT_TRUE(waitFor([&] { return finished_; }, 60));
    EXPECT_EQ(finishedError_, "");
    // The pictures that arrived before the stall must be in the movie, even though the camera was
    // silent at the stop.
    EXPECT_GT(readMovie(path).frames, 5);
}

TEST_F(CaptureSessionTest, PresetAndMaximumSizeShrinkTheRecording) {
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    // The recording size is known only once the camera has delivered its format, so the test waits
    // for it before comparing.
    ASSERT_TRUE(waitFor([&] { return session_->recordingSize().width > 0; }, 5));
    EXPECT_EQ(session_->recordingSize(), (PixelSize{320, 240}));
    session_->setPresetIndex(0);
    // The picture is fitted into the preset by its width: 192 / 320 = 0.6, and 0.6 * 240 = 144.
    EXPECT_EQ(session_->recordingSize(), (PixelSize{192, 144}));
    // Preset 2 does not shrink a picture of this size, so the next result is due to the maximum
    // size alone: 320 x 240 fitted into 160 x 160 keeps its 4:3 shape and becomes 160 x 120.
    session_->setPresetIndex(2);
    session_->setMaximumSize({160, 160});
    EXPECT_EQ(session_->recordingSize(), (PixelSize{160, 120}));
}

TEST_F(CaptureSessionTest, InputsThatCannotStartSayWhy) {
    std::string error;
    EXPECT_FALSE(session_->setCameraInput("v4l2:/dev/video-none", error));
    EXPECT_EQ(error, "The camera is not connected.");
    EXPECT_FALSE(session_->setSoundInput("pulse:nowhere", error));
    EXPECT_FALSE(session_->hasSoundInput());
    // Neither input could be set, so the session has no picture source, and starting must fail
    // with a reason instead of making an empty movie.
    EXPECT_FALSE(session_->startRecording((folder_ / "x.mov").string(), error));
    EXPECT_EQ(error, "There is nothing to record: no screen or camera is chosen.");

    // The three cases are no display at all, a Wayland session without an X display, and an X
    // display number that nobody serves. Each needs its own explanation, as the user has to do
    // something different about it.
    struct Case {
        const char *display, *wayland, *expected;
    } cases[] = {
        {nullptr, nullptr, "there is no X display"},
        {nullptr, "wayland-0", "Wayland session"},
        {":4711", nullptr, "does not answer"},
    };
    const char* savedDisplay = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may no longer be valid once the
    // environment is changed. Afterwards the pointer only tells whether the variable was set.
    const std::string kept = savedDisplay ? savedDisplay : "";
    for (const auto& c : cases) {
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.wayland ? setenv("WAYLAND_DISPLAY", c.wayland, 1) : unsetenv("WAYLAND_DISPLAY");
        // The text is cleared so that the reason from the previous case cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(session_->setScreenInput({}, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_FALSE(session_->hasPictureInput());
    }
    unsetenv("WAYLAND_DISPLAY");
    // DISPLAY gets its old value back or is removed again if there was none, so that later tests
    // see the environment they expect.
    savedDisplay ? setenv("DISPLAY", kept.c_str(), 1) : unsetenv("DISPLAY");
}

TEST_F(CaptureSessionTest, AMovieThatCannotBeMadeIsRefusedWithTheReason) {
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    // Waiting for the picture size makes sure that the refusal is due to the path and not to a
    // camera that is still starting.
    ASSERT_TRUE(waitFor([&] { return session_->recordingSize().width > 0; }, 5));
    // A plain file stands where the path needs a folder, so the system answers "Not a directory"
    // whatever rights the user running the test has.
    std::ofstream(folder_ / "plain-file") << "x";
    const std::string path = (folder_ / "plain-file" / "movie.mov").string();
    EXPECT_FALSE(session_->startRecording(path, error));
    EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    // A failed start must leave the session idle, or it could not be started again with a better
    // path.
    EXPECT_FALSE(session_->isRecording());
}

TEST_F(CaptureSessionTest, AWriteFailingMidRecordingKeepsEveryPictureThatFitOrSaysNothingWasRecorded) {
    // The pattern is hard to compress, so the pictures are large and the small disc fills up
    // quickly.
    registerTestSource(DeviceKind::Camera, kCamera, "Noise",
                       "cellauto=s=640x480:r=15:rule=110:random_fill_ratio=0.5");
    registerTestSource(DeviceKind::SoundInput, kTone, "Tone", "sine=frequency=440:sample_rate=44100");
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    ASSERT_TRUE(session_->setSoundInput(kTone, error)) << error;
    ASSERT_TRUE(waitFor([&] { return session_->recordingSize().width > 0; }, 10));
    // Discs with only so much room left: the noise's first picture alone takes tens of KiB.
    struct Case {
        // 8 KiB cannot hold even the first picture, so no movie may remain. 400 KiB holds several
        // before the disc is full, and these must be kept.
        std::size_t freeBytes;
        bool kept;
    } cases[] = {{8 * 1024, false}, {400 * 1024, true}};
    for (const auto& c : cases) {
        // The same session and handler serve both rounds, so the flag has to be reset or the
        // second wait would end at once.
        finished_ = false;
        // The disc has 2 MiB in total, filled up to the given free space. It has to stay mounted
        // to the end of the round, because the movie is read back from it.
        const auto disc = vantrel::testing::MountedFolder::nearlyFull(
            vantrel::testing::makeTempFolder("disc"), 2 << 20, c.freeBytes);
        // Mounting may not be possible on the machine, and then the test is skipped with the
        // reason rather than failed.
        if (!disc.whyNot().empty()) GTEST_SKIP() << "no full disc here: " << disc.whyNot();
        const std::string path = disc.path() + "/cut.mov";
        ASSERT_TRUE(session_->startRecording(path, error)) << error;
        // No stop is requested here: the failed write itself must end the recording and call the
        // handler.
        ASSERT_TRUE(waitFor([&] { return finished_; }, 60)) << "the failed write never ended the recording";
        EXPECT_FALSE(session_->isRecording());
        EXPECT_NE(finishedError_.find("No space left on device"), std::string::npos) << finishedError_;
        if (!c.kept) {
            EXPECT_NE(finishedError_.find("Nothing was recorded."), std::string::npos) << finishedError_;
            EXPECT_FALSE(std::filesystem::exists(path)) << "a movie without a picture was left";
            continue;
        }
        EXPECT_NE(finishedError_.find("stays in the movie"), std::string::npos) << finishedError_;
        // The movie ends where its last whole picture does: every packet in it decodes.
        const DecodedMovie movie = decodeMovie(path);
        // Together these checks say that the file was closed properly: it reads to its end, holds
        // more than one picture, has no packet that the decoder refuses and still contains sound.
        EXPECT_TRUE(movie.readToTheEnd);
        EXPECT_GT(movie.pictures, 1);
        EXPECT_EQ(movie.failedPackets, 0);
        EXPECT_GT(movie.soundPackets, 0);
    }
}

TEST_F(CaptureSessionTest, RemovingTheSoundInputLeavesTheNextRecordingSilent) {
    std::string error;
    ASSERT_TRUE(session_->setCameraInput(kCamera, error)) << error;
    ASSERT_TRUE(session_->setSoundInput(kTone, error)) << error;
    // The sound input is set first and then taken away again, so the test covers the removal and
    // not just a session that never had sound.
    ASSERT_TRUE(session_->setSoundInput("", error)) << error;
    EXPECT_FALSE(session_->hasSoundInput());
    const std::string path = (folder_ / "silent.mov").string();
    ASSERT_TRUE(waitFor([&] { return session_->recordingSize().width > 0; }, 5));
    ASSERT_TRUE(session_->startRecording(path, error)) << error;
    platform::RunLoop::main().runFor(0.5);
    session_->stopRecording();
    ASSERT_TRUE(waitFor([&] { return finished_; }, 10));
    EXPECT_EQ(finishedError_, "");
    // The recording must still be a normal movie with its pictures; only the sound track is
    // absent, rather than present and silent.
    const MovieFacts movie = readMovie(path);
    EXPECT_EQ(movie.video, "h264");
    EXPECT_EQ(movie.audio, "");
}
