/*
 * Builds discs, titles, profiles and encoder configurations in memory, so that the disc builders
 * can run without a drive, and checks the argument vectors they return. A node is put together
 * from dvdTitle and dvdProfile, then adjusted in place by helpers such as readFrom, trim and
 * addSubtitleFile before a builder is called. Those edits change the shared title or node itself,
 * so they stay in force for later builds of the same object. The expect functions read the
 * finished record together with the output name found on the title after the build.
 */
#include "DVDBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "model/DNDVDTExtSubtitle.h"

namespace dvd_builders_test {

namespace {
template <class Option>
std::shared_ptr<Option> option(const std::string& current) {
    // The setters in dvdProfile receive this null pointer for an empty text, so the profile
    // carries no such option at all rather than an option with an empty value.
    if (current.empty()) return nullptr;
    auto value = std::make_shared<Option>();
    value->setCurrentValue(current);
    return value;
}
}  // namespace

std::shared_ptr<DNProfile> dvdProfile(const DVDProfileValues& values) {
    auto profile = std::make_shared<DNProfile>();
    profile->setArgvAssembler(values.argvAssembler);
    profile->setFileFormat(values.suffix);
    profile->setFileNameSuffix(values.suffix);
    // Unlike the options below, an empty quality skips the setter altogether, so the profile keeps
    // whatever quality it was constructed with instead of being handed null.
    if (!values.videoQuality.empty()) {
        auto quality = std::make_shared<NXVideoQuality>();
        quality->setCurrentValue(values.videoQuality);
        profile->setVideoQuality(quality);
    }
    profile->setVideoResolution(option<NXVideoResolution>(values.resolution));
    profile->setVideoAspect(option<NXVideoAspect>(values.aspect));
    profile->setVideoFrameRate(option<NXVideoFrameRate>(values.frameRate));
    profile->setVideoCodec(option<NXVideoCodec>(values.videoCodec));
    profile->setAudioSampleRate(option<NXAudioSampleRate>(values.sampleRate));
    profile->setAudioChannel(option<NXAudioChannel>(values.channels));
    profile->setAudioQuality(option<NXAudioQuality>(values.audioQuality));
    profile->setAudioCodec(option<NXAudioCodec>(values.audioCodec));
    // Runs after all the setters, so that it sees the finished set of options; a new option
    // belongs above this call.
    profile->updateFlag();
    return profile;
}

std::shared_ptr<DNDVDTitle> dvdTitle(int width, int height, int length, int audioStreams, DNSize aspect) {
    auto title = std::make_shared<DNDVDTitle>();
    title->setLength(length);
    title->setFps(29.97f);
    auto video = std::make_shared<DNDVDTVideo>();
    video->setIndex(1);
    video->setVideoCodec("mpeg2");
    video->setVideoResolution(DNSize{static_cast<float>(width), static_cast<float>(height)});
    video->setVideoAspect(aspect);
    title->videoTracks().push_back(video);
    for (int i = 0; i < audioStreams; ++i) {
        auto audio = std::make_shared<DNDVDTAudio>();
        // The stream number starts at 128, so two streams get 128 and 129. It is separate from the
        // position in the track list, which starts at 0.
        audio->setIndex(128 + i);
        audio->setAudioID(128 + i);
        audio->setAudioCodec("ac3");
        audio->setAudioLang(i == 0 ? "English" : "French");
        audio->setChannel(2);
        title->audioTracks().push_back(audio);
    }
    auto setting = std::make_shared<DNDVDTitleSetting>();
    setting->setVolume(100);
    // The choice is a position in the track list, not a stream number: 0 means the stream numbered
    // 128. With no audio streams it is -1, since there is no position to point at.
    setting->setAudioIndex(audioStreams > 0 ? 0 : -1);
    // trim and expectLongestVector go through setting() without a null check, so a title has to
    // carry its setting before it reaches them.
    title->setSetting(setting);
    return title;
}

std::shared_ptr<DNDVDNode> dvdNode(int titles, const DVDProfileValues& values) {
    auto source = std::make_shared<NXDVDSourceInfo>();
    source->setSourceType(NXDVDSourceTypeDisc);
    source->setDevicePath("/dev/disk2");
    source->setPath("/media/MOVIE");
    source->setName("MOVIE");
    auto node = std::make_shared<DNDVDNode>();
    node->setSourceInfo(source);
    for (int i = 0; i < titles; ++i) {
        // Titles take every default of dvdTitle, so each is 1000 seconds long with one audio
        // stream; a test that needs another shape edits the title on the returned node.
        auto title = dvdTitle();
        title->setIndex(i);
        node->appendTitle(title);
    }
    node->setProfile(dvdProfile(values));
    auto tags = std::make_shared<DNNodeInfo>();
    tags->setOutputName("MOVIE");
    node->setNodeInfo(tags);
    return node;
}

// Replaces only the type and the path. The device path /dev/disk2 and the name MOVIE that dvdNode
// stored stay on the source.
void readFrom(DNDVDNode& node, NXDVDSourceType type, const std::string& path) {
    node.sourceInfo()->setSourceType(type);
    node.sourceInfo()->setPath(path);
}

// The source here gets a device path but no path or name, unlike that of dvdNode.
std::shared_ptr<DNDVDGroupTitle> mergedNode(int titleCount, const std::string& folder,
                                            const DVDProfileValues& values) {
    auto merged = std::make_shared<DNDVDGroupTitle>();
    auto source = std::make_shared<NXDVDSourceInfo>();
    source->setSourceType(NXDVDSourceTypeDisc);
    source->setDevicePath("/dev/disk2");
    merged->setSourceInfo(source);
    for (int i = 0; i < titleCount; ++i) {
        auto title = dvdTitle();
        title->setIndex(i);
        // Part numbers run one ahead of the index: title 0 of folder "/tmp" is "/tmp/part1.mp4".
        // The ending is fixed and does not follow the suffix in the profile values.
        title->setOutputName(folder + "/part" + std::to_string(i + 1) + ".mp4");
        merged->appendTitle(title);
    }
    merged->setProfile(dvdProfile(values));
    auto tags = std::make_shared<DNNodeInfo>();
    tags->setOutputName("Movie");
    merged->setNodeInfo(tags);
    return merged;
}

void addDiscSubtitles(DNDVDTitle& title, const std::vector<std::string>& languages, int firstNumber) {
    for (const std::string& language : languages) {
        auto subtitle = std::make_shared<DNDVDTSubtitle>();
        subtitle->setSubtitleName(language);
        // The number counts on from firstNumber whatever the list already holds: two languages
        // from 3 get 3 and 4, even as the first entries of the list.
        subtitle->setIndex(firstNumber++);
        title.subtitleTracks().push_back(subtitle);
    }
}

std::shared_ptr<DNDVDTExtSubtitle> addSubtitleFile(DNDVDTitle& title, const std::string& path,
                                                   const std::string& codePage, const std::string& language) {
    auto file = std::make_shared<DNDVDTExtSubtitle>();
    file->setPath(path);
    file->setCodePage(codePage);
    file->setLanguage(language);
    file->setSubtitleName("file");
    title.subtitleTracks().push_back(file);
    // The returned pointer shares the entry just appended, so a test can go on changing the file
    // after it is part of the title.
    return file;
}

// Start and end are fractions of the title's length despite the setters' names: 0.1 to 0.6 of 1000
// seconds keeps 500 seconds.
void trim(DNDVDTitle& title, float start, float end) {
    title.setting()->setTrimEnable(true);
    title.setting()->setTrimStartPercent(start);
    title.setting()->setTrimEndPercent(end);
}

DNEncoderConfig dvdConfig(const std::string& outputFolder) {
    DNEncoderConfig config;
    config.cpuCores = 2;
    config.setOutputFolder(outputFolder);
    return config;
}

DNEncoderConfig twoPassConfig(int pass, const std::string& passLog, const std::string& outputFolder) {
    DNEncoderConfig config = dvdConfig(outputFolder);
    config.twoPass = 1;
    config.passIndex = pass;
    // Copies at most one byte less than the buffer holds, so a longer path is cut and the last
    // byte is left as the config was constructed.
    std::strncpy(config.passLogPath, passLog.c_str(), sizeof config.passLogPath - 1);
    return config;
}

std::vector<std::string> blockArguments(const std::shared_ptr<DNDVDNode>& node, int titleIndex,
                                        const DNEncoderConfig& config,
                                        const std::function<void(DNMEDVDArgvBuild&)>& blocks) {
    // argumentsOf turns a null record into an empty vector, so a failed build reaches the test as
    // a failed comparison and not as a null dereference.
    return argumentsOf(DNBuildDVDArgv(node, titleIndex, config, "blocks", nullptr, blocks));
}

std::vector<std::string> argumentsOf(const DNArgvRecordPtr& record) {
    return record ? record->arguments() : std::vector<std::string>();
}

// A failed ASSERT leaves only this function, and the calling test runs on. ASSERT also needs a
// void return type, which is why expectLongestVector reports a missing record with ADD_FAILURE
// instead.
void expectDiscVectorInvariants(const DNArgvRecord& record, const std::string& storedOutput) {
    ASSERT_GT(record.argc, 1);
    EXPECT_LT(record.argc, MaxArguNumber);
    EXPECT_STREQ(record.argv[0], "encoder");
    // Walks all the slots and not just the first argc, because unused buffers must exist too. A
    // length below MaxCharLength leaves room for the terminating zero.
    for (int i = 0; i < MaxArguNumber; ++i) {
        ASSERT_NE(record.argv[i], nullptr) << "buffer " << i;
        EXPECT_LT(std::strlen(record.argv[i]), static_cast<std::size_t>(MaxCharLength));
    }
    EXPECT_STREQ(record.argv[record.argc], "") << "engines count by argc; the next slot stays empty";
    const std::vector<std::string> arguments = record.arguments();
    auto output = std::find(arguments.begin(), arguments.end(), "-o");
    ASSERT_NE(output, arguments.end());
    // Guards the read of output[1] below, which would run past the end if "-o" were the last
    // argument.
    ASSERT_NE(output + 1, arguments.end());
    EXPECT_FALSE(storedOutput.empty());
    EXPECT_TRUE(output[1] == storedOutput || output[1] == "/dev/null") << output[1];
}

std::vector<std::string> expectLongestVector(DNArgvAssembler builder, const std::shared_ptr<DNDVDNode>& node,
                                             int expectedCount) {
    DNDVDTitle& title = *node->titleAtIndex(0);
    trim(title, 0.1f, 0.6f);
    addSubtitleFile(title, "/subs/movie.srt", "UTF-8", "en");
    title.setting()->setSubtitleEnable(true);
    // The file was appended last, so its position is the size less one: with no disc subtitles
    // that is 0, with two it is 2.
    title.setting()->setSubtitleIndex(static_cast<std::int32_t>(title.subtitleTracks().size()) - 1);
    DNEncoderConfig config = dvdConfig();
    config.safeMode = 1;
    DNArgvRecordPtr record = builder(node, 0, config);
    if (!record) {
        ADD_FAILURE() << "no record";
        return {};
    }
    EXPECT_EQ(record->argc, expectedCount);
    // The title must have the default length of 1000 seconds: (0.6 - 0.1) * 1000 = 500. Another
    // length needs another number here and in the "-endpos" pair.
    EXPECT_EQ(record->runLength, 500);
    const std::vector<std::string> arguments = record->arguments();
    const std::vector<std::string> end = {"-endpos", "500"};
    // Searches for the two as neighbours, so an "-endpos" with another value fails even if "500"
    // appears elsewhere.
    EXPECT_NE(std::search(arguments.begin(), arguments.end(), end.begin(), end.end()), arguments.end());
    // The output name is read after the build because dvdNode sets none on its titles, and the
    // check refuses an empty one.
    expectDiscVectorInvariants(*record, title.outputName());
    return arguments;
}

}  // namespace dvd_builders_test
