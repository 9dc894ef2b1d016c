/*
 * Turns a profile's settings into checks on a finished file, by probing the file and comparing its
 * container, streams and duration with what the settings call for. There is one entry point for
 * converted clips and one for disc titles; both stop early if the probe finds no format, and both
 * use the same lookup tables and helpers. A setting that names no fixed value is skipped for a
 * clip's sound, but for a disc title it is compared with the title's own facts. Failures go to the
 * calling test through gtest, and a failed assertion leaves only the checking function, so the
 * caller carries on.
 */
#include "ProfilePromise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "EngineTestSupport.h"
#include "convertAndProfile/profiles/NXProfileParser.h"

namespace catalogue_test {

using dazuruziv::testing::streamOf;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char may hold for bytes outside ASCII.
std::string lowerCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What ffprobe calls the container that a file of the suffix must be.
const std::map<std::string, std::string> kContainers = {
    {"mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"m4v", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"m4a", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"m4r", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"mov", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"3gp", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"3g2", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"f4v", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"avi", "avi"},
    {"wmv", "asf"},
    {"wma", "asf"},
    {"asf", "asf"},
    {"ts", "mpegts"},
    {"mts", "mpegts"},
    {"m2ts", "mpegts"},
    {"mpg", "mpeg"},
    {"mpeg", "mpeg"},
    {"vob", "mpeg"},
    {"mkv", "matroska,webm"},
    {"webm", "matroska,webm"},
    {"flv", "flv"},
    {"dv", "dv"},
    {"swf", "swf"},
    {"rm", "rm"},
    {"ra", "rm"},
    {"ac3", "ac3"},
    {"aac", "aac"},
    {"aiff", "aiff"},
    {"aif", "aiff"},
    {"au", "au"},
    {"caf", "caf"},
    {"dts", "dts"},
    {"mp3", "mp3"},
    {"wav", "wav"},
    {"flac", "flac"},
    {"ogg", "ogg"},
};

// The codecs ffprobe may find for a profile's codec value; "keep origin" keeps the clip's own.
const std::map<std::string, std::set<std::string>> kVideoCodecs = {
    {"keep origin", {"h264"}},
    {"h264", {"h264"}},
    {"x264", {"h264"}},
    {"libx264", {"h264"}},
    {"mpeg4", {"mpeg4"}},
    {"xvid", {"mpeg4"}},
    {"libxvid", {"mpeg4"}},
    {"divx", {"mpeg4"}},
    {"wmv2", {"wmv2"}},
    {"mpeg2video", {"mpeg2video"}},
    {"mpeg1video", {"mpeg1video"}},
    {"vp8", {"vp8"}},
    {"vp9", {"vp9"}},
    {"flv", {"flv1"}},
    {"flv1", {"flv1"}},
    {"h263", {"h263", "flv1"}},
    {"prores", {"prores"}},
    {"dv", {"dvvideo"}},
    {"dvvideo", {"dvvideo"}},
    {"rv20", {"rv20"}},
    {"rv10", {"rv10"}},
};
// Keys are in lower case because expectCodecOf lowers the value before looking it up. The "keep
// origin" row holds for the test clip only; the disc check passes the title's own codec instead.
const std::map<std::string, std::set<std::string>> kAudioCodecs = {
    {"keep origin", {"aac"}},
    {"aac", {"aac"}},
    {"libfaac", {"aac"}},
    {"libfdk_aac", {"aac"}},
    {"mp3", {"mp3"}},
    {"libmp3lame", {"mp3"}},
    {"wma", {"wmav2"}},
    {"wmav2", {"wmav2"}},
    {"mp2", {"mp2"}},
    {"ac3", {"ac3"}},
    {"dts", {"dts"}},
    {"alac", {"alac"}},
    {"flac", {"flac"}},
    {"vorbis", {"vorbis"}},
    {"libvorbis", {"vorbis"}},
    {"adpcm_swf", {"adpcm_swf"}},
    {"pcm", {"pcm_s16le", "pcm_s16be", "pcm_s24le", "pcm_s24be", "pcm_u8", "pcm_mulaw"}},
};

// Tells a fixed number from a setting that leaves the choice open: "44100" is whole, while "keep
// origin" and the empty text are not.
bool isWhole(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Rounds up to a multiple of 4 for sizes of zero or more: 853 becomes 856, and 640 stays 640.
int raisedTo4(int value) {
    return (value + 3) / 4 * 4;
}

// A missing option and an option without a current value both give an empty text, so callers need
// no null check of their own.
std::string current(const std::shared_ptr<NXProfileInfoBase>& option) {
    return option ? option->currentValue().value_or("") : std::string();
}

// A suffix without a row is a failure, not a skipped check, so a new kind of output needs its
// entry in kContainers. The format must equal the whole text of the row, not just one name in it.
void expectContainerOfSuffix(const std::string& suffix, const std::string& format) {
    auto container = kContainers.find(lowerCased(suffix));
    if (container == kContainers.end()) {
        ADD_FAILURE() << "no container is known for the suffix " << suffix;
    } else {
        EXPECT_EQ(format, container->second);
    }
}

// One codec value may allow several results, such as "pcm" with its sample formats, so the probed
// name only has to be in the set. An unlisted value, the empty one included, fails.
void expectCodecOf(const std::map<std::string, std::set<std::string>>& codecs, const std::string& value,
                   const dazuruziv::testing::ProbedStream& stream) {
    auto known = codecs.find(lowerCased(value));
    if (known == codecs.end()) {
        ADD_FAILURE() << "no codec is known for the codec value " << value;
    } else {
        EXPECT_TRUE(known->second.count(stream["codec_name"])) << stream["codec_name"];
    }
}

// The picture fits the frame and fills it in one direction.
void expectPictureFits(int width, int height, DNSize frame) {
    // Sizes may be rounded to a multiple of 4, hence the slack on both sides. For a frame of
    // 853x480 the width may reach 856, and either the width must be at least 850 or the height at
    // least 477. In a 1280x720 frame 960x720 passes by its height, but 640x480 fails.
    const int boxWidth = static_cast<int>(frame.width), boxHeight = static_cast<int>(frame.height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_LE(width, raisedTo4(boxWidth)) << width << "x" << height;
    EXPECT_LE(height, raisedTo4(boxHeight)) << width << "x" << height;
    EXPECT_TRUE(width >= boxWidth - 3 || height >= boxHeight - 3) << width << "x" << height;
}

// "30000/1001", "16:9": the quotient of the two numbers; 0 when there is none.
double ratioOf(const std::string& text) {
    // Without a separator the divisor is 1, so "25" gives 25. "0/0" and "N/A" have a divisor that
    // reads as 0 and give 0, which avoids the division.
    const std::size_t split = text.find_first_of("/:");
    const double over = split == std::string::npos ? 1 : std::atof(text.c_str() + split + 1);
    return over > 0 ? std::atof(text.c_str()) / over : 0;
}

// The containers that keep a language for each sound stream.
const std::set<std::string> kContainersWithLanguage = {"mov,mp4,m4a,3gp,3g2,mj2", "mpegts", "asf",
                                                       "matroska,webm"};

// Sound codecs that hold two channels at most, so that more are mixed down.
const std::set<std::string> kStereoOnly = {"mp3", "mp2", "wmav2", "adpcm_swf"};

// ffprobe lists a transport stream's streams twice, first under its program without their tags.
std::string soundLanguageOf(const dazuruziv::testing::Probe& probe) {
    for (const auto& stream : probe.streams)
        if (stream["codec_type"] == "audio" && !stream["tag:language"].empty()) return stream["tag:language"];
    return {};
}

// Values other than the two fixed shapes, an empty one among them, leave the title's own aspect in
// force.
double shownAspectOf(const std::string& value, double title) {
    if (lowerCased(value) == "4x3") return 4.0 / 3;
    if (lowerCased(value) == "16x9") return 16.0 / 9;
    return title;
}

}  // namespace

void expectProfilePromise(const DNProfile& profile, const std::string& path, DNSize source, double duration) {
    SCOPED_TRACE(path);
    const auto output = dazuruziv::testing::probe(path);
    // The checks below need streams to look at, so an unreadable file ends the function here.
    ASSERT_FALSE(output.format.empty()) << "ffprobe cannot read the output";
    EXPECT_TRUE(output.readable) << "a stream that decodes to nothing";
    if (output.format != "swf") {  // SWF keeps no duration
        EXPECT_NEAR(output.duration, duration, 0.25);
    }

    expectContainerOfSuffix(profile.fileNameSuffix(), output.format);

    const auto* video = streamOf(output, "video");
    if (!profile.videoCodec()) {
        EXPECT_EQ(video, nullptr) << "a profile without a picture gives a file without one";
    } else {
        ASSERT_NE(video, nullptr);
        expectCodecOf(kVideoCodecs, current(profile.videoCodec()), *video);
        // A width or height missing from the probe reads as 0, which expectPictureFits rejects.
        expectPictureFits(std::atoi((*video)["width"].c_str()), std::atoi((*video)["height"].c_str()),
                          DNResolutionToSize(current(profile.videoResolution()), source));
    }

    const auto* audio = streamOf(output, "audio");
    ASSERT_NE(audio, nullptr);
    expectCodecOf(kAudioCodecs, current(profile.audioCodec()), *audio);
    // A rate that is not a plain number promises nothing for a clip, so it is not checked. The
    // same goes for the channels below.
    if (isWhole(current(profile.audioSampleRate()))) {
        EXPECT_EQ((*audio)["sample_rate"], current(profile.audioSampleRate()));
    }
    if (isWhole(current(profile.audioChannel()))) {
        EXPECT_EQ((*audio)["channels"], current(profile.audioChannel()));
    }
}

void expectDiscProfilePromise(const DNProfile& profile, const std::string& path,
                              const DiscTitleFacts& title) {
    SCOPED_TRACE(path);
    const auto output = dazuruziv::testing::probe(path);
    ASSERT_FALSE(output.format.empty()) << "ffprobe cannot read the output";
    EXPECT_TRUE(output.readable) << "a stream that decodes to nothing";
    EXPECT_NEAR(output.duration, title.seconds, 0.25);
    // The suffix comes from the path here, not from the profile. The path must have an extension,
    // because substr(1) throws on an empty string.
    expectContainerOfSuffix(std::filesystem::path(path).extension().string().substr(1), output.format);

    const auto* video = streamOf(output, "video");
    if (!profile.videoCodec()) {
        EXPECT_EQ(video, nullptr) << "a profile without a picture gives a file without one";
    } else {
        ASSERT_NE(video, nullptr);
        const std::string codec = current(profile.videoCodec());
        // The table's "keep origin" row names the test clip's codec, so the disc's codec has to be
        // put in its place.
        expectCodecOf(kVideoCodecs, DNIsKeepOrigin(codec) ? "mpeg2video" : codec, *video);  // a DVD's own
        const int width = std::atoi((*video)["width"].c_str()),
                  height = std::atoi((*video)["height"].c_str());
        expectPictureFits(width, height,
                          DNResolutionToSize(current(profile.videoResolution()), title.picture));
        // Stored pixels need not be square: 720x576 with a sample aspect of 64:45 is shown at
        // 16:9. When the probe gives no ratio, ratioOf returns 0 and the pixels count as square.
        const double sampleAspect = ratioOf((*video)["sample_aspect_ratio"]);
        const double shown = width * (sampleAspect > 0 ? sampleAspect : 1) / height,
                     wanted = shownAspectOf(current(profile.videoAspect()), title.displayAspect);
        EXPECT_NEAR(shown / wanted, 1, 0.02) << "shown " << shown << ", wanted " << wanted;
        const std::string rate = current(profile.videoFrameRate());
        const double frameRate =
            DNIsKeepOrigin(rate) || rate.empty() ? title.framesPerSecond : std::atof(rate.c_str());
        // The margin of one percent lets 24000/1001 pass for 24 but tells 24 from 25.
        EXPECT_NEAR(ratioOf((*video)["avg_frame_rate"]) / frameRate, 1, 0.01) << (*video)["avg_frame_rate"];
    }

    const auto* audio = streamOf(output, "audio");
    ASSERT_NE(audio, nullptr);
    const std::string codec = lowerCased(current(profile.audioCodec()));
    // The disc's sound copied keeps its own rate and channels; a channel count there is only the
    // most the profile makes room for.
    const bool copied = DNIsKeepOrigin(codec) || codec.empty();
    if (codec == "smart match") {  // the extraction keeps AC-3 and encodes any other sound to it
        EXPECT_EQ((*audio)["codec_name"], "ac3");
    } else {
        expectCodecOf(kAudioCodecs, copied ? title.audioCodec : codec, *audio);
    }
    const std::string sampleRate = current(profile.audioSampleRate()),
                      channels = current(profile.audioChannel());
    EXPECT_EQ((*audio)["sample_rate"],
              isWhole(sampleRate) && !copied ? sampleRate : std::to_string(title.sampleRate));
    // Goes by the codec found in the output: six channels become two in MP3 but stay six in AAC.
    // This count applies only where the profile sets no number or the sound is copied.
    const int kept = kStereoOnly.count((*audio)["codec_name"]) ? std::min(title.channels, 2) : title.channels;
    EXPECT_EQ((*audio)["channels"], isWhole(channels) && !copied ? channels : std::to_string(kept));
    if (kContainersWithLanguage.count(output.format)) {
        EXPECT_EQ(soundLanguageOf(output), title.language);
    }
}

}  // namespace catalogue_test
