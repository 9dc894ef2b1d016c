// The slideshow renderer and its driver, run for real: the driver's reading of the renderer's
// messages, its job file, stopping a run, the renderer's movie checked with ffprobe, its care for
// existing files and partial output, and the batch turning a slideshow into a converted file.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "PhotoTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "imageToVideo/NXImageEngine.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

using platform::FileManager;
using platform::Value;

namespace {

// A folder that cannot be listed reads as one without entries, so the checks for an empty folder
// and the whole-list comparisons need no separate error case.
std::vector<std::string> entriesOf(const std::string& folder) {
    return FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
}

// The setting belongs to a shared object and stays in force after the test, until another test
// replaces it. Tests call this before they make their engine or batch, because the movie's target
// path is built from it.
std::string useNewOutputFolder() {
    std::string folder = vantrel::testing::makeTempFolder("output");
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(folder);
    return folder;
}

// Three small photos of different colours and sizes (one portrait, so it gets bars).
std::vector<std::string> threePhotos(const std::string& folder) {
    // The list is in showing order, and tests compare its last entry with the last photo the
    // engine reported. The batch tests ignore the list and hand the folder itself to the slideshow
    // node instead.
    return {photo_testing::writeJpeg(folder + "/1.jpg", 200, 150, platform::Color::rgb(1, 0, 0)),
            photo_testing::writePng(folder + "/2.png", 160, 120, platform::Color::rgb(0, 1, 0),
                                    platform::Color::rgb(0, 0, 1)),
            photo_testing::writeJpeg(folder + "/3.jpg", 90, 160, platform::Color::rgb(1, 1, 0))};
}

// A sine tone made by ffmpeg.
std::string tone(const std::string& path, double seconds) {
    // ffmpeg takes the container and codec from the extension of the path, so a name ending in
    // .m4a gives AAC and one ending in .wav gives uncompressed sound.
    const int status = platform::Task::run("/usr/bin/ffmpeg",
                                           {"-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=440:duration=" + std::to_string(seconds), path});
    // A gtest ASSERT cannot be used in a function that returns a value. The exception fails the
    // calling test at once, before it renders with music that is not there.
    if (status != 0) throw std::runtime_error("ffmpeg could not make the tone " + path);
    return path;
}

// What ffprobe says of a movie: "format.duration", "video.codec", "video.width", "audio.codec", ...
std::map<std::string, std::string> probe(const std::string& path) {
    std::string output;
    // The exit status is not looked at. A file ffprobe cannot read yields an empty map, and the
    // std::stod calls on a missing duration then throw and fail the test.
    platform::Task::run(
        "/usr/bin/ffprobe",
        {"-v", "error", "-show_entries", "format=duration:stream=codec_type,codec_name,width,height", "-of",
         "default=noprint_wrappers=1", path},
        &output);
    std::map<std::string, std::string> facts;
    std::istringstream lines(output);
    std::string line, kind = "format";
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "codec_name") facts["codec"] = value;  // the type follows the name
        if (key == "codec_type") {
            kind = value;
            // For the lines codec_name=h264 and codec_type=video, the name is parked under "codec"
            // first and copied to "video.codec" here. The next stream overwrites the parked name
            // but not the copy.
            facts[kind + ".codec"] = facts["codec"];
        } else if (key == "width" || key == "height") {
            facts["video." + key] = value;
        } else if (key == "duration") {
            facts["format.duration"] = value;
        }
    }
    return facts;
}

// Whether every frame of the file decodes without an error.
bool decodes(const std::string& path) {
    std::string errors;
    // The null muxer writes no file, so the movie is decoded from start to end for the sake of the
    // exit status alone.
    const int status =
        platform::Task::run("/usr/bin/ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"}, &errors);
    return status == 0;
}

// The colour in the middle of the movie's frame at `seconds`, as ffmpeg decodes it: red, green, blue.
std::vector<int> middleColourAt(const std::string& movie, double seconds) {
    // The crop filter takes the 40 by 40 square in the middle of the frame, scaling to one pixel
    // blends it, and rgb24 sends that pixel as three raw bytes. If ffmpeg gives no frame, the
    // result is an empty vector rather than a colour.
    std::string pixel;
    platform::Task::run("/usr/bin/ffmpeg",
                        {"-v", "error", "-ss", std::to_string(seconds), "-i", movie, "-frames:v", "1", "-vf",
                         "crop=40:40,scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                        &pixel);
    std::vector<int> colour;
    // Read through unsigned char, because plain char may be signed and a full channel of 255 would
    // then arrive as -1.
    for (const unsigned char c : pixel) colour.push_back(c);
    return colour;
}

std::string renderer() {
    return platform::Bundle::main().frameworksPath() + "/QuilloraAVEngine";
}

// A job file as the driver writes it, for running the renderer on its own.
std::string writeJob(const std::string& folder, const std::vector<std::string>& photos,
                     const std::string& target, double showDuration = 1) {
    // The music list and the shading and blank images of the driver's job are not set here, so
    // runs with this file also show that the renderer manages without them. With three photos and
    // the default duration, a run makes 60 frames.
    Value job = Value::dictionary();
    Value list = Value::array();
    for (const std::string& photo : photos) list.append(photo);
    job.set("imageSquenes", list);
    job.set("effectList", Value(platform::Array{Value(1)}));
    job.set("showDuration", showDuration);
    job.set("videoFPS", 10.0);
    job.set("videoSize", "{160, 120}");
    job.set("targetPath", target);
    // The job file lies in the same folder as the photos and the movie, so tests that list that
    // folder have to count it among the entries.
    const std::string path = folder + "/job.plist";
    platform::PropertyList::writeFile(path, job);
    return path;
}

// Returns the engine it was given, not a copy. A setter called afterwards replaces the value
// chosen here, as the job test does with the size and the rate.
NXImageEngine& filled(NXImageEngine& engine, const std::vector<std::string>& photos,
                      const std::vector<std::string>& music, float showDuration) {
    engine.setShowDuration(showDuration);
    engine.setEffectList({1, 19, 4});
    engine.setDataSource(photos);
    engine.setAudioList(music);
    engine.setVideoFrameResolution(DNSize{160, 120});
    engine.setFrameRate(10);
    return engine;
}

}  // namespace

// ----- the driver's reading of the renderer's messages

struct OutputCase {
    // Also becomes the last part of the gtest name, so it must be unique among the cases and made
    // of letters, digits or underscores.
    const char* name;
    // One entry is one read, and its end need not be the end of a line: a message may be spread
    // over several entries, or several messages may share one.
    std::vector<std::string> reads;  // as the pipe delivers them
    // When true, the end of the output is reported after the reads, which is what releases a last
    // piece that has no line end.
    bool outputEnds;
    std::uint32_t total;
    std::uint32_t current;
    // No value means that the engine must still hold a null image, not an empty string.
    std::optional<std::string> image;
    // May hold the marks for the target. No value means that the engine must report no movie,
    // whatever the messages said.
    std::optional<std::string> movie;
};

// gtest finds this by the type of its argument. Without it, a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.name;
}

class RendererOutput : public ::testing::TestWithParam<OutputCase> {};

// "{target}" and "{stem}" in a case stand for the job's target and that without ".mov".
std::string withTarget(std::string text, const std::string& target) {
    // The stem is cut by the four characters of ".mov": with a target of /out/a:b/X.mov, "{stem}
    // 3.mov" becomes "/out/a:b/X 3.mov". Each search starts again from the front, which comes to
    // an end because the target itself contains neither mark.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{target}", target},
                                      {"{stem}", target.substr(0, target.size() - 4)}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    return text;
}

// No process is started. The two output handlers are called directly, so a case decides exactly
// where one read stops and the next begins.
TEST_P(RendererOutput, IsReadMessageByMessage) {
    const OutputCase& c = GetParam();
    // An output folder with a colon, as movie paths may hold them.
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory("/out/a:b");
    NXImageEngine engine;
    // The target's name holds a time stamp, so no case can spell it out in advance. It is read
    // from this engine and put in place of the marks, both in the messages and in the expected
    // movie.
    const std::string target = engine.storage()["targetPath"].toString();
    // One case names the folder /out/a:b literally as the result, and that tests what it claims
    // only if the target really lies there.
    ASSERT_EQ(target.rfind("/out/a:b/", 0), 0u) << target;
    for (const std::string& read : c.reads) engine.onQVPlayerOutputChanged(withTarget(read, target));
    if (c.outputEnds) engine.onQVPlayerOutputEnded();

    EXPECT_EQ(engine.totalFrames(), c.total);
    EXPECT_EQ(engine.currentFrame(), c.current);
    if (c.image)
        EXPECT_EQ(engine.currentImagePath(), Value(*c.image));
    else
        EXPECT_TRUE(engine.currentImagePath().isNull());
    EXPECT_EQ(engine.finiallyVideoPath(), c.movie ? std::optional(withTarget(*c.movie, target)) : std::nullopt);
}

// A progress line holds the total, the current frame and a path, and the path keeps its own
// colons: "progress:30:6:/p/10:30 a.jpg" gives 30, 6 and "/p/10:30 a.jpg". A missing field voids
// the line, while a bad number counts as 0 and the path is still taken. A result counts as the
// movie if its status is 0 and its path is the target, or the target with a number such as 3
// before ".mov"; 1 and 03 are refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, RendererOutput,
    ::testing::Values(
        OutputCase{"Nothing", {}, true, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"Progress", {"progress:30:5:/p/a.jpg\n"}, false, 30, 5, "/p/a.jpg", std::nullopt},
        OutputCase{"PhotoPathWithColons",
                   {"progress:30:6:/p/10:30 a.jpg\n"},
                   false,
                   30,
                   6,
                   "/p/10:30 a.jpg",
                   std::nullopt},
        OutputCase{"ProgressMissingAField", {"progress:30:5\n"}, true, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"NumbersThatAreNot", {"progress:x:-4:/p/a.jpg\n"}, false, 0, 0, "/p/a.jpg", std::nullopt},
        OutputCase{"Success", {"result:0:{target}\n"}, false, 0, 0, std::nullopt, "{target}"},
        OutputCase{"NumberedNameBesideTheTarget", {"result:0:{stem} 3.mov\n"}, false, 0, 0, std::nullopt,
                   "{stem} 3.mov"},
        OutputCase{"TwoMessagesInOneRead",
                   {"progress:10:9:/p/b.jpg\nresult:0:{target}\n"},
                   false,
                   10,
                   9,
                   "/p/b.jpg",
                   "{target}"},
        OutputCase{"MessageSplitOverReads",
                   {"progress:10:3:/p/c", ".jpg\nresult:0:{stem}", ".mov\n"},
                   false,
                   10,
                   3,
                   "/p/c.jpg",
                   "{target}"},
        OutputCase{
            "PieceBeforeTheLineEndWaits", {"result:0:{target}"}, false, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"LastPieceWithoutLineEnd",
                   {"progress:4:4:/p/d.jpg\nresult:0:{target}"},
                   true,
                   4,
                   4,
                   "/p/d.jpg",
                   "{target}"},
        OutputCase{"FailureAfterSuccess",
                   {"result:0:{target}\n", "result:1:\n"},
                   false,
                   0,
                   0,
                   std::nullopt,
                   std::nullopt},
        OutputCase{"SuccessWithoutAPath", {"result:0:\n"}, false, 0, 0, std::nullopt, std::nullopt},
        // Names the job did not give are never taken for its movie, so the batch leaves them be.
        OutputCase{"SomeoneElsesFile", {"result:0:/home/user/Wedding.mov\n"}, false, 0, 0, std::nullopt,
                   std::nullopt},
        OutputCase{"TheTargetsFolder", {"result:0:/out/a:b\n"}, false, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"UpAndAwayFromANumberedName", {"result:0:{stem} 3/../../Wedding.mov\n"}, false, 0, 0,
                   std::nullopt, std::nullopt},
        OutputCase{"NumberWithALeadingZero", {"result:0:{stem} 03.mov\n"}, false, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"NumberOne", {"result:0:{stem} 1.mov\n"}, false, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"OtherExtension", {"result:0:{stem}.mp4\n"}, false, 0, 0, std::nullopt, std::nullopt},
        OutputCase{"OtherText",
                   {"Stream #0: Video\n", "progressive:1:2:3\n"},
                   true,
                   0,
                   0,
                   std::nullopt,
                   std::nullopt}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// ----- the job and the run

TEST(SlideshowJob, HoldsTheSettingsAndATargetInTheOutputFolder) {
    const std::string output = useNewOutputFolder();
    NXImageEngine engine;
    // These files do not exist, and writing the job must succeed all the same. The duration of 2.5
    // is exact in a float, so it can be compared with the double 2.5 below; a value such as 2.6
    // would differ after widening.
    filled(engine, {"/p/1.jpg", "/p/2:b.jpg"}, {"/m/a.mp3"}, 2.5f);
    engine.setVideoFrameResolution(DNSize{720, 480});
    engine.setFrameRate(30);  // replaces the earlier rate
    const std::string path = vantrel::testing::makeTempFolder("job") + "/job.plist";
    ASSERT_TRUE(engine.writeJobFile(path));

    const std::optional<Value> job = platform::PropertyList::readFile(path);
    ASSERT_TRUE(job && job->isDictionary());
    // The size is stored as text in braces, while the rate and the duration are stored as numbers.
    EXPECT_EQ((*job)["videoSize"], Value("{720, 480}"));
    EXPECT_EQ((*job)["videoFPS"], Value(30.0));
    EXPECT_EQ((*job)["showDuration"], Value(2.5));
    EXPECT_EQ((*job)["effectList"], Value(platform::Array{Value(1), Value(19), Value(4)}));
    EXPECT_EQ((*job)["imageSquenes"], Value(platform::Array{Value("/p/1.jpg"), Value("/p/2:b.jpg")}));
    EXPECT_EQ((*job)["audioList"], Value(platform::Array{Value("/m/a.mp3")}));
    EXPECT_TRUE((*job)["shadingImage"].isString());
    EXPECT_TRUE((*job)["blankImage"].isString());
    // "<output>/Kelo Zadodeded 2026-12-12 at PM 04.05.09.mov": the 12-hour clock, dots between.
    const std::string target = (*job)["targetPath"].toString();
    const std::string prefix = output + "/Kelo Zadodeded ";
    ASSERT_EQ(target.rfind(prefix, 0), 0u) << target;
    const std::string stamp = target.substr(prefix.size());
    // Must be an ASSERT, because the positions used below need the full 29 characters: substr
    // throws when its start lies past the end. The date takes 0 to 9, AM or PM 14 and 15, the hour
    // 17 and 18, the minutes 20 and 21, the seconds 23 and 24.
    ASSERT_EQ(stamp.size(), std::string("2026-12-12 at PM 04.05.09.mov").size()) << stamp;
    EXPECT_EQ(stamp.substr(10, 4), " at ");
    EXPECT_TRUE(stamp.substr(14, 2) == "AM" || stamp.substr(14, 2) == "PM") << stamp;
    // Noon and midnight are written as 00, not 12, so the hour runs from 00 to 11.
    EXPECT_LE(std::stoi(stamp.substr(17, 2)), 11);
    EXPECT_EQ(stamp[19], '.');
    EXPECT_EQ(stamp[22], '.');
    EXPECT_EQ(stamp.substr(25), ".mov");
}

TEST(SlideshowJob, KeysNeverSetAreLeftOut) {
    useNewOutputFolder();
    NXImageEngine engine;
    engine.setShowDuration(1);
    const Value job = engine.storage();
    // The count catches a default that slips in under a key the two checks below do not name.
    EXPECT_EQ(job.size(), 4u);
    EXPECT_FALSE(job.contains("imageSquenes"));
    EXPECT_FALSE(job.contains("videoSize"));
}

TEST(SlideshowRun, ThreePhotosWithMusicBecomeAPlayableMovieAndTheJobFileIsRemoved) {
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    const std::vector<std::string> photos = threePhotos(folder);
    // Played one after the other the pieces last 6.2 s, slightly more than the 6 s of pictures.
    // The duration check below allows 0.15 s, so it would fail if the music stretched the movie.
    const std::vector<std::string> music = {tone(folder + "/a.m4a", 1.2), tone(folder + "/b.wav", 5)};
    // Taken once the photos and the music exist, so that the comparison after the run, which is of
    // the whole list, shows just what the run itself left behind.
    const auto jobsBefore = entriesOf(platform::StandardFolders::userTemporaryFolder());

    NXImageEngine engine;
    filled(engine, photos, music, 1);
    // Returns when the run is over, so the results can be read straight away on this thread.
    engine.beginEncoding();

    const std::optional<std::string> movie = engine.finiallyVideoPath();
    ASSERT_TRUE(movie);
    EXPECT_EQ(FileManager::deletingLastPathComponent(*movie), output);
    // The movie is the sole entry, which also shows that no partial file is left beside it.
    EXPECT_EQ(entriesOf(output), std::vector<std::string>{FileManager::lastPathComponent(*movie)});
    // Each photo stands for its second, then a one-second transition: (1 + 1) x 3 s at 10 frames.
    EXPECT_EQ(engine.totalFrames(), 60u);
    EXPECT_EQ(engine.currentFrame(), 60u);
    // The last photo stays the current one through its closing transition, up to frame 60.
    EXPECT_EQ(engine.currentImagePath(), Value(photos.back()));
    EXPECT_EQ(entriesOf(platform::StandardFolders::userTemporaryFolder()), jobsBefore);

    auto facts = probe(*movie);
    EXPECT_NEAR(std::stod(facts["format.duration"]), 6.0, 0.15);
    EXPECT_EQ(facts["video.codec"], "h264");
    EXPECT_EQ(facts["audio.codec"], "aac");
    EXPECT_EQ(facts["video.width"], "160");
    EXPECT_EQ(facts["video.height"], "120");
    EXPECT_TRUE(decodes(*movie));
}

// A Latin-1 desktop's names are bytes that are not UTF-8; the photos are read by those bytes.
TEST(SlideshowRun, PhotosWhoseNamesAreNotUTF8ShowInTheMovie) {
    useNewOutputFolder();
    // A hex escape swallows as many hex digits as follow it. Here and in the names below the next
    // letter is l or h, which is no hex digit, so each escape stays a single byte. Put a letter
    // from a to f there and the string changes.
    const std::string folder = vantrel::testing::makeTempFolder("latin1") + "/M\xfcller";
    ASSERT_TRUE(FileManager::createDirectory(folder));
    // Both photos have the movie's own 160 by 120 size, so they fill the frame, and the two
    // colours are far enough apart to show which photo is on screen.
    const std::vector<std::string> photos = {
        photo_testing::writeJpeg(folder + "/Fr\xfchling 1.JPG", 160, 120, platform::Color::rgb(1, 0, 0)),
        photo_testing::writeJpeg(folder + "/\xd6l 2.jpg", 160, 120, platform::Color::rgb(0, 0, 1))};

    NXImageEngine engine;
    filled(engine, photos, {}, 1);
    engine.beginEncoding();

    const std::optional<std::string> movie = engine.finiallyVideoPath();
    ASSERT_TRUE(movie);
    // The path must come back byte for byte, after passing through the job file and the renderer's
    // progress messages.
    EXPECT_EQ(engine.currentImagePath(), Value(photos.back()));
    // Each photo for its second, then the transition: the first at 0.5 s, the second at 2.5 s.
    const auto near = [](std::vector<int> measured, std::vector<int> expected) {
        // An empty measurement means ffmpeg found no frame at that time. It has to fail here,
        // before the loop reads three channels from it.
        if (measured.size() != expected.size()) return false;
        // A tolerance of 24 out of 255 for each channel leaves room for lossy coding and the
        // change between YUV and RGB.
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (std::abs(measured[i] - expected[i]) > 24) return false;
        return true;
    };
    // The expected vector stands in round brackets because the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_PRED2(near, middleColourAt(*movie, 0.5), (std::vector<int>{255, 0, 0}));
    EXPECT_PRED2(near, middleColourAt(*movie, 2.5), (std::vector<int>{0, 0, 255}));
}

TEST(SlideshowRun, ARenderThatCannotBeDoneGivesNoMovie) {
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("bad");
    const std::string notAPhoto = vantrel::testing::writeFile(folder + "/a.jpg", "not a picture");
    // The first round has no photo at all, the second has one that cannot be decoded. The size
    // printed on failure, 0 or 1, tells which round it was.
    for (const std::vector<std::string>& photos : {std::vector<std::string>{}, {notAPhoto}}) {
        NXImageEngine engine;
        filled(engine, photos, {}, 1);
        engine.beginEncoding();
        EXPECT_FALSE(engine.finiallyVideoPath()) << photos.size();
        // Both rounds share the folder, so it has to be empty after each of them.
        EXPECT_TRUE(entriesOf(output).empty());
    }
}

TEST(SlideshowRun, StopWithoutARunIsHarmlessAndKeepsTheRunnerFromStarting) {
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    NXImageEngine engine;
    filled(engine, threePhotos(folder), {}, 1);
    // A stop given before the run is remembered by the engine. The second call shows that
    // repeating it does no harm, and the later beginEncoding returns without a movie.
    engine.stopEncoding();
    engine.stopEncoding();
    engine.beginEncoding();
    EXPECT_FALSE(engine.finiallyVideoPath());
    EXPECT_TRUE(entriesOf(output).empty());
}

TEST(SlideshowRun, StopFromAnotherThreadEndsTheRunWithoutMovieOrLeftovers) {
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    NXImageEngine engine;
    // Long enough that the stop comes while it renders.
    filled(engine, threePhotos(folder), {}, 600);
    // Lets the waiting loop below end if the run finishes early. Without it, a renderer that
    // failed to start would leave the loop waiting for a frame that does not come.
    std::atomic<bool> done{false};
    // beginEncoding holds its thread until the run is over, so it gets one of its own while this
    // thread watches the frame count and then stops it.
    std::thread run([&] {
        engine.beginEncoding();
        done = true;
    });
    // Under way once it has reported a frame and its partial movie exists.
    while (!done && (engine.currentFrame() == 0 || entriesOf(output).empty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine.stopEncoding();
    // Once joined, beginEncoding has returned and its clean-up is done, so the checks below do not
    // race with it.
    run.join();

    EXPECT_FALSE(engine.finiallyVideoPath());
    // What was reported before the stop stays readable afterwards; only the movie is withheld.
    EXPECT_GT(engine.totalFrames(), 0u);
    EXPECT_TRUE(entriesOf(output).empty());
}

// ----- the renderer on its own

TEST(SlideshowRenderer, AnExistingFileIsNeverReplaced) {
    const std::string folder = vantrel::testing::makeTempFolder("renderer");
    const std::string target = folder + "/Show.mov";
    vantrel::testing::writeFile(target, "the user's own file");
    // With "Show.mov" and "Show 2.mov" both taken, the first free name is "Show 3.mov". Numbering
    // starts at 2, which is why the driver accepts numbered names beside its target.
    vantrel::testing::writeFile(folder + "/Show 2.mov", "another one");
    const std::string job = writeJob(folder, threePhotos(folder), target);

    std::string output;
    EXPECT_EQ(platform::Task::run(renderer(), {job}, &output), 0);

    // The search includes the line end, so a longer name that merely begins this way would not
    // match.
    EXPECT_NE(output.find("result:0:" + folder + "/Show 3.mov\n"), std::string::npos) << output;
    EXPECT_EQ(vantrel::testing::readFile(target), "the user's own file");
    EXPECT_EQ(vantrel::testing::readFile(folder + "/Show 2.mov"), "another one");
    EXPECT_TRUE(decodes(folder + "/Show 3.mov"));
    // Every line is a whole message; three photos of (1 + 1) s at 10 frames make 60 frames.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("progress:60:", 0) == 0 || line.rfind("result:", 0) == 0) << line;
}

TEST(SlideshowRenderer, AJobWithoutPhotosFailsWithAResult) {
    const std::string folder = vantrel::testing::makeTempFolder("renderer");
    const std::string job = writeJob(folder, {}, folder + "/Show.mov");
    std::string output;
    EXPECT_NE(platform::Task::run(renderer(), {job}, &output), 0);
    // A failure is told twice, by the exit status and by a result line with an empty path, and no
    // progress line comes before it.
    EXPECT_EQ(output, "result:1:\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"job.plist"});
}

TEST(SlideshowRenderer, TerminatedItLeavesNoPartialFileAndSaysNothingMore) {
    const std::string folder = vantrel::testing::makeTempFolder("renderer");
    const std::string job = writeJob(folder, threePhotos(folder), folder + "/Show.mov", 600);
    platform::Task task;
    task.setLaunchPath(renderer());
    task.setArguments({job});
    // Guards the lines, since the handler may add one on another thread while this thread checks
    // whether there are some yet.
    std::mutex lock;
    std::vector<std::string> lines;
    // Error output reaches the same handler and is dropped, so text on that channel cannot pass
    // for a first message.
    task.setOutputLineHandler([&](const std::string& line, bool isError) {
        if (isError) return;
        std::lock_guard guard(lock);
        lines.push_back(line);
    });
    ASSERT_TRUE(task.launch());
    auto reported = [&] {
        std::lock_guard guard(lock);
        return !lines.empty();
    };
    while (task.isRunning() && !reported()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sent once a line has been reported, so that the signal meets a renderer at work and not one
    // that is still starting.
    task.terminate();
    task.waitUntilExit();

    // SIGTERM is 15, so this is 143, the shell's usual way of writing an end by signal.
    EXPECT_EQ(task.terminationStatus(), 128 + SIGTERM);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(entriesOf(folder).size(), 4u);  // the job and the three photos
    // Neither a success nor a failure may be reported after the signal; the lines that came before
    // it can only be progress.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("result:", 0), std::string::npos) << line;
}

// ----- the batch

namespace {

// A conversion points the fonts of the whole process at the converter's configuration; the
// interface's fonts, torn down at exit, must find their own again.
class FontEnvironmentKept {
public:
    FontEnvironmentKept() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from one set to an empty string, because the
            // destructor must remove the first and write back the second.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~FontEnvironmentKept() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }

private:
    // The saved values are matched to these names by position, so the constructor and the
    // destructor must go through them in the same order.
    static constexpr const char* kNames[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH"};
    std::vector<std::optional<std::string>> saved_;
};

// Stands in for the sheet the batch reports to and records what it is told. The fields have no
// lock; the tests read them after runBatch has joined the worker and drained the main loop.
class PhotoSheet : public NXConvertProgressSheet {
public:
    void setTotalConvertCount(std::int32_t) override {}
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override { nodes.push_back(node); }
    // True stands for failure, so a list of {true, false} means that the first item failed and the
    // second was converted.
    void setStartConvertFailed(bool failed) override { results.push_back(failed); }
    bool isShowConvertView() const override { return convertView; }
    void showConvertViewView() override { convertView = true; }
    void showPhotos2VideoView() override {
        convertView = false;
        // Stays true when the sheet goes back to the conversion view, so a test can still see
        // afterwards that the photo view was shown.
        photosViewShown = true;
    }
    void zadodededStateDidChanged(std::int32_t) override {}

    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
    std::vector<bool> results;
    bool convertView = true;
    bool photosViewShown = false;
};

std::shared_ptr<NXBatchConverter> batchOf(std::vector<std::shared_ptr<NXBasicMediaNode>> nodes,
                                          const std::shared_ptr<PhotoSheet>& sheet) {
    auto batch = std::make_shared<NXBatchConverter>();
    batch->setMediaFiles(std::move(nodes));
    batch->setProgressController(sheet);
    return batch;
}

// Runs the batch on a worker thread, as the progress sheet does, with `tick` called from the main
// loop every 50 ms until the batch ends.
void runBatch(
    const std::shared_ptr<NXBatchConverter>& batch, const std::function<void()>& tick = [] {}) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        batch->convertVideos();
        done = true;
    });
    auto timer = platform::RunLoop::main().scheduleRepeatingTimer(0.05, tick);
    // The main loop has to turn while the worker converts, because the batch queues work for the
    // main thread and the tick comes from there too. After 100 s the wait is given up and counted
    // as a failure.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, 100));
    // The tick refers to variables of the calling test, so the timer goes before the loop is run
    // again below.
    platform::RunLoop::main().cancel(timer);
    // Joined before the last turn of the loop, so that the worker can queue nothing more after
    // that turn.
    worker.join();
    platform::RunLoop::main().runFor(0.05);  // what the batch queued for the main thread last
}

std::shared_ptr<DNGraphicsNode> slideshowOf(const std::string& folder, const std::string& outputName,
                                            const std::vector<std::string>& music) {
    auto show = DNGraphicsNode::graphicsNodeWithDir(folder);
    // Its thumbnail comes through the main loop; nothing must stay queued.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return show->thumbnail() != nullptr; }, 30));
    // The profile decides the size, the rate and the extension of the converted file: with this
    // one, the output name "Holiday" becomes "Holiday.mp4".
    auto profile = DNProfile::parserFromContentOfFile(platform::Bundle::main().resourcePath() +
                                                      "/configFiles/Profiles/Video/MP4_H264_profile.plist");
    profile->videoResolution()->setCurrentValue("160x120");
    profile->videoFrameRate()->setCurrentValue("10");
    show->setProfile(profile);
    // One second for each photo and one for its transition make 6 s for the three photos, the
    // length the batch tests expect.
    show->setting()->setInterval(1);
    show->setting()->setTransitions(
        std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{1}));
    for (const std::string& piece : music)
        show->audioTracks().push_back(DNGraphicsAudio::graphicsAudio(piece));
    show->nodeInfo()->setOutputName(outputName);
    return show;
}

}  // namespace

TEST(SlideshowBatch, RendersTheSlideshowConvertsItsMovieAndRemovesTheMovie) {
    // Declared first and so destroyed last, after the batch and the slideshows have gone.
    FontEnvironmentKept fonts;
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    threePhotos(folder);
    const std::string music = tone(vantrel::testing::makeTempFolder("music") + "/tone.m4a", 2);
    auto good = slideshowOf(folder, "Holiday", {music});
    auto empty = slideshowOf(folder, "Nothing", {});
    // Its photos are taken away after it was made in full, so it differs from the good one in
    // having nothing to render.
    empty->setImageNodes({});
    auto sheet = std::make_shared<PhotoSheet>();
    // The failing slideshow goes first, so the output of the second proves that the batch carried
    // on.
    auto batch = batchOf({empty, good}, sheet);

    std::vector<Value> progress;
    runBatch(batch, [&] { progress.push_back(batch->updaterConvert()); });

    // The slideshow that cannot render fails alone; the next one converts.
    EXPECT_EQ(sheet->nodes.size(), 2u);
    EXPECT_EQ(sheet->results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(sheet->photosViewShown);
    EXPECT_EQ(batch->convertedOutputs(), std::vector<std::string>{output + "/Holiday.mp4"});
    // The rendered .mov is an intermediate file; a single entry here shows that it was removed
    // once it had been converted.
    EXPECT_EQ(entriesOf(output), std::vector<std::string>{"Holiday.mp4"});
    auto facts = probe(output + "/Holiday.mp4");
    EXPECT_NEAR(std::stod(facts["format.duration"]), 6.0, 0.3);
    EXPECT_EQ(facts["video.width"], "160");
    EXPECT_EQ(facts["audio.codec"], "aac");
    EXPECT_TRUE(decodes(output + "/Holiday.mp4"));

    bool sawRendering = false;
    for (const Value& info : progress) {
        // Category 0 marks the rendering stage. Polls that found nothing running, or a later
        // stage, have other contents and are passed over.
        if (info.isNull() || info["EncodeCategory"].toInteger() != 0) continue;
        sawRendering = true;
        EXPECT_TRUE(info["totalFrames"].isReal());
        EXPECT_LE(info["currentFrame"].toReal(), info["totalFrames"].toReal());
        EXPECT_TRUE(info.contains("currentImage"));
    }
    // Without this, the checks in the loop would pass unnoticed if no poll had hit the rendering
    // stage.
    EXPECT_TRUE(sawRendering);
}

TEST(SlideshowBatch, SlideshowsInAGroupAreRenderedAndJoinedIntoTheGroupsOutput) {
    FontEnvironmentKept fonts;
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    threePhotos(folder);
    auto first = slideshowOf(folder, "First", {});
    auto second = slideshowOf(folder, "Second", {});
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({});
    group->children() = {first, second};
    // The group shares the first slideshow's profile object, so the joined file gets the same
    // size, rate and extension.
    group->setProfile(first->profile());
    group->nodeInfo()->setOutputName("Both");
    auto sheet = std::make_shared<PhotoSheet>();
    auto batch = batchOf({group}, sheet);

    runBatch(batch);

    // The group counts as one item: there is one result for it and not one for each slideshow
    // inside.
    EXPECT_EQ(sheet->results, std::vector<bool>{false});
    EXPECT_EQ(entriesOf(output), std::vector<std::string>{"Both.mp4"});
    // Two slideshows of 6 s each, joined end to end.
    EXPECT_NEAR(std::stod(probe(output + "/Both.mp4")["format.duration"]), 12.0, 0.4);
    EXPECT_TRUE(decodes(output + "/Both.mp4"));
}

TEST(SlideshowBatch, AStopWhileRenderingEndsTheBatchWithoutAMovie) {
    const std::string output = useNewOutputFolder();
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    threePhotos(folder);
    auto show = slideshowOf(folder, "Long", {});
    // Replaces the one second set by slideshowOf, so that the rendering is still going on when the
    // tick stops it.
    show->setting()->setInterval(600);
    auto sheet = std::make_shared<PhotoSheet>();
    auto batch = batchOf({show}, sheet);

    bool sawFrames = false;
    runBatch(batch, [&] {
        const Value info = batch->updaterConvert();
        // The batch is interrupted once, and not before a frame has been rendered. A null value
        // means that nothing is running yet, so it is tested before the frame is looked up.
        if (sawFrames || info.isNull() || info["currentFrame"].toReal() <= 0) return;
        sawFrames = true;
        batch->interruptConvert();
    });

    // If no frame had been seen, the batch would not have been interrupted, and the checks below
    // would say nothing about a stop.
    EXPECT_TRUE(sawFrames);
    EXPECT_TRUE(entriesOf(output).empty());
    EXPECT_TRUE(batch->convertedOutputs().empty());
    // The slideshow must not keep a node for a movie that was not finished.
    EXPECT_EQ(show->fileNode(), nullptr);
    EXPECT_EQ(batch->category(), DNConvertCategoryIdle);
    EXPECT_TRUE(batch->updaterConvert().isNull());
}
