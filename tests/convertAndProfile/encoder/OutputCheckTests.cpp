// The check of a converted file before its item counts as done: prepared files held to what was
// promised (a failing one removed, unless it was there before the run), the promise that a node,
// its profile, its chosen sound and its trim give, and the conversion manager failing an item
// whose converter said it succeeded but wrote a file without its sound, far too short, or, in safe
// mode, with its picture squeezed beside its sound.
#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNOutputCheck.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

// A copy of the fixture in a folder of its own, so that a removal takes only the copy.
std::string preparedCopy(const std::string& mediaName) {
    const std::string copy = vantrel::testing::makeTempFolder("prepared") + "/" + mediaName;
    if (!FileManager::copyItem(media(mediaName), copy)) throw std::runtime_error("cannot copy " + mediaName);
    return copy;
}

constexpr DNOutputPromise kThreeSecondMovie{true, true, 3.0};

// A list of segments that never ends, whose one segment the arguments write into the folder: the
// reader waits for more until its time runs out.
std::string livePlaylistOfSegment(const std::string& folder, std::vector<std::string> segmentArguments) {
    std::vector<std::string> command{"ffmpeg", "-nostdin", "-v", "error"};
    command.insert(command.end(), segmentArguments.begin(), segmentArguments.end());
    command.insert(command.end(), {"-f", "mpegts", folder + "/segment.ts"});
    dazuruziv::testing::captureOutput(command);
    return vantrel::testing::writeFile(
        folder + "/live.m3u8",
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\nsegment.ts\n");
}

// Its one segment holds a single picture: too little to know its streams by.
std::string livePlaylistOfOneFrame() {
    return livePlaylistOfSegment(
        vantrel::testing::makeTempFolder("live"),
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.04", "-c:v", "mpeg2video"});
}

// Its one segment holds the whole fixture: the streams are known at once, their lengths are not,
// unless `seconds` is given: then the file is a list of files that records that length of its own.
std::string readInPart(const std::string& mediaName, double seconds = 0) {
    const std::string folder = vantrel::testing::makeTempFolder("live");
    const std::string playlist = livePlaylistOfSegment(folder, {"-i", media(mediaName), "-c", "copy"});
    if (seconds <= 0) return playlist;
    return vantrel::testing::writeFile(
        folder + "/recorded.ffconcat",
        "ffconcat version 1.0\nfile live.m3u8\nduration " + std::to_string(seconds) + "\n");
}

}  // namespace

TEST(OutputCheck, FileThatBreaksItsPromiseFailsWithItsReasonAndGoesUnlessItWasThereBefore) {
    const std::string notMedia = vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("prepared") + "/notes.mp4", "not a movie");
    struct Case {
        const char* what;
        std::string path;
        DNOutputPromise promise;
        bool existedBefore;
        DNConvertFailure failure;
        const char* logged = nullptr;
    };
    const Case cases[] = {
        {"as promised", preparedCopy("clip.mp4"), kThreeSecondMovie, false, {}},
        // A trim placed to whole seconds is off by less than one.
        {"within a second", preparedCopy("clip.mp4"), {true, true, 2.2}, false, {}},
        {"sound promised alone", preparedCopy("clip.mp4"), {false, true, 3.0}, false, {}},
        {"no sound",
         preparedCopy("T[VideoStream].mp4"),
         kThreeSecondMovie,
         false,
         {DNFailureOutputNoSound, ""}},
        {"no picture",
         preparedCopy("T[AudioStream].data"),
         kThreeSecondMovie,
         false,
         {DNFailureOutputNoPicture, ""}},
        {"far too short",
         preparedCopy("clip-1s.mp4"),
         kThreeSecondMovie,
         false,
         {DNFailureOutputLength, "1.0"}},
        // A trim shorter than a second that the converter took as no trim at all.
        {"far too long", preparedCopy("clip.mp4"), {true, true, 0.3}, false, {DNFailureOutputLength, "3.0"}},
        // A raw AAC stream records no length; the one guessed from its first packets' bitrate is
        // nearly twice its own.
        {"raw stream", preparedCopy("speech-8s.aac"), {false, true, 8.0}, false, {}},
        {"raw stream far too short",
         preparedCopy("speech-8s.aac"),
         {false, true, 11.0},
         false,
         {DNFailureOutputLength, "8.0"}},
        // Flash video holds no time before zero: the encoder's delay starts the picture two frames
        // late, and the file's own length is where it ends, 6 s.
        {"one frame a second", preparedCopy("one-frame-a-second.flv"), {true, true, 4.0}, false, {}},
        {"one frame a second far too short",
         preparedCopy("one-frame-a-second.flv"),
         {true, true, 6.0},
         false,
         {DNFailureOutputLength, "4.0"}},
        // The reader's time runs out before it knows the streams: the file is not known broken.
        {"not read in time",
         livePlaylistOfOneFrame(),
         kThreeSecondMovie,
         false,
         {},
         "could not be read in the time given; it is kept unchecked"},
        // Its streams known, but not read to its end in time: held to its streams, and to the length
        // its container records (an output stopped early), else to none.
        {"read in part",
         readInPart("clip.mp4"),
         kThreeSecondMovie,
         false,
         {},
         "its length is kept unchecked"},
        {"read in part, without its sound",
         readInPart("T[VideoStream].mp4"),
         kThreeSecondMovie,
         false,
         {DNFailureOutputNoSound, ""}},
        {"read in part, recording less than promised",
         readInPart("clip.mp4", 3.0),
         {true, true, 12.0},
         false,
         {DNFailureOutputLength, "3.0"},
         "held to the 3.0 s its container records"},
        {"not media", notMedia, kThreeSecondMovie, false, {DNFailureOutputUnreadable, ""}},
        {"the user's own file",
         preparedCopy("clip-1s.mp4"),
         kThreeSecondMovie,
         true,
         {DNFailureOutputLength, "1.0"}},
    };
    ::setenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS", "1000", 1);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        LogWatch log;
        EXPECT_EQ(DNSettleConvertedOutput(test.path, test.promise, test.existedBefore), test.failure);
        EXPECT_EQ(FileManager::fileExists(test.path), test.failure.empty() || test.existedBefore);
        if (test.logged != nullptr) {
            EXPECT_NE(log.added().find(test.logged), std::string::npos) << log.added();
        }
    }
    ::unsetenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS");
}

TEST(OutputCheck, PromiseFollowsTheProfileTheChosenSoundAndTheTrim) {
    auto mp4 = catalogueProfile("MP4_H264_profile");
    auto trimmed = fileNodeOf("clip.mp4", mp4, "trimmed");
    trimmed->setting()->setTrimEnable(true);
    trimmed->setting()->setTrimStartPercent(1.0f / 3);
    trimmed->setting()->setTrimEndPercent(2.0f / 3);
    auto soundOff = fileNodeOf("clip.mp4", mp4, "sound off");
    soundOff->setting()->setAudioIndex(-1);
    struct Case {
        const char* what;
        DNOutputPromise promise;
        DNOutputPromise expected;
    };
    const Case cases[] = {
        {"movie", DNOutputPromiseOf(*fileNodeOf("clip.mp4", mp4, "movie")), {true, true, 3.0}},
        {"sound-only profile",
         DNOutputPromiseOf(*fileNodeOf("clip.mp4", catalogueProfile("MP3_profile"), "mp3")),
         {false, true, 3.0}},
        {"trimmed", DNOutputPromiseOf(*trimmed), {true, true, 1.0}},
        {"sound turned off", DNOutputPromiseOf(*soundOff), {true, false, 3.0}},
        {"source without sound",
         DNOutputPromiseOf(*fileNodeOf("T[VideoStream].mp4", mp4, "silent")),
         {true, false, 3.0}},
        {"joined group",
         DNJoinedOutputPromiseOf(*mp4, {fileNodeOf("clip.mp4", mp4, "a"), fileNodeOf("clip2.mp4", mp4, "b")}),
         {true, true, 5.0}},
        // The silent member gets silence as long as its picture.
        {"joined group with a silent member",
         DNJoinedOutputPromiseOf(
             *mp4, {fileNodeOf("clip.mp4", mp4, "a"), fileNodeOf("T[VideoStream].mp4", mp4, "b")}),
         {true, true, 6.0}},
        {"joined group without sound",
         DNJoinedOutputPromiseOf(
             *mp4, {fileNodeOf("T[VideoStream].mp4", mp4, "a"), fileNodeOf("silent-1s.mp4", mp4, "b")}),
         {true, false, 4.0}},
        {"varying rate",
         DNOutputPromiseOf(*fileNodeOf("variable-rate-silent.mp4", mp4, "vfr")),
         {true, false, 3.9}},
        {"varying rate with sound",
         DNOutputPromiseOf(*fileNodeOf("variable-rate.mp4", mp4, "vfr")),
         {true, true, 1.9}},
        // Lengths as the engine measures them, fractions kept: not the whole seconds the inspection
        // gives the sound, and not the empty lead before a sound that starts after its picture.
        {"sound-only with a fraction",
         DNOutputPromiseOf(*fileNodeOf("fraction-3.98s.mp4", catalogueProfile("MP3_profile"), "mp3")),
         {false, true, 3.98}},
        {"sound-only, starting after the picture",
         DNOutputPromiseOf(*fileNodeOf("sound-late-1.5s.mp4", catalogueProfile("MP3_profile"), "mp3")),
         {false, true, 1.52}},
        {"movie whose sound starts after its picture",
         DNOutputPromiseOf(*fileNodeOf("sound-late-1.5s.mp4", mp4, "late sound")),
         {true, true, 3.0}},
        // From the sound's start, the picture held over its lead.
        {"movie whose picture starts after its sound",
         DNOutputPromiseOf(*fileNodeOf("late-picture.mkv", mp4, "late picture")),
         {true, true, 2.06}},
        {"sound-only join with fractions",
         DNJoinedOutputPromiseOf(*catalogueProfile("MP3_profile"),
                                 {fileNodeOf("fraction-3.98s.mp4", mp4, "a"),
                                  fileNodeOf("sound-outlasts-picture.mp4", mp4, "b")}),
         {false, true, 5.48}},
        // The member without sound is made into silence as long as its picture.
        {"sound-only join with a member without sound",
         DNJoinedOutputPromiseOf(
             *catalogueProfile("MP3_profile"),
             {fileNodeOf("fraction-3.98s.mp4", mp4, "a"), fileNodeOf("silent-1s.mp4", mp4, "b")}),
         {false, true, 4.98}},
        // A member joined with sound writes its picture alone, its sound beside it, and lasts its
        // longest stream: its last picture held over the rest of its sound, its first over a lead.
        {"member of a join whose sound outlasts its picture",
         DNJoinMemberPicturePromiseOf(*fileNodeOf("sound-outlasts-picture.mp4", mp4, "member")),
         {true, false, 1.5}},
        // A Matroska track's own length leaves out the lead before it.
        {"member of a join whose picture starts after its sound",
         DNJoinMemberPicturePromiseOf(*fileNodeOf("late-picture.mkv", mp4, "member")),
         {true, false, 2.06}},
        {"joined group with a member of unknown length",
         DNJoinedOutputPromiseOf(
             *mp4, {fileNodeOf("clip.mp4", mp4, "a"), describedNode(media("clip2.mp4"), 0, mp4)}),
         {true, true, 0}},
        {"joined group at a varying rate",
         DNJoinedOutputPromiseOf(*mp4, {fileNodeOf("T[VideoStream].mp4", mp4, "a"),
                                        fileNodeOf("variable-rate-silent.mp4", mp4, "b")}),
         {true, false, 6.9}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(test.promise.video, test.expected.video);
        EXPECT_EQ(test.promise.audio, test.expected.audio);
        EXPECT_NEAR(test.promise.seconds, test.expected.seconds, 0.1);
    }
}

// The container lasts its longest stream; the picture and the sound are held to each other.
TEST(OutputCheck, PictureAndSoundOfOtherLengthsFailUnlessTheSourcesDidAlike) {
    struct Case {
        const char* what;
        const char* file;
        DNOutputPromise promise;
        DNConvertFailure failure;
    };
    // A second of picture with 1.5 s of sound: the picture strays from the promised 1.5 s.
    const DNOutputPromise joined{true, true, 1.5};
    const Case cases[] = {
        {"half a second apart", "sound-outlasts-picture.mp4", joined, {DNFailureOutputLength, "1.0"}},
        // The sound runs past the promised second: nothing promised is missing (as a transport
        // stream's trimmed picture once ran past its sound).
        {"half a second apart, the sound past the promise",
         "sound-outlasts-picture.mp4",
         {true, true, 1.0},
         {}},
        {"50 ms apart", "sound-a-little-longer.mp4", {true, true, 1.0}, {}},
        // A source whose streams were that far apart already.
        {"as far apart as the source's", "sound-outlasts-picture.mp4", {true, true, 1.5, 0.5}, {}},
        {"sound only promised", "sound-outlasts-picture.mp4", {false, true, 1.5}, {}},
        {"picture only promised", "sound-outlasts-picture.mp4", {true, false, 1.0}, {}},
        {"picture only", "silent-1s.mp4", {true, false, 1.0}, {}},
        {"sound only", "T[AudioStream].data", {false, true, 3.0}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(DNCheckConvertedOutput(preparedCopy(test.file), test.promise), test.failure);
    }
    // As a source: its own streams half a second apart, kept by a whole conversion and by a trim
    // of its first half second, where the sound and the picture are cut alike.
    auto mp4 = catalogueProfile("MP4_H264_profile");
    auto whole = fileNodeOf("sound-outlasts-picture.mp4", mp4, "whole");
    EXPECT_EQ(DNCheckConvertedOutput(preparedCopy("sound-outlasts-picture.mp4"), DNOutputPromiseOf(*whole)),
              DNConvertFailure{});
    auto trimmed = fileNodeOf("sound-outlasts-picture.mp4", mp4, "trimmed");
    trimmed->setting()->setTrimEnable(true);
    trimmed->setting()->setTrimStartPercent(0);
    trimmed->setting()->setTrimEndPercent(0.5f);
    EXPECT_EQ(DNCheckConvertedOutput(preparedCopy("clip-0.3s.mp4"), DNOutputPromiseOf(*trimmed)),
              DNConvertFailure{});
    // Its second sound track chosen, three seconds beside a second of picture: the engine measures
    // only the first, so the promise holds the output (its picture and that sound) to no length.
    auto secondSound = fileNodeOf("second-sound-3s.mkv", mp4, "second sound");
    secondSound->setting()->setAudioIndex(1);
    EXPECT_EQ(
        DNCheckConvertedOutput(preparedCopy("picture-1s-sound-3s.mp4"), DNOutputPromiseOf(*secondSound)),
        DNConvertFailure{});
    // A join promises picture and sound of one length: the member's last picture held over the
    // rest of its sound.
    EXPECT_EQ(DNCheckConvertedOutput(preparedCopy("sound-outlasts-picture.mp4"),
                                     DNJoinedOutputPromiseOf(*mp4, {whole})),
              (DNConvertFailure{DNFailureOutputLength, "1.0"}));
}

// The converter exits well but writes the prepared file: the item fails with the reason the user
// is shown, and its output is gone.
TEST(OutputCheck, ItemWhoseConverterWroteABrokenFileFailsWithTheReasonAndLeavesNothing) {
    auto profile = catalogueProfile("MP4_H264_profile");
    const std::string source = preparedCopy("clip.mp4");
    const std::string scripts = vantrel::testing::makeTempFolder("converters");
    // A phone's picture at a varying rate (26.1 frames a second on average, 62.5 at most) whose
    // frames were numbered at its nominal 60 a second: its 77 frames of 2.95 s last 1.28 s beside
    // its 2.95 s of sound. The node says 3 s of sound: the inspection gives whole seconds, and the
    // 2 s it reads here would leave the streams a second more room than this squeeze needs.
    const std::string varying = media("flash-beep-variable-rate.mp4");
    const std::string squeezed = vantrel::testing::makeTempFolder("squeezed") + "/squeezed.mp4";
    dazuruziv::testing::captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", varying, "-filter:v",
                                       "setpts=N/(60*TB)", "-c:a", "copy", squeezed});
    const std::string pictureEndingEarly = vantrel::testing::makeTempFolder("early") + "/early.mp4";
    dazuruziv::testing::captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", media("clip.mp4"),
                                       "-filter:v", "trim=end=2.7", "-c:a", "copy", pictureEndingEarly});
    auto phone = describedNode(varying, 2.95f, profile);
    phone->selectedVideoTrack()->setFps(26.1f);
    phone->selectedVideoTrack()->setHighestFps(62.5f);
    phone->selectedAudioTrack()->setDuration(3);
    phone->nodeInfo()->setOutputName("clip");
    struct Case {
        const char* what;
        std::shared_ptr<DNFileNode> node;
        std::string written;
        bool safeMode;
        DNConvertFailure failure;
    };
    const Case cases[] = {
        {"as promised", describedNode(source, 3, profile), media("clip.mp4"), false, {}},
        {"without its sound",
         describedNode(source, 3, profile),
         media("T[VideoStream].mp4"),
         false,
         {DNFailureOutputNoSound, ""}},
        {"far too short",
         describedNode(source, 3, profile),
         media("clip-1s.mp4"),
         false,
         {DNFailureOutputLength, "1.0"}},
        // Safe mode leaves no picture shorter than its sound.
        {"a varying picture squeezed in safe mode", phone, squeezed, true, {DNFailureOutputLength, "1.3"}},
        // Frames dropped from a picture renumbered at its rate: it ends well before its sound, where
        // the source's did not.
        {"a picture that ends before its sound",
         describedNode(source, 3, profile),
         pictureEndingEarly,
         true,
         {DNFailureOutputLength, "2.7"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string folder = useNewOutputFolder();
        const std::string converter =
            vantrel::testing::writeFile(scripts + "/" + test.what, "#!/bin/sh\nfor output; do :; done\ncp '" +
                                                                       test.written + "' \"$output\"\n");
        ::chmod(converter.c_str(), 0755);
        ::setenv("VANTREL_FFMPEG", converter.c_str(), 1);
        LogWatch log;

        std::int32_t result = 0;
        {
            SafeModeSetting safeMode(test.safeMode);
            result = DNVideoZadodededStart(test.node, 0, nullptr, nullptr);
        }
        ::unsetenv("VANTREL_FFMPEG");

        EXPECT_EQ(DNVideoZadodededLastFailure(), test.failure);
        if (test.failure.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"clip.mp4"});
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(entriesOf(folder).empty());
            EXPECT_NE(log.added().find("The broken output " + folder + "/clip.mp4 was removed"),
                      std::string::npos)
                << log.added();
        }
    }
}
