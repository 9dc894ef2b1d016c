#include "ProfilePromise.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "EngineTestSupport.h"
#include "convertAndProfile/profiles/NXProfileParser.h"

namespace catalogue_test {

using dazuruziv::testing::streamOf;

namespace {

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

bool isWhole(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int raisedTo4(int value) {
    return (value + 3) / 4 * 4;
}

std::string current(const std::shared_ptr<NXProfileInfoBase>& option) {
    return option ? option->currentValue().value_or("") : std::string();
}

}  // namespace

void expectProfilePromise(const DNProfile& profile, const std::string& path, DNSize source, double duration) {
    SCOPED_TRACE(path);
    const auto output = dazuruziv::testing::probe(path);
    ASSERT_FALSE(output.format.empty()) << "ffprobe cannot read the output";
    EXPECT_TRUE(output.readable) << "a stream that decodes to nothing";
    if (output.format != "swf") {  // SWF keeps no duration
        EXPECT_NEAR(output.duration, duration, 0.25);
    }

    auto container = kContainers.find(lowerCased(profile.fileNameSuffix()));
    if (container == kContainers.end()) {
        ADD_FAILURE() << "no container is known for the suffix " << profile.fileNameSuffix();
    } else {
        EXPECT_EQ(output.format, container->second);
    }

    const auto* video = streamOf(output, "video");
    if (!profile.videoCodec()) {
        EXPECT_EQ(video, nullptr) << "a profile without a picture gives a file without one";
    } else {
        ASSERT_NE(video, nullptr);
        auto codecs = kVideoCodecs.find(lowerCased(current(profile.videoCodec())));
        if (codecs == kVideoCodecs.end()) {
            ADD_FAILURE() << "no codec is known for the video codec value " << current(profile.videoCodec());
        } else {
            EXPECT_TRUE(codecs->second.count((*video)["codec_name"])) << (*video)["codec_name"];
        }
        const DNSize promised = DNResolutionToSize(current(profile.videoResolution()), source);
        const int width = std::atoi((*video)["width"].c_str()),
                  height = std::atoi((*video)["height"].c_str());
        const int boxWidth = static_cast<int>(promised.width), boxHeight = static_cast<int>(promised.height);
        // The picture fits the profile's frame and fills it in one direction.
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        EXPECT_LE(width, raisedTo4(boxWidth)) << width << "x" << height;
        EXPECT_LE(height, raisedTo4(boxHeight)) << width << "x" << height;
        EXPECT_TRUE(width >= boxWidth - 3 || height >= boxHeight - 3) << width << "x" << height;
    }

    const auto* audio = streamOf(output, "audio");
    ASSERT_NE(audio, nullptr);
    auto codecs = kAudioCodecs.find(lowerCased(current(profile.audioCodec())));
    if (codecs == kAudioCodecs.end()) {
        ADD_FAILURE() << "no codec is known for the audio codec value " << current(profile.audioCodec());
    } else {
        EXPECT_TRUE(codecs->second.count((*audio)["codec_name"])) << (*audio)["codec_name"];
    }
    if (isWhole(current(profile.audioSampleRate()))) {
        EXPECT_EQ((*audio)["sample_rate"], current(profile.audioSampleRate()));
    }
    if (isWhole(current(profile.audioChannel()))) {
        EXPECT_EQ((*audio)["channels"], current(profile.audioChannel()));
    }
}

}  // namespace catalogue_test
