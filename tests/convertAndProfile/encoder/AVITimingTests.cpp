// The timing of AVI outputs converted through the conversion manager and the engine: AVI counts
// frames, and the MP3 sound its profiles write starts with the encoder's lead-in. Every picture
// shows at its time against the sound, and the file holds the source's frames, the first held over a lead of sound before it. The
// picture carries the tag its profile names (also on a Turkish desktop, tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "support/MediaStreams.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using dazuruziv::testing::captureOutput;

namespace {

void run(std::vector<std::string> command) {
    command.insert(command.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
    captureOutput(command);
}

// Two seconds of black at 320x240 and 5 frames a second, and sound as long as the file: silence
// until a tenth of a second after the picture's start, then a tone. The picture starts with the
// sound, or 0.4 s after it (the output starts with the sound, the first picture held over it).
std::string toneAndPicture(const std::string& folder, const std::string& name, double pictureDelay) {
    const std::string path = folder + "/" + name;
    run({"-itsoffset", std::to_string(pictureDelay), "-f", "lavfi", "-i",
         "color=c=black:size=320x240:rate=5:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=1000:duration=1.9,adelay=" +
             std::to_string(std::lround((pictureDelay + 0.1) * 1000)),
         "-c:v", "mpeg4", "-c:a", "aac", path});
    return path;
}

// When the pictures and the tone of a file show, in seconds on the clock the engine decodes it
// on; the tone's start is where the sound first rises out of silence.
struct Timing {
    std::vector<double> frames;
    double toneStart = -1;
    double pictureSeconds = 0;  // the container's length of the picture stream
};

Timing pictureAndToneTiming(const std::string& path) {
    Timing timing;
    std::istringstream pictures(
        captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
                       "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-f", "null", "-"}));
    for (std::string line; std::getline(pictures, line);) {
        if (const std::size_t at = line.find("pts_time:"); at != std::string::npos)
            timing.frames.push_back(std::atof(line.c_str() + at + 9));
    }
    std::istringstream sound(captureOutput(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-af",
         "silencedetect=n=-40dB:d=0.001,ametadata=print:key=lavfi.silence_end:file=-", "-f", "null", "-"}));
    for (std::string line; std::getline(sound, line) && timing.toneStart < 0;) {
        if (const std::size_t at = line.find("lavfi.silence_end="); at != std::string::npos)
            timing.toneStart = std::atof(line.c_str() + at + 18);
    }
    const std::string pictureSeconds = captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                      "-show_entries", "stream=duration", "-of", "csv=p=0",
                                                      path});
    timing.pictureSeconds = std::atof(pictureSeconds.c_str());
    return timing;
}

}  // namespace

// A source whose sound starts with its picture, and one whose sound starts before it (as in
// recordings cut from a broadcast), into the AVI profiles: the output decodes to the source's
// frames, each at the source's time from the tone's start, after the first one held from the
// file's start, and its picture ends where the source's does.
TEST(ConvertManager, AVIOutputsShowEveryPictureAtItsTimeAgainstTheSound) {
    const std::string sources = vantrel::testing::makeTempFolder("avitiming");
    const struct {
        const char* name;
        std::string source;
        const char* profile;
        const char* tag;
    } cases[] = {
        {"together", toneAndPicture(sources, "together.mp4", 0), "AVI_profile", "XVID"},
        {"sound-first", toneAndPicture(sources, "sound-first.mkv", 0.4), "AVI_profile", "XVID"},
        {"sound-first-divx", sources + "/sound-first.mkv", "AVI_DivX_profile", "DIVX"},
    };
    const std::string folder = useNewOutputFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " into " + c.profile);
        const Timing source = pictureAndToneTiming(c.source);
        if (source.frames.size() != 10 || source.toneStart < 0) {
            ADD_FAILURE() << "the source decodes to " << source.frames.size() << " frames, tone at "
                          << source.toneStart;
            continue;
        }
        auto node = DNFileNode::fileNodeWithFile(c.source, false);
        if (!node) {
            ADD_FAILURE() << "the source does not load";
            continue;
        }
        node->setProfile(catalogueProfile(c.profile));
        node->nodeInfo()->setOutputName(std::string(c.name) + "-" + c.profile);
        LogWatch log;
        if (DNVideoZadodededStart(node, 0, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "not converted: " << ::testing::PrintToString(DNVideoZadodededLastFailure())
                          << log.added();
            continue;
        }
        std::string tag = "no picture";
        for (const auto& stream : vantrel::testing::readMediaStreams(node->outputName()).streams)
            if (stream.at("codec_type") == "video") tag = stream.at("codec_tag_string");
        EXPECT_EQ(tag, c.tag);
        const Timing output = pictureAndToneTiming(node->outputName());
        const double step = 0.2;
        const double halfFrame = step / 2;
        // A picture that starts after its sound is shown from the sound's start, its first frame
        // held over the lead in whole frames.
        const auto held = static_cast<std::size_t>(std::lround(source.frames.front() / step));
        EXPECT_EQ(output.frames.size(), source.frames.size() + held) << log.added();
        if (output.frames.size() != source.frames.size() + held || output.toneStart < 0) {
            ADD_FAILURE() << "tone at " << output.toneStart << log.added();
            continue;
        }
        EXPECT_LE(output.frames.front() - output.toneStart,
                  source.frames.front() - source.toneStart + halfFrame - held * step);
        for (std::size_t i = 0; i < source.frames.size(); ++i) {
            EXPECT_NEAR(output.frames[held + i] - output.toneStart, source.frames[i] - source.toneStart, halfFrame)
                << "frame " << i;
        }
        EXPECT_NEAR(output.pictureSeconds - output.toneStart, source.frames.back() + step - source.toneStart,
                    halfFrame);
    }
}
