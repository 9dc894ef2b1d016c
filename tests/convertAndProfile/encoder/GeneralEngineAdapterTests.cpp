// The general converter engine adapter against the engine built into the bundle: one conversion
// run with its event, progress and real frame rate, a stop that comes before the run, the
// one-shot jobs, and the font configuration every run hands the converter.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

struct RecordedEvents {
    std::mutex lock;
    std::vector<std::pair<void*, std::int32_t>> events;
};
RecordedEvents gRecorded;

void recordEvent(void* userData, std::int32_t code) {
    std::lock_guard lock(gRecorded.lock);
    gRecorded.events.emplace_back(userData, code);
}

std::vector<std::pair<void*, std::int32_t>> takeEvents() {
    std::lock_guard lock(gRecorded.lock);
    return std::exchange(gRecorded.events, {});
}

// Runs a vector through the adapter as the conversion manager does.
int encode(std::vector<std::string> vector, int runLength) {
    vector.emplace_back();
    std::vector<char*> argv;
    for (std::string& argument : vector) argv.push_back(argument.data());
    return DAZuruzivEncode(static_cast<int>(argv.size() - 1), argv.data(), runLength);
}

}  // namespace

TEST(GeneralEngineAdapter, WithoutAContextNothingIsReachedAndEverythingAnswersZero) {
    EXPECT_EQ(DAZuruzivStop(), 0);
    EXPECT_EQ(DAZuruzivProgress(), 0);
    EXPECT_EQ(DAZuruzivElapsed(), 0);
    EXPECT_EQ(DAZuruzivRate(), 0);
    EXPECT_EQ(DAZuruzivFrames(), 0);
    EXPECT_EQ(DAZuruzivUnload(), -1);
    EXPECT_EQ(encode({"encoder", "-version"}, 0), -1);
}

TEST(GeneralEngineAdapter, RunReportsItsStartOnceAndTheEnginesRealFigures) {
    const std::string output = vantrel::testing::makeTempFolder("run") + "/out.mp4";
    int owner = 0;
    takeEvents();
    ASSERT_EQ(DAZuruzivInit(recordEvent, &owner), 0);
    // The engine still holds the figures of whatever ran before; this run has not begun.
    EXPECT_EQ(DAZuruzivProgress(), 0);
    EXPECT_EQ(DAZuruzivRate(), 0);
    EXPECT_EQ(DAZuruzivFrames(), 0);

    ASSERT_EQ(encode({"encoder", "-y", "-i", media("clip.mp4"), "-c:v", "libx264", "-preset", "ultrafast",
                      "-c:a", "aac", output},
                     3),
              0);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, &owner);
    EXPECT_EQ(events[0].second, DNConvertEventStarted);

    // The whole 3 s clip was written: every frame of it at 25 frames a second.
    EXPECT_EQ(DAZuruzivElapsed(), 3);
    EXPECT_EQ(DAZuruzivProgress(), 100);
    EXPECT_EQ(DAZuruzivFrames(), 75);

    // The converter found the program's own font configuration.
    ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
    EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), DAZuruzivFontConfigFile());
    EXPECT_EQ(std::string(std::getenv("FONTCONFIG_PATH")), DAZuruzivFontConfigFolder());

    EXPECT_EQ(DAZuruzivUnload(), 0);
    EXPECT_EQ(DAZuruzivProgress(), 0);
    EXPECT_EQ(DAZuruzivFrames(), 0);
    EXPECT_TRUE(dazuruziv::testing::probe(output).readable);
}

TEST(GeneralEngineAdapter, APacedRunReportsTheFrameRateItKeeps) {
    PacedConverter paced;  // the clip's three seconds last three seconds
    const std::string output = vantrel::testing::makeTempFolder("rate") + "/out.mp4";
    const std::string input = media("clip.mp4");
    ASSERT_EQ(DAZuruzivInit(recordEvent, nullptr), 0);
    const auto start = std::chrono::steady_clock::now();
    int result = -1;
    std::thread run([&] { result = encode({"encoder", "-y", "-i", input, "-c:v", "libx264", output}, 3); });
    // Two seconds into the clip the engine has reported its pace; the deadline only bounds a hang.
    int frames = 0, rate = 0;
    double seconds = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        frames = DAZuruzivFrames();
        rate = DAZuruzivRate();
        if (frames >= 50 && rate > 0) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.join();
    DAZuruzivUnload();
    takeEvents();
    ASSERT_EQ(result, 0);
    ASSERT_GT(seconds, 0) << "no rate was reported (" << frames << " frames)";
    // Paced, the converter keeps to 25 frames a second at most; and it wrote `frames` in no more
    // than the `seconds` this run has lasted.
    EXPECT_LE(rate, 27);
    EXPECT_GE(rate, std::floor(frames / seconds) - 1) << frames << " frames in " << seconds << " s";
}

TEST(GeneralEngineAdapter, StopBeforeTheRunBeganEndsTheRunAtOnce) {
    PacedConverter paced;
    const std::string output = vantrel::testing::makeTempFolder("stop") + "/out.mp4";
    // The fixture may still have to be made: that must not count as time of the run.
    const std::string input = media("clip.mp4");
    ASSERT_EQ(DAZuruzivInit(recordEvent, nullptr), 0);
    DAZuruzivStop();
    auto start = std::chrono::steady_clock::now();
    int result = encode({"encoder", "-y", "-i", input, "-c:v", "libx264", output}, 3);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DAZuruzivUnload();
    takeEvents();
    EXPECT_EQ(result, DNDAZuruzivRunStopped);
    EXPECT_LT(seconds, 1.5);
}

TEST(GeneralEngineAdapter, OneShotJobsExtractSubtitlesAndGrabFrames) {
    const std::string folder = vantrel::testing::makeTempFolder("jobs");
    EXPECT_EQ(DAZuruzivExtractSubFile(media("subtitled.mkv").c_str(), "", (folder + "/no.srt").c_str()), -1);
    EXPECT_FALSE(FileManager::fileExists(folder + "/no.srt"));
    ASSERT_EQ(DAZuruzivExtractSubFile(media("subtitled.mkv").c_str(), "0:s:0", (folder + "/sub.srt").c_str()),
              0);
    EXPECT_NE(vantrel::testing::readFile(folder + "/sub.srt").find("Hello subtitle"), std::string::npos);

    auto picture = DAZuruzivExtractImage(media("clip.mp4"), DNSize{80, 60}, 1);
    ASSERT_TRUE(picture.has_value());
    ASSERT_GT(picture->size(), 3u);
    EXPECT_EQ((*picture)[0], 0xFF);
    EXPECT_EQ((*picture)[1], 0xD8);
    const std::string grabbed = folder + "/grab.jpg";
    ASSERT_TRUE(FileManager::writeAtomically(grabbed, *picture));
    auto grabbedProbe = probe(grabbed);
    ASSERT_NE(streamOf(grabbedProbe, "video"), nullptr);
    EXPECT_EQ((*streamOf(grabbedProbe, "video"))["width"], "80");
    EXPECT_FALSE(DAZuruzivExtractImage(folder + "/missing.mp4", DNSize{80, 60}, 1).has_value());
    EXPECT_FALSE(DAZuruzivExtractImage("", DNSize{80, 60}, 1).has_value());
    EXPECT_TRUE(temporaryEntries("koimg").empty());
}

// Grabs feed the list's thumbnails and the editor's strip: the picture as it is shown, upright and
// with square pixels, whatever the coded frame.
TEST(GeneralEngineAdapter, GrabbedFramesAreUprightWithSquarePixels) {
    const std::string folder = vantrel::testing::makeTempFolder("shapes");
    const struct {
        const char* fixture;
        float width;
        const char* shape;  // width, height and pixel aspect of the grab
    } cases[] = {
        {"phone-rotate90.mp4", 54, "54,96,1:1"},
        {"phone-rotate270.mp4", 54, "54,96,1:1"},
        {"pal-sar-64x45.mp4", 160, "160,90,1:1"},
        {"pal-sar-16x15.mp4", 160, "160,120,1:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto picture = DAZuruzivExtractImage(media(c.fixture), DNSize{c.width, 1}, 0);
        ASSERT_TRUE(picture.has_value());
        const std::string grabbed = folder + "/" + c.fixture + ".jpg";
        ASSERT_TRUE(FileManager::writeAtomically(grabbed, *picture));
        const std::string shape = dazuruziv::testing::captureOutput(
            {"ffprobe", "-v", "error", "-show_entries", "stream=width,height,sample_aspect_ratio", "-of",
             "csv=p=0", grabbed});
        EXPECT_EQ(shape.substr(0, shape.find_last_not_of("\n") + 1), c.shape);
    }
}

TEST(GeneralEngineAdapter, FontConfigurationReachesTheShippedFontsAndSubtitlesInOtherScriptsRender) {
    const std::string fonts = platform::Bundle::main().resourcePath() + "/fonts";
    const std::string listed = dazuruziv::testing::captureOutput(
        {"env", "FONTCONFIG_PATH=" + DAZuruzivFontConfigFolder(),
         "FONTCONFIG_FILE=" + DAZuruzivFontConfigFile(), "fc-list", ":", "file"});
    for (const char* font : {"DejaVuSans.ttf", "wqy-microhei.ttc", "Loma.ttf"})
        EXPECT_NE(listed.find(fonts + "/" + font), std::string::npos) << font << " in\n" << listed;

    // Chinese and Thai text burned onto black: without a font for them nothing would be drawn.
    const std::string folder = vantrel::testing::makeTempFolder("fonts");
    for (const char* text : {"你好世界", "สวัสดีครับ"}) {
        const std::string subtitles = vantrel::testing::writeFile(
            folder + "/text.srt", std::string("1\n00:00:00,000 --> 00:00:05,000\n") + text + "\n");
        const std::string picture = folder + "/frame.png";
        ASSERT_EQ(DAZuruzivInit(nullptr, nullptr), 0);
        int result =
            encode({"encoder", "-y", "-f", "lavfi", "-i", "color=c=black:size=320x240:duration=1", "-vf",
                    "subtitles=" + subtitles + ":force_style='Fontname=Arial'", "-frames:v", "1", picture},
                   1);
        DAZuruzivUnload();
        ASSERT_EQ(result, 0) << text;
        EXPECT_GT(brightPixels(picture), 50) << text;
    }
}
