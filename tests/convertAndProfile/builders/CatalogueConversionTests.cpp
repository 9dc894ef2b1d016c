// Every file profile the bundle ships converts a tiny clip through the real engine, and ffprobe
// finds in the output the container, codecs, frame size and sound the profile promises; profiles
// without a picture give files without one. File groups of two clips are converted the way the
// conversion manager does it (each member with the group's profile, then the join), through a
// builder of each family.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/DNProfile.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using platform::FileManager;

namespace {

std::string videoProfileFolder() {
    return std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/Resources/configFiles/Profiles/Video";
}

std::vector<std::string> shippedFileProfiles() {
    std::vector<std::string> names;
    for (const std::string& name :
         FileManager::contentsOfDirectory(videoProfileFolder()).value_or(std::vector<std::string>{})) {
        if (name.ends_with("_profile.plist")) names.push_back(name.substr(0, name.size() - 6));
    }
    return names;
}

std::shared_ptr<DNProfile> shippedProfile(const std::string& name) {
    return DNProfile::parserFromContentOfFile(videoProfileFolder() + "/" + name + ".plist");
}

std::string lowerCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A 1 s clip of 160x120 at 25 fps with stereo sound, H.264 and AAC in MP4 (track ids 1 and 2),
// made once and shared by the test processes through an atomic rename.
std::string tinyClip() {
    static std::once_flag made;
    static const std::string path = std::string(DAZURUZIV_FIXTURE_DIR) + "/tiny-1s.mp4";
    std::call_once(made, [] {
        if (FileManager::fileSize(path).value_or(0) > 0) return;
        FileManager::createDirectory(DAZURUZIV_FIXTURE_DIR);
        const std::string partial = path + ".partial-" + std::to_string(::getpid()) + ".mp4";
        dazuruziv::testing::captureOutput({"ffmpeg",
                                           "-nostdin",
                                           "-loglevel",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc=size=160x120:rate=25:duration=1",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=440:sample_rate=44100:duration=1",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "ultrafast",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           "-b:a",
                                           "64k",
                                           "-ac",
                                           "2",
                                           "-shortest",
                                           partial});
        std::rename(partial.c_str(), path.c_str());
    });
    return path;
}

std::shared_ptr<DNFileNode> clipNode(const std::string& path, float duration,
                                     const std::shared_ptr<DNProfile>& profile) {
    auto node = fileNode(path, 160, 120, duration);
    node->audioTracks()[0]->setDuration(duration);
    node->setProfile(profile);
    return node;
}

struct Output {
    std::string format;  // ffprobe's format name
    double duration = 0;
    std::vector<std::map<std::string, std::string>> streams;

    const std::map<std::string, std::string>* stream(const std::string& type) const {
        for (const auto& entry : streams) {
            auto found = entry.find("codec_type");
            if (found != entry.end() && found->second == type) return &entry;
        }
        return nullptr;
    }
};

Output probe(const std::string& path) {
    std::istringstream lines(dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
         "stream=codec_type,codec_name,width,height,sample_rate,channels,nb_read_frames"
         ":format=format_name,duration",
         "-of", "compact", path}));
    Output output;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream parts(line);
        std::string kind, part;
        std::getline(parts, kind, '|');
        std::map<std::string, std::string> fields;
        while (std::getline(parts, part, '|')) {
            std::size_t equals = part.find('=');
            if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
        }
        if (kind == "stream") {
            output.streams.push_back(fields);
        } else if (kind == "format") {
            output.format = fields["format_name"];
            output.duration = std::atof(fields["duration"].c_str());
        }
    }
    return output;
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

// Checks the file against what the profile promises; `source` is the size of the clip.
void expectProfilePromise(const DNProfile& profile, const std::string& path, DNSize source, double duration) {
    SCOPED_TRACE(path);
    const Output output = probe(path);
    ASSERT_FALSE(output.format.empty()) << "ffprobe cannot read the output";
    for (const char* type : {"video", "audio"}) {
        const auto* stream = output.stream(type);
        if (!stream) continue;
        auto frames = stream->find("nb_read_frames");
        EXPECT_TRUE(frames != stream->end() && std::atoi(frames->second.c_str()) > 0)
            << "a " << type << " stream that decodes to nothing";
    }
    if (output.format != "swf") {  // SWF keeps no duration
        EXPECT_NEAR(output.duration, duration, 0.5);
    }

    auto container = kContainers.find(lowerCased(profile.fileNameSuffix()));
    if (container == kContainers.end()) {
        ADD_FAILURE() << "no container is known for the suffix " << profile.fileNameSuffix();
    } else {
        EXPECT_EQ(output.format, container->second);
    }

    const auto* video = output.stream("video");
    if (!profile.videoCodec()) {
        EXPECT_EQ(video, nullptr) << "a profile without a picture gives a file without one";
    } else {
        ASSERT_NE(video, nullptr);
        auto codecs = kVideoCodecs.find(lowerCased(current(profile.videoCodec())));
        if (codecs == kVideoCodecs.end()) {
            ADD_FAILURE() << "no codec is known for the video codec value " << current(profile.videoCodec());
        } else {
            EXPECT_TRUE(codecs->second.count(video->at("codec_name"))) << video->at("codec_name");
        }
        const DNSize promised = DNResolutionToSize(current(profile.videoResolution()), source);
        const int width = std::atoi(video->at("width").c_str()),
                  height = std::atoi(video->at("height").c_str());
        const int boxWidth = static_cast<int>(promised.width), boxHeight = static_cast<int>(promised.height);
        // The picture fits the profile's frame and fills it in one direction.
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        EXPECT_LE(width, raisedTo4(boxWidth)) << width << "x" << height;
        EXPECT_LE(height, raisedTo4(boxHeight)) << width << "x" << height;
        EXPECT_TRUE(width >= boxWidth - 3 || height >= boxHeight - 3) << width << "x" << height;
    }

    const auto* audio = output.stream("audio");
    ASSERT_NE(audio, nullptr);
    auto codecs = kAudioCodecs.find(lowerCased(current(profile.audioCodec())));
    if (codecs == kAudioCodecs.end()) {
        ADD_FAILURE() << "no codec is known for the audio codec value " << current(profile.audioCodec());
    } else {
        EXPECT_TRUE(codecs->second.count(audio->at("codec_name"))) << audio->at("codec_name");
    }
    if (isWhole(current(profile.audioSampleRate()))) {
        EXPECT_EQ(audio->at("sample_rate"), current(profile.audioSampleRate()));
    }
    if (isWhole(current(profile.audioChannel()))) {
        EXPECT_EQ(audio->at("channels"), current(profile.audioChannel()));
    }
}

class CatalogueConversion : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(CatalogueConversionList, TheBundleShipsFileProfiles) {
    EXPECT_GE(shippedFileProfiles().size(), 20u) << videoProfileFolder();
}

TEST_P(CatalogueConversion, ProfileGivesTheFileItPromises) {
    auto profile = shippedProfile(GetParam());
    DNArgvAssembler builder = DNFindArgvAssembler(profile->argvAssembler());
    ASSERT_NE(builder, nullptr) << profile->argvAssembler();
    auto node = clipNode(tinyClip(), 1, profile);
    const std::string folder = vantrel::testing::makeTempFolder("out");

    DNArgvRecordPtr record = builder(node, 0, config(folder));
    ASSERT_NE(record, nullptr);
    dazuruziv::testing::LogRecorder log;
    ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments()) << "\n"
                                       << ::testing::PrintToString(log.lines());
    expectProfilePromise(*profile, node->outputName(), {160, 120}, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CatalogueConversion, ::testing::ValuesIn(shippedFileProfiles()),
                         [](const auto& info) { return info.param; });

// A group of a 1 s and a 2 s clip, as the conversion manager runs it: each member converted
// with the group's profile into a folder of their own, then the members' outputs joined.
class CatalogueGroupConversion : public ::testing::TestWithParam<std::string> {};

TEST_P(CatalogueGroupConversion, TwoFilesJoinIntoTheFileTheProfilePromises) {
    auto profile = shippedProfile(GetParam());
    ASSERT_FALSE(profile->argvAssembler().empty()) << "no shipped profile " << GetParam();
    DNArgvAssembler builder = DNFindArgvAssembler(profile->argvAssembler());
    ASSERT_NE(builder, nullptr);
    const std::string members = vantrel::testing::makeTempFolder("members");
    const std::string folder = vantrel::testing::makeTempFolder("out");

    auto first = clipNode(tinyClip(), 1, profile);
    auto second = clipNode(dazuruziv::testing::media("clip2.mp4"), 2, profile);
    for (const auto& member : {first, second}) {
        member->setting()->setAutoExpandToProfile(true);
        DNArgvRecordPtr record = builder(member, 0, config(members));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
    }
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    group->setProfile(profile);
    group->nodeInfo()->setOutputName("Joined");
    DNArgvRecordPtr join = builder(group, 0, config(folder));
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->runLength, 3);
    ASSERT_EQ(runOnEngine(*join), 0) << ::testing::PrintToString(join->arguments());
    EXPECT_EQ(group->outputName().rfind(folder + "/Joined.", 0), 0u) << group->outputName();
    expectProfilePromise(*profile, group->outputName(), {160, 120}, 3.0);
}

// A builder of each family: MPEG-4 and WMV, AVI and MP4 with MP3, MPEG-1 and MPEG-2, DVD-Video,
// and the audio-only formats.
INSTANTIATE_TEST_SUITE_P(Families, CatalogueGroupConversion,
                         ::testing::Values("MP4_MPEG4_profile", "WMV_profile", "AVI_profile",
                                           "MP4_MP3_profile", "MPEG2_profile", "MPEG1_profile",
                                           "DVD_PAL_profile", "AAC_profile", "AC3_profile", "AIFF_profile"),
                         [](const auto& info) { return info.param; });
