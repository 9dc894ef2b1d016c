// Runs that cannot succeed: each ends with a clear reason and leaves no output, no temporary file
// and no process; and a stop ends a running title within a second in the same state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "DamagedDVD.h"
#include "DiscEngineSupport.h"

namespace qvvideocore::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Everything a conversion needs except the title, the device and the output, which convert adds
// around it.
const char* const kOptions =
    "-ss 0 -of lavf -lavfopts format=mp4 -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac faac "
    "-faacopts br=96 -vf pp,scale=320:-2 -aid 0";

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete, and can be
// run as a script, as soon as this returns.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives each test an empty output folder and a separate work folder for its inputs, then checks
// after the test body that the run left nothing behind. Tests built on it therefore need no such
// checks of their own, but must write their own files to work_, not to output_.
class DiscFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TMPDIR must be set in the environment, as the value is used without a fallback.
        work_ = fs::path(std::getenv("TMPDIR")) / "work";
        output_ = fs::path(std::getenv("TMPDIR")) / "out";
        fs::create_directories(work_);
        fs::create_directories(output_);
    }
    void TearDown() override {
        // These checks come before the folders are removed, and are EXPECT rather than ASSERT so
        // that the removal happens even when one fails.
        EXPECT_TRUE(fs::is_empty(output_)) << "a failed run left a file behind";
        EXPECT_TRUE(childProcesses().empty()) << "a child process was left behind";
        fs::remove_all(work_);
        fs::remove_all(output_);
    }
    RunReport convert(const std::string& source, int title) {
        // The line is split at blanks, so neither the source path nor the temporary folder may
        // contain one.
        return runVector(words("dvd://" + std::to_string(title) + " -dvd-device " + source + " " + kOptions +
                               " -o " + (output_ / "Failed_T1.mp4").string()));
    }

    fs::path work_;
    fs::path output_;
};

TEST_F(DiscFailureTest, DamagedInformationFilesAreReportedAsSuch) {
    for (const dvd_damage::Damage& damage : dvd_damage::damages()) {
        SCOPED_TRACE(damage.name);
        const fs::path copy = work_ / "damaged";
        // Each damage starts from a fresh copy; otherwise the damage of earlier rounds would add
        // up and hide which one was detected.
        fs::remove_all(copy);
        dvd_damage::makeDamagedCopy(fixtureFolder(), copy.string(), damage);
        const RunReport report = convert(copy.string(), 1);
        EXPECT_EQ(report.result, QVEncoderSourceUnreadable);
        EXPECT_NE(report.error.find("information file"), std::string::npos) << report.error;
        // The failure has to come before encoding is announced, so no start event may have
        // arrived.
        EXPECT_EQ(report.startedEvents, 0);
    }
}

TEST_F(DiscFailureTest, TitleTheDiscLacksIsNamed) {
    const RunReport report = convert(fixtureFolder(), 9);
    EXPECT_EQ(report.result, QVEncoderSourceUnreadable);
    EXPECT_EQ(report.error, "The disc has no title 9 (it has 3).");
}

TEST_F(DiscFailureTest, MissingSourceAndTrackAreNamed) {
    // This path is never created in work_, so the source is truly absent.
    EXPECT_EQ(convert((work_ / "nothing").string(), 1).error,
              "There is no DVD at " + (work_ / "nothing").string() + ".");
    const RunReport report =
        runVector(words("dvd://3 -dvd-device " + fixtureFolder() + " -ss 0 -ovc copy -oac copy " +
                        "-of mpeg -aid 1 -o " + (output_ / "T3.mpg").string()));
    EXPECT_EQ(report.result, QVEncoderBadArguments);
    EXPECT_EQ(report.error, "The title has no audio track 2 (it has 1).");
}

// The last title set's video lies at the end of the image: an image cut in its middle reads its
// information files but not the whole title.
TEST_F(DiscFailureTest, ImageCutShortFailsAsAReadFailure) {
    const std::string image = readFile(fixtureImage());
    const std::string video = readFile(fs::path(fixtureFolder()) / "VIDEO_TS" / "VTS_02_1.VOB");
    // Finds where the video lies in the image by searching for its first 64 KiB, which saves
    // parsing the ISO file system.
    const std::size_t start = image.find(video.substr(0, 64 * 1024));
    // Must stop the test here, since the cut below is computed from this offset.
    ASSERT_NE(start, std::string::npos);
    const fs::path cut = work_ / "cut.iso";
    // Keeps all that comes before the video and the first half of the video itself: with a start
    // of 10 MB and a video of 4 MB, the image is cut at 12 MB.
    writeFile(cut, image.substr(0, start + video.size() / 2));
    const RunReport report = convert(cut.string(), 3);
    EXPECT_EQ(report.result, QVEncoderReadFailed);
    EXPECT_NE(report.error.find("could not be read to the end of title 3"), std::string::npos)
        << report.error;
}

// A copy of the disc whose video packs carry the PES scrambling bits, as a disc read without a
// descrambler hands them over.
TEST_F(DiscFailureTest, ScrambledPacksAreReportedAsAnEncryptedDisc) {
    const std::string copy = dvd_damage::makeScrambledCopy(fixtureFolder(), (work_ / "SCRAMBLED").string());
    const RunReport report = convert(copy, 1);
    EXPECT_EQ(report.result, QVEncoderEncrypted);
    EXPECT_NE(report.error.find("encrypted discs are not supported"), std::string::npos) << report.error;
}

// One refused vector and the exact error it must give. DEV and OUT in the vector stand for the
// fixture folder and an output file, whose paths are known only at run time.
struct MalformedVector {
    std::string name;
    std::string vector;
    std::string reason;
};

// GoogleTest finds this by its name and argument types and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const MalformedVector& c, std::ostream* out) {
    *out << c.name;
}

class DiscMalformedVectorTest : public DiscFailureTest,
                                public ::testing::WithParamInterface<MalformedVector> {};

TEST_P(DiscMalformedVectorTest, IsRefusedWithItsReason) {
    std::string vector = GetParam().vector;
    // A vector may lack either placeholder, as the NoDevice and NoOutput cases do; it is then
    // passed on as written.
    const std::size_t device = vector.find("DEV");
    if (device != std::string::npos) vector.replace(device, 3, fixtureFolder());
    const std::size_t out = vector.find("OUT");
    if (out != std::string::npos) vector.replace(out, 3, (output_ / "x.mp4").string());
    const RunReport report = runVector(words(vector));
    EXPECT_EQ(report.result, QVEncoderBadArguments);
    // The whole message is compared, so any change of wording in the engine must be repeated in
    // the table below.
    EXPECT_EQ(report.error, GetParam().reason);
}

// The name field becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Vectors, DiscMalformedVectorTest,
    ::testing::Values(
        MalformedVector{"UnknownOption", "dvd://1 -dvd-device DEV -frobnicate 1 -o OUT",
                        "The option -frobnicate is unknown."},
        MalformedVector{"OptionWithoutValue", "dvd://1 -dvd-device DEV -o OUT -ss",
                        "The option -ss lacks its value."},
        MalformedVector{"NumberThatIsNot", "dvd://1 -dvd-device DEV -aid one -o OUT",
                        "The option -aid has a value that is not a number: one."},
        MalformedVector{"NoOutput", "dvd://1 -dvd-device DEV", "The vector names no output file (-o)."},
        MalformedVector{"NoDevice", "dvd://1 -o OUT", "A title needs -dvd-device, and nothing else to read."},
        MalformedVector{"BadAddress", "dvd://x -dvd-device DEV -o OUT",
                        "The title address dvd://x is not dvd://N or dvdnav://N."},
        MalformedVector{"UnknownVideoFilter", "dvd://2 -dvd-device DEV -ovc lavc -vf blur=3 -nosound -o OUT",
                        "The video filter blur is unknown."},
        MalformedVector{"UnknownCodec", "dvd://2 -dvd-device DEV -ovc lavc -lavcopts vcodec=cinepak -o OUT",
                        "The video codec cinepak is unknown."}),
    [](const auto& info) { return info.param.name; });

// ffmpeg is made to read at the title's own pace, so the 3-second title is still running when the
// stop comes; one that ran to its end would not answer stopped.
TEST_F(DiscFailureTest, StopEndsARunningTitle) {
    const fs::path paced = work_ / "paced-ffmpeg";
    // exec replaces the shell with ffmpeg under the same process id, so no shell stays between the
    // engine and ffmpeg. -re stands before the passed arguments because it is an input option and
    // must precede the input it slows down.
    writeFile(paced, "#!/bin/sh\nexec ffmpeg -re \"$@\"\n");
    fs::permissions(paced, fs::perms::owner_all);
    // Set before the run is started, so that the engine can find it from the outset.
    setenv("VANTREL_FFMPEG", paced.c_str(), 1);
    // The entry call blocks until the title ends, so it runs on another thread while this one
    // polls the progress and sends the stop.
    auto run = std::async(std::launch::async, [this] { return convert(fixtureFolder(), 1); });
    QVEncodeProgress progress{};
    // A loaded machine may take several seconds to start both children and probe the stream.
    for (int i = 0; i < 1200 && progress.convertedTime < 1; ++i) {
        std::this_thread::sleep_for(25ms);
        engine().progress(&progress);
    }
    // EXPECT, not ASSERT, from here to the stop: a failed check must not keep the stop from being
    // sent.
    EXPECT_GE(progress.convertedTime, 1);
    EXPECT_GT(progress.percent, 0);
    EXPECT_GT(progress.frameNumber, 0);
    EXPECT_GT(progress.fps, 0);
    EXPECT_EQ(engine().videoLength(), 3);
    engine().stop();
    // Only an upper bound against a hang. The future must be ready before get is called, which
    // would otherwise wait without limit.
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
    // The variable belongs to the whole process, so it is removed once the run is over and later
    // tests do not get the paced script.
    unsetenv("VANTREL_FFMPEG");
    const RunReport report = run.get();
    EXPECT_EQ(report.result, QVEncoderStopped);
    // Unlike the refused runs, this one did start, so its single start event must be there
    // although it was stopped.
    EXPECT_EQ(report.startedEvents, 1);
}

}  // namespace
}  // namespace qvvideocore::testing
