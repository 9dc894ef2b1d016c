// The vectors run for real through the general converter engine built beside the program: an
// H.264 conversion with edits, a join of files whose names need quoting, and a filter graph whose
// subtitle and watermark files lie in a folder whose name needs escaping.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using dazuruziv::testing::streamOf;
using platform::FileManager;

namespace {

// The fixture clip as the inspection sees it: 160x120, 3 s, the MP4 track identifiers 1 and 2.
std::shared_ptr<DNFileNode> clipNode(const std::string& name = "clip.mp4", float duration = 3) {
    // The size and length are told to the node, not read from the file, so a caller choosing
    // another clip must pass that clip's real duration.
    return fileNode(dazuruziv::testing::media(name), 160, 120, duration);
}

// Points the temporary folder somewhere else for the lifetime of the object.
class ScopedTemporaryFolder {
public:
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. The folder is created here because files can only be made in one that exists.
    // TMPDIR belongs to the whole process, so everything that asks for a temporary folder during
    // this object's life is affected.
    explicit ScopedTemporaryFolder(const std::string& folder) {
        if (const char* value = std::getenv("TMPDIR")) previous_ = value;
        FileManager::createDirectory(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTemporaryFolder() { ::setenv("TMPDIR", previous_.c_str(), 1); }

private:
    std::string previous_;
};

}  // namespace

TEST(EngineRun, EditedH264ConversionGivesAPlayableFile) {
    // Quotes, a blank and an accent in the output path check that it reaches the engine as one
    // unaltered argument.
    const std::string folder = vantrel::testing::makeTempFolder("out") + "/My 'Films' é";
    FileManager::createDirectory(folder);
    auto node = clipNode();
    node->setting()->setTrimEnable(true);
    // Half of the 3 s clip is kept, so the finished file should last 1.5 s.
    node->setting()->setTrimEndPercent(0.5f);
    node->setting()->setMirror(true);
    node->setting()->setVolume(50);
    node->profile()->videoResolution()->setCurrentValue("320x240");
    // The display name differs from the output name on purpose: the file must be called after the
    // latter, with .mp4 added.
    node->nodeInfo()->setDisplayName("It's “Ünïcode”");
    node->nodeInfo()->setOutputName("It's a clip");

    DNArgvRecordPtr record = Video_To_H264_With_DAZuruziv(node, 0, config(folder));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->runLength, 2);
    ASSERT_EQ(runOnEngine(*record), 0);

    EXPECT_EQ(node->outputName(), folder + "/It's a clip.mp4");
    auto probe = dazuruziv::testing::probe(node->outputName());
    ASSERT_TRUE(probe.readable);
    // Cuts fall on whole frames and audio packets, so the length is compared with some slack.
    EXPECT_NEAR(probe.duration, 1.5, 0.1);
    const auto* video = streamOf(probe, "video");
    // streamOf gives null when there is no such stream, hence the stop before the dereferences
    // below.
    ASSERT_NE(video, nullptr);
    EXPECT_EQ((*video)["codec_name"], "h264");
    // The probe reports its values as text, so the sizes are compared as strings.
    EXPECT_EQ((*video)["width"], "320");
    EXPECT_EQ((*video)["height"], "240");
    ASSERT_NE(streamOf(probe, "audio"), nullptr);
}

TEST(EngineRun, JoinListCarriesNamesWithQuotesBlanksAndAccents) {
    const std::string folder = vantrel::testing::makeTempFolder("join") + "/Mix 'it' é";
    FileManager::createDirectory(folder);
    auto first = clipNode("clip.mp4", 3);
    auto second = clipNode("clip2.mp4", 2);
    first->setOutputName(folder + "/part one's [a].mp4");
    second->setOutputName(folder + "/part, two; é.mp4");
    // The copies play the part of already converted files: they lie under the nodes' output names,
    // and those names hold the quotes, brackets, comma, semicolon and accent under test.
    ASSERT_TRUE(FileManager::copyItem(first->path(), first->outputName()));
    ASSERT_TRUE(FileManager::copyItem(second->path(), second->outputName()));
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    group->setProfile(h264Profile());
    group->nodeInfo()->setOutputName("Joined");

    DNArgvRecordPtr record = Video_Concat_With_DAZuruziv(group, 0, config(folder));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(runOnEngine(*record), 0);
    auto probe = dazuruziv::testing::probe(group->outputName());
    ASSERT_TRUE(probe.readable);
    // Parts of 3 s and 2 s give 5 s. A length near 3 or 2 would mean that the list lost one of
    // them.
    EXPECT_NEAR(probe.duration, 5.0, 0.3);
}

TEST(EngineRun, SubtitleAndWatermarkFilesInAnAwkwardFolderReachTheEngine) {
    const std::string root = vantrel::testing::makeTempFolder("tmp");
    // This has to come before the watermark maker and the builder run, since both put files in the
    // temporary folder. Quotes, brackets, commas, semicolons and colons all have a meaning in
    // filter graph syntax.
    ScopedTemporaryFolder temporary(root + "/tmp it's [a], b;c:d é");
    // Draws a plain red picture of exactly the size asked for. As -nostdin leaves ffmpeg unable to
    // ask, -y is what lets it write to a path that already exists.
    DNSetWatermarkPictureMaker([](const DNFileNode&, DNSize size, float) {
        std::string path = platform::makeUniqueTemporaryFile("kowm", ".png");
        dazuruziv::testing::captureOutput(
            {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             "color=c=red:size=" + std::to_string(static_cast<int>(size.width)) + "x" +
                 std::to_string(static_cast<int>(size.height)),
             "-frames:v", "1", "-f", "image2", path});
        // A missing or empty file yields an empty path, so a failed drawing is not passed on as a
        // picture.
        return FileManager::fileSize(path).value_or(0) > 0 ? path : std::string();
    });
    auto node = clipNode();
    auto subtitle = DNTExtSubtitle::extSubtitleTrack(vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("subs") + "/clip.srt", "1\n00:00:00,000 --> 00:00:02,000\nHéllo\n"));
    node->subtitleTracks() = {subtitle};
    node->setting()->setSubtitleEnable(true);
    node->setting()->setSubtitleIndex(0);
    node->setEnableWatermark(true);
    node->setting()->setWatermarkRectPercent({0.1f, 0.1f, 0.25f, 0.25f});

    DNArgvRecordPtr record =
        Video_To_H264_With_DAZuruziv(node, 0, config(vantrel::testing::makeTempFolder("out")));
    // The maker is shared by the whole program, so it is removed before the first ASSERT that
    // could leave the test early. The run no longer needs it: the picture is already a file.
    DNSetWatermarkPictureMaker(nullptr);
    ASSERT_NE(record, nullptr);
    // One file for the subtitle text and one for the watermark picture.
    ASSERT_EQ(record->temporaryFiles.size(), 2u);
    for (const std::string& file : record->temporaryFiles) {
        EXPECT_NE(file.find("it's [a], b;c:d é"), std::string::npos) << file;
        EXPECT_TRUE(FileManager::fileExists(file)) << file;
    }
    ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
    auto probe = dazuruziv::testing::probe(node->outputName());
    EXPECT_TRUE(probe.readable);

    // The list is copied first because it goes away with the record. Destroying the record is what
    // deletes the files, so they must still exist during the run and be gone after the reset.
    const auto files = record->temporaryFiles;
    record.reset();
    for (const std::string& file : files) EXPECT_FALSE(FileManager::fileExists(file)) << file;
}
