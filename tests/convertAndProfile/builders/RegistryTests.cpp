// The builder registry: its two tables, the exact-name search, and the catalogue the bundle
// ships, whose every profile must name a row and, once the row's builder exists, build.
#include <gtest/gtest.h>

#include <set>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using platform::FileManager;

namespace {

std::vector<std::string> profilePaths(const std::string& type) {
    std::string folder = platform::Bundle::main().resourcePath() + "/configFiles/Profiles/" + type;
    std::vector<std::string> paths;
    for (const std::string& name :
         FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        if (!name.starts_with("Category")) paths.push_back(folder + "/" + name);
    }
    return paths;
}

}  // namespace

TEST(Registry, TablesHoldTheirRowsAndNoNameStandsInBoth) {
    auto disc = DNQVEncoderArgvAssemblerRows();
    auto file = DNDAZuruzivArgvAssemblerRows();
    ASSERT_EQ(disc.size(), 299u);
    ASSERT_EQ(file.size(), 42u);
    EXPECT_STREQ(disc[263].name, "DVD_to_MSXbox_MPEG4_With_QVEncoder");
    EXPECT_STREQ(disc[264].name, "DVD_to_MSXbox_MPEG4_With_QVEncoder");
    std::set<std::string> discNames, fileNames;
    for (const auto& row : disc) discNames.insert(row.name);
    for (const auto& row : file) fileNames.insert(row.name);
    EXPECT_EQ(discNames.size(), 298u);
    EXPECT_EQ(fileNames.size(), 42u);
    for (const std::string& name : fileNames) EXPECT_EQ(discNames.count(name), 0u) << name;
}

TEST(Registry, SearchComparesNamesExactly) {
    EXPECT_NE(DNFindArgvAssembler("Video_To_H264_With_DAZuruziv"), nullptr);
    EXPECT_EQ(DNFindArgvAssembler("Video_To_H264_With_DAZuruziv"),
              DNFindDAZuruzivArgvAssembler("Video_To_H264_With_DAZuruziv"));
    EXPECT_NE(DNFindArgvAssembler("Video_To_HD_H264_With_DAZuruziv"), nullptr);
    EXPECT_EQ(DNFindQVEncoderArgvAssembler("Video_To_H264_With_DAZuruziv"), nullptr);
    EXPECT_EQ(DNFindArgvAssembler("video_to_h264_with_dazuruziv"), nullptr);
    EXPECT_EQ(DNFindArgvAssembler(""), nullptr);

    EXPECT_TRUE(DNIsArgvAssemblerName("DVD_Backup_To_ISO"));
    EXPECT_EQ(DNFindDAZuruzivArgvAssembler("DVD_Backup_To_ISO"), nullptr);
    EXPECT_TRUE(DNIsArgvAssemblerName("Video_To_ProRes422Poxy_With_DAZuruziv"));
    EXPECT_FALSE(DNIsArgvAssemblerName("Video_To_ProRes422Proxy_With_DAZuruziv"));
    EXPECT_TRUE(DNIsArgvAssemblerName("DVD_To_HTCOneX_MEPG4_With_QVEncoder"));
    EXPECT_FALSE(DNIsArgvAssemblerName("DVD_To_HTCOneX_MPEG4_With_QVEncoder"));
}

TEST(Registry, EveryShippedProfileNamesARowAndItsBuilderBuilds) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    int built = 0;
    for (const std::string& type : {std::string("Video"), std::string("DVD")}) {
        auto paths = profilePaths(type);
        ASSERT_FALSE(paths.empty()) << "no " << type << " profiles in the bundle";
        for (const std::string& path : paths) {
            auto profile = DNProfile::parserFromContentOfFile(path);
            const std::string& name = profile->argvAssembler();
            ASSERT_TRUE(DNIsArgvAssemblerName(name)) << path << " names \"" << name << "\"";
            DNArgvAssembler builder = DNFindArgvAssembler(name);
            if (builder == nullptr) continue;  // its builder comes with its family
            if (type == "DVD") {
                auto disc = dvd_builders_test::dvdNode();
                disc->setProfile(profile);
                ASSERT_NE(builder(disc, 0, config(folder)), nullptr) << path;
                continue;
            }

            auto node = fileNode("/media/in.mov", 640, 480, 12.5f);
            node->setProfile(profile);
            DNArgvRecordPtr record = builder(node, 0, config(folder));
            ASSERT_NE(record, nullptr) << path;
            expectVectorInvariants(*record, *node);

            auto first = fileNode("/media/a.mov", 640, 480, 3);
            auto second = fileNode("/media/b.mov", 640, 480, 4);
            first->setOutputName(folder + "/a.mp4");
            second->setOutputName(folder + "/b.mp4");
            auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
            group->setProfile(profile);
            DNArgvRecordPtr join = builder(group, 0, config(folder));
            ASSERT_NE(join, nullptr) << path;
            expectVectorInvariants(*join, *group);
            // Video joins copy the members' streams; audio-only joins re-encode their joined sound.
            if (profile->videoCodec()) {
                EXPECT_TRUE(containsRun(join->arguments(), {"-f", "concat"})) << path;
            } else {
                EXPECT_TRUE(contains(join->arguments(), "[0:0] [1:0] concat=n=2:v=0:a=1")) << path;
            }
            ++built;
        }
    }
    EXPECT_GT(built, 0) << "the H.264 profiles at least have their builders";
}

// Every family of file builders, from the shipped profile, with a source of two sound tracks and
// a text subtitle that the user disabled, by "Disabled Subtitle" in the row or by the editor's
// switch turned off after the track was chosen (the switch keeps the track for later): whichever
// sound is chosen (the first, the second, none) and whether or not the engine counts the streams
// as the inspection does, the vector says "-sn", burns nothing in and maps no subtitle stream, so
// the engine takes none into the output.
TEST(Registry, NoFileBuilderLetsADisabledSubtitleIntoTheOutput) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const struct {
        const char* name;
        int audio;
        bool sameStreams;
        int keptTrack;  // -1: "Disabled Subtitle"; else the switch is off with this track chosen
    } choices[] = {
        {"first sound", 0, true, -1},
        {"second sound", 1, true, -1},
        {"no sound chosen", -1, true, -1},
        {"first sound, streams counted otherwise", 0, false, -1},
        {"switch off, first sound", 0, true, 0},
        {"switch off, second sound", 1, true, 0},
    };
    // So that a builder that takes the kept track would burn it in.
    struct ExtractorReset {
        ~ExtractorReset() { DNSetSubtitleExtractor(nullptr); }
    } reset;
    DNSetSubtitleExtractor([](const std::string&, const std::string&, const std::string& output) {
        const std::string words = "1\n00:00:00,000 --> 00:00:01,000\nWords\n";
        return vantrel::testing::writeFile(output, words).empty() ? -1 : 0;
    });
    std::set<std::string> builders;
    for (const std::string& path : profilePaths("Video")) {
        auto profile = DNProfile::parserFromContentOfFile(path);
        DNArgvAssembler builder = DNFindDAZuruzivArgvAssembler(profile->argvAssembler());
        if (builder == nullptr) continue;
        builders.insert(profile->argvAssembler());
        for (const auto& choice : choices) {
            SCOPED_TRACE(path + ", " + choice.name);
            auto node = fileNode("/media/in.mkv", 640, 480, 12.5f, 2);
            node->setProfile(profile->copy());
            node->setSameStreams(choice.sameStreams);
            auto subtitle = std::make_shared<DNTSubtitle>();
            subtitle->setSid(4);
            subtitle->setCodecID("S_TEXT/ASS");
            node->subtitleTracks() = {subtitle};
            node->setting()->setSubtitleEnable(false);
            node->setting()->setSubtitleIndex(choice.keptTrack);
            node->setting()->setAudioIndex(choice.audio);
            DNArgvRecordPtr record = builder(node, 0, config(folder));
            ASSERT_NE(record, nullptr);
            const auto arguments = record->arguments();
            EXPECT_TRUE(contains(arguments, "-sn")) << ::testing::PrintToString(arguments);
            EXPECT_FALSE(contains(arguments, "-c:s")) << ::testing::PrintToString(arguments);
            for (const std::string& argument : arguments)
                EXPECT_EQ(argument.find("subtitles="), std::string::npos) << argument;
            for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
                if (arguments[i] != "-map") continue;
                EXPECT_EQ(arguments[i + 1].find(":#4"), std::string::npos) << arguments[i + 1];
                EXPECT_EQ(arguments[i + 1].find(":s"), std::string::npos) << arguments[i + 1];
            }
        }
    }
    EXPECT_EQ(builders.size(), DNDAZuruzivArgvAssemblerRows().size()) << "a family went untried";
}

// Every family of file builders, from the shipped profile, with a source of a mono, a stereo and
// a 5.1 sound track and the first chosen: the vector names that sound, so that the engine does not
// take the one with the most channels; by its identifier, or by its place among the engine's
// sounds, which in an Ogg file need not be its place in the list.
TEST(Registry, EveryFileBuilderNamesTheChosenOfSeveralSounds) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const struct {
        const char* container;
        std::vector<int> enginePlaces;  // of the listed sounds; none where unknown
        std::set<std::string> named;    // the chosen sound's selectors
    } sources[] = {
        {"MPEG-TS", {}, {"0:#2", "0:a:0"}},
        {"Ogg", {1, 0, 2}, {"0:a:1"}},
    };
    for (const std::string& path : profilePaths("Video")) {
        auto profile = DNProfile::parserFromContentOfFile(path);
        DNArgvAssembler builder = DNFindDAZuruzivArgvAssembler(profile->argvAssembler());
        if (builder == nullptr) continue;
        for (const auto& source : sources) {
            SCOPED_TRACE(path + ", " + source.container);
            auto node = fileNode("/media/in.ts", 640, 480, 12.5f, 3);
            node->setFileFormat(source.container);
            for (std::size_t i = 0; i < node->audioTracks().size(); ++i) {
                node->audioTracks()[i]->setChannel(i == 0 ? 1 : i == 1 ? 2 : 6);
                if (!source.enginePlaces.empty())
                    node->audioTracks()[i]->setEnginePlace(source.enginePlaces[i]);
            }
            node->setProfile(profile->copy());
            node->setting()->setAudioIndex(0);
            DNArgvRecordPtr record = builder(node, 0, config(folder));
            ASSERT_NE(record, nullptr);
            const auto arguments = record->arguments();
            bool named = false;
            for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
                named = named || (arguments[i] == "-map" && source.named.count(arguments[i + 1]) > 0);
            EXPECT_TRUE(named) << ::testing::PrintToString(arguments);
        }
    }
}

TEST(Registry, EveryFileRowHasABuilderAndAShippedProfileThatNamesIt) {
    std::set<std::string> named;
    for (const std::string& path : profilePaths("Video")) {
        named.insert(DNProfile::parserFromContentOfFile(path)->argvAssembler());
    }
    for (const DNArgvAssemblerRow& row : DNDAZuruzivArgvAssemblerRows()) {
        EXPECT_NE(row.assembler, nullptr) << row.name << " has no builder";
        EXPECT_EQ(named.count(row.name), 1u) << "no shipped profile names " << row.name;
    }
}

TEST(Registry, CatalogueCheckReportsEveryNameWithoutABuilder) {
    auto paths = profilePaths("Video");
    ASSERT_FALSE(paths.empty());
    ::testing::internal::CaptureStdout();
    bool result = DNCheckDAZuruzivArgvAssemblers();
    std::string printed = ::testing::internal::GetCapturedStdout();

    bool complete = true;
    for (const std::string& path : paths) {
        const std::string name = DNProfile::parserFromContentOfFile(path)->argvAssembler();
        if (DNFindDAZuruzivArgvAssembler(name) != nullptr) continue;
        complete = false;
        EXPECT_NE(printed.find("Code没有实现转换函数: " + name + "\n"), std::string::npos) << name;
    }
    EXPECT_EQ(result, complete);
    EXPECT_NE(printed.find("Video:  总计" + std::to_string(paths.size()) + "个Profile"), std::string::npos)
        << printed;
}
