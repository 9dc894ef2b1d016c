// The download queue end to end on the loopback server: analysed addresses downloaded, joined and
// merged into one playable file; skip, stop-all, resume of cut downloads (also by a queue made
// afresh, as after a restart), kept parts used only while the server has the same content, and
// failures that leave nothing looking finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>

#include <unistd.h>

#include "Utilities/NXVideoDownloadSetting.h"
#include "YoutubeTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"
#include "youtube/DNYoutubeDownloadManager.h"
#include "youtube/DNYoutubeDownloader.h"
#include "youtube/DNYoutubeParser.h"

using namespace youtubetest;

namespace {

std::vector<std::string> visibleFiles(const std::string& folder) {
    auto names = platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

// The files of a folder whose names end so.
std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& ending) {
    std::vector<std::string> found;
    for (const auto& name : visibleFiles(folder))
        if (name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(folder + "/" + name);
    return found;
}

DNYoutubeNodePtr jobFor(const DNYoutubeLinkNodePtr& link, std::size_t choice) {
    link->videosSegments().at(choice)->setIsSelected(true);
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(link);
    return job;
}

// A job made by hand, for addresses and names that misbehave on purpose.
DNYoutubeNodePtr jobOf(const std::string& title, const std::vector<std::string>& video,
                       const std::vector<std::string>& audio = {}, const std::string& container = "mp4") {
    auto segment = std::make_shared<DNYoutubeVideoSegment>();
    segment->setContainerFormat(container);
    segment->setResolution(120);
    segment->setVideoURLs(video);
    segment->setIsSelected(true);
    auto link = DNYoutubeLinkNode::linkNode();
    link->setTitle(title);
    link->setVideosSegments({segment});
    link->setBiggestSizeOfAudioStream(audio);
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(link);
    return job;
}

class DownloadQueue : public testing::Test {
protected:
    void SetUp() override {
        mediaFolder();
        server();
        output = vantrel::testing::makeTempFolder("out");
        downloads = vantrel::testing::makeTempFolder("downloads");
        setting = std::make_shared<NXVideoDownloadSetting>();
        auto& center = platform::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver(DNNotificationAYoutubeDownloadFinished, nullptr,
                                            [this](const platform::Notification& n) {
                                                finished.push_back(std::any_cast<std::string>(n.object));
                                            }));
        tokens.push_back(center.addObserver(DNNotificationFinishedDownloadProcess, nullptr,
                                            [this](const platform::Notification&) { ++emptied; }));
    }
    void TearDown() override {
        for (auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    }

    // The server drops or stalls an answer once per key: a key of this run's own keeps the test
    // repeatable in one process.
    std::string key(const std::string& name) const { return "key=" + name + "-" + std::to_string(run); }
    std::shared_ptr<DNYoutubeDownloadManager> makeQueue() {
        return std::make_shared<DNYoutubeDownloadManager>(setting, downloads);
    }
    bool runUntilEmpty(double seconds = 60) {
        const int before = emptied;
        return platform::RunLoop::main().runUntil([&] { return emptied > before; }, seconds);
    }
    bool runUntil(const std::function<bool()>& condition, double seconds = 30) {
        return platform::RunLoop::main().runUntil(condition, seconds);
    }
    // The states a job passes through, each change once.
    void recordStates(const DNYoutubeNodePtr& job) {
        auto states = std::make_shared<std::vector<int>>();
        job->addObserver("state", [states, raw = job.get()](const std::string&) {
            if (states->empty() || states->back() != raw->state()) states->push_back(raw->state());
        });
        recorded.push_back(states);
    }

    std::string output, downloads;
    std::shared_ptr<NXVideoDownloadSetting> setting;
    std::vector<platform::ObserverToken> tokens;
    std::vector<std::string> finished;
    int emptied = 0;
    std::vector<std::shared_ptr<std::vector<int>>> recorded;
    const int run = ++runs;
    static inline int runs = 0;
};

struct EndToEndCase {
    const char* path;
    std::size_t choice;
    int height;
    const char* extension;
};

class DownloadEndToEnd : public DownloadQueue, public testing::WithParamInterface<EndToEndCase> {};

TEST_P(DownloadEndToEnd, EndsAsOnePlayableFileWithSound) {
    const auto& c = GetParam();
    const auto analysed = analyse(mediaURL(c.path));
    ASSERT_TRUE(analysed.link) << analysed.failure;
    const auto job = jobFor(analysed.link, c.choice);
    recordStates(job);
    auto queue = makeQueue();
    ASSERT_TRUE(queue->addJob(job, output));
    ASSERT_TRUE(runUntilEmpty()) << job->failureReason();
    ASSERT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
    EXPECT_EQ(*recorded[0], (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(finished, std::vector<std::string>{job->outputFile()});
    EXPECT_EQ(platform::FileManager::pathExtension(job->outputFile()), c.extension);
    // Nothing else is left in the output folder: no stream files, no hidden work files.
    EXPECT_EQ(visibleFiles(output),
              std::vector<std::string>{platform::FileManager::lastPathComponent(job->outputFile())});
    const std::string streams = ffprobe(job->outputFile(), "stream=codec_type,height");
    EXPECT_NE(streams.find("video," + std::to_string(c.height)), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    const double seconds = std::atof(ffprobe(job->outputFile(), "format=duration").c_str());
    EXPECT_NEAR(seconds, 2.0, 0.6);
    // The length told before the download is the file's, segments of fractions of a second added.
    EXPECT_NEAR(analysed.link->duration(), seconds, 1);
    EXPECT_EQ(job->downloadSize(),
              std::int64_t(platform::FileManager::fileSize(job->outputFile()).value_or(0)));
    EXPECT_FALSE(queue->isDownloading());
}

// The runs under a decimal-comma locale (tests/CMakeLists.txt) name rows by their place here.
INSTANTIATE_TEST_SUITE_P(Fixtures, DownloadEndToEnd,
                         testing::Values(EndToEndCase{"clip.mp4", 0, 120, "mp4"},
                                         EndToEndCase{"pages/video.html", 0, 120, "mp4"},
                                         EndToEndCase{"hls/master.m3u8", 1, 240, "ts"},
                                         EndToEndCase{"hls-fmp4/video.m3u8", 0, 120, "mp4"},
                                         EndToEndCase{"hls-fraction/video.m3u8", 0, 120, "ts"},
                                         EndToEndCase{"dash/manifest.mpd", 1, 240, "mp4"},
                                         EndToEndCase{"pages/og.html", 0, 120, "mp4"}));

TEST_F(DownloadQueue, DirectDownloadIsIdenticalToItsSource) {
    const auto job = jobOf("Trip/day", {mediaURL("clip.mp4")});
    auto queue = makeQueue();
    ASSERT_TRUE(queue->addJob(job, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
    EXPECT_EQ(job->outputFile(), output + "/Trip_day.mp4");
    EXPECT_EQ(vantrel::testing::readFile(job->outputFile()),
              vantrel::testing::readFile(mediaFolder() + "/clip.mp4"));
    // The next job of the same title gets a name of its own.
    const auto again = jobOf("Trip/day", {mediaURL("clip.mp4")});
    ASSERT_TRUE(queue->addJob(again, output));
    ASSERT_TRUE(runUntilEmpty());
    EXPECT_EQ(again->outputFile(), output + "/Trip_day (1).mp4");
    EXPECT_TRUE(visibleFiles(downloads).empty());
}

TEST_F(DownloadQueue, OnlyReadyJobsAreAccepted) {
    auto queue = makeQueue();
    const auto done = jobOf("a", {mediaURL("clip.mp4")});
    done->setState(DNYoutubeJobFinished);
    EXPECT_EQ(queue->addJobs({jobOf("b", {mediaURL("clip.mp4")}), done, jobOf("c", {mediaURL("clip.mp4")})},
                             output),
              2);
    EXPECT_FALSE(queue->addJob(done, output));
    queue->stopAllDownload();
}

TEST_F(DownloadQueue, SkipsQueuedAndRunningJobsAndStopsAll) {
    auto queue = makeQueue();
    // The first one, in two parts, stalls in its first part after 40 % until skipped.
    const auto stalled = jobOf(
        "stalled", {mediaURL("clip.mp4?stall=40&seconds=20&" + key("skip")), mediaURL("hls/v120-1.ts")});
    const long requestsBefore = server().stats()["media_requests"];
    const auto second = jobOf("second", {mediaURL("clip.mp4")});
    const auto third = jobOf("third", {mediaURL("clip.mp4")});
    recordStates(stalled);
    ASSERT_EQ(queue->addJobs({stalled, second, third}, output), 3);
    queue->stopDownload(third);  // queued: never starts
    EXPECT_EQ(third->state(), DNYoutubeJobSkipped);
    ASSERT_TRUE(runUntil([&] { return stalled->downloadSize() > 0; })) << stalled->failureReason();
    queue->stopDownload(stalled);  // running: its download stops, the next one starts
    ASSERT_TRUE(runUntilEmpty());
    EXPECT_EQ(stalled->state(), DNYoutubeJobSkipped);
    EXPECT_EQ(*recorded[0], (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(second->state(), DNYoutubeJobFinished);
    EXPECT_EQ(third->state(), DNYoutubeJobSkipped);
    EXPECT_EQ(finished, std::vector<std::string>{second->outputFile()});
    EXPECT_EQ(visibleFiles(output), std::vector<std::string>{"second.mp4"});
    // One request for the skipped job's first part, one for the second job: no later part.
    EXPECT_EQ(server().stats()["media_requests"] - requestsBefore, 2);

    // Stop all: what is queued is ready again, and a fresh start downloads it once.
    const auto fourth = jobOf("fourth", {mediaURL("clip.mp4?stall=40&seconds=20&" + key("stop"))});
    const auto fifth = jobOf("fifth", {mediaURL("clip.mp4")});
    ASSERT_EQ(queue->addJobs({fourth, fifth}, output), 2);
    ASSERT_TRUE(runUntil([&] { return fourth->downloadSize() > 0; }));
    const int emptiedBefore = emptied;
    queue->stopAllDownload();
    EXPECT_EQ(fourth->state(), DNYoutubeJobReady);
    EXPECT_EQ(fifth->state(), DNYoutubeJobReady);
    EXPECT_FALSE(queue->isDownloading());
    EXPECT_EQ(emptied, emptiedBefore + 1);
    ASSERT_EQ(queue->addJobs({fifth}, output), 1);
    ASSERT_TRUE(runUntilEmpty());
    EXPECT_EQ(fifth->state(), DNYoutubeJobFinished);
    EXPECT_EQ(fourth->state(), DNYoutubeJobReady);
    EXPECT_EQ(finished.size(), 2u);
}

TEST_F(DownloadQueue, DroppedConnectionStillEndsAsTheWholeFile) {
    const std::string source = mediaFolder() + "/clip.mp4";
    const auto size = platform::FileManager::fileSize(source).value_or(0);
    auto queue = makeQueue();
    const auto job = jobOf("dropped", {mediaURL("clip.mp4?drop=40&" + key("drop"))});
    ASSERT_TRUE(queue->addJob(job, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
    EXPECT_EQ(platform::FileManager::fileSize(job->outputFile()), size);
    EXPECT_EQ(vantrel::testing::readFile(job->outputFile()), vantrel::testing::readFile(source));
}

TEST_F(DownloadQueue, DroppedConnectionResumesOnTheNextStart) {
    // Every answer from the start is cut at 40 %; only a request for the rest is served whole.
    const std::string address = mediaURL("clip.mp4?drop=40&times=99&" + key("next-start"));
    const std::string source = mediaFolder() + "/clip.mp4";
    auto queue = makeQueue();
    const auto first = jobOf("dropped", {address});
    ASSERT_TRUE(queue->addJob(first, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(first->state(), DNYoutubeJobFailed);
    EXPECT_TRUE(visibleFiles(output).empty());
    const auto partial = filesEndingWith(downloads, ".kelodownload");
    ASSERT_EQ(partial.size(), 1u);
    const auto kept = platform::FileManager::fileSize(partial[0]).value_or(0);
    EXPECT_GT(kept, 0u);
    // The row shows what arrived and is kept, and says that the answer was cut short.
    EXPECT_EQ(first->downloadSize(), std::int64_t(kept));
    EXPECT_NE(first->failureReason().find("cut off after " + std::to_string(kept) + " of"), std::string::npos)
        << first->failureReason();

    const auto again = jobOf("dropped", {address});
    ASSERT_TRUE(queue->addJob(again, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(again->state(), DNYoutubeJobFinished) << again->failureReason();
    EXPECT_NE(server().get("/ranges").find("clip.mp4 " + std::to_string(kept)), std::string::npos)
        << server().get("/ranges");
    EXPECT_EQ(vantrel::testing::readFile(again->outputFile()), vantrel::testing::readFile(source));
}

TEST_F(DownloadQueue, CutDownloadResumesInAQueueMadeAfresh) {
    const std::string address = mediaURL("clip.mp4?stall=40&seconds=20&" + key("restart"));
    const std::string source = mediaFolder() + "/clip.mp4";
    auto queue = makeQueue();
    const auto first = jobOf("resumed", {address});
    ASSERT_TRUE(queue->addJob(first, output));
    const auto partialSize = [&] {
        const auto partial = filesEndingWith(downloads, ".kelodownload");
        return partial.size() == 1 ? platform::FileManager::fileSize(partial[0]).value_or(0) : 0;
    };
    const auto cut = platform::FileManager::fileSize(source).value_or(0) * 40 / 100;
    ASSERT_TRUE(runUntil([&] { return partialSize() >= cut; }));
    queue.reset();  // as when the program ends: nothing is left of the queue but the partial file
    platform::RunLoop::main().runFor(0.3);
    const auto kept = partialSize();
    EXPECT_GT(kept, 0u);
    EXPECT_TRUE(visibleFiles(output).empty());
    EXPECT_TRUE(finished.empty());

    auto fresh = makeQueue();
    const auto second = jobOf("resumed", {address});
    ASSERT_TRUE(fresh->addJob(second, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(second->state(), DNYoutubeJobFinished) << second->failureReason();
    EXPECT_NE(server().get("/ranges").find("clip.mp4 " + std::to_string(kept)), std::string::npos)
        << server().get("/ranges");
    EXPECT_EQ(vantrel::testing::readFile(second->outputFile()), vantrel::testing::readFile(source));
    EXPECT_TRUE(visibleFiles(downloads).empty());
}

TEST_F(DownloadQueue, ALeavingJobLeavesThePartsItsTwinIsDownloading) {
    const std::string address = mediaURL("clip.mp4?stall=40&seconds=20&" + key("twin"));
    auto queue = makeQueue();
    const auto first = jobOf("twin", {address});
    ASSERT_TRUE(queue->addJob(first, output));
    ASSERT_TRUE(runUntil([&] { return first->downloadSize() > 0; }));
    queue->stopDownload(first);
    // The same video again, held to the speed limit so that it is still running when the first
    // one leaves the list.
    setting->setIsSpeedLimited(true);
    const auto twin = jobOf("twin", {address});
    ASSERT_TRUE(queue->addJob(twin, output));
    ASSERT_TRUE(runUntil([&] { return twin->state() == DNYoutubeJobDownloading; }));
    queue->discardJob(first);
    ASSERT_TRUE(runUntilEmpty());
    setting->setIsSpeedLimited(false);
    ASSERT_EQ(twin->state(), DNYoutubeJobFinished) << twin->failureReason();
    EXPECT_EQ(vantrel::testing::readFile(twin->outputFile()),
              vantrel::testing::readFile(mediaFolder() + "/clip.mp4"));
    EXPECT_TRUE(visibleFiles(downloads).empty());
}

TEST_F(DownloadQueue, TheProxySeesEveryRequest) {
    setting->setIsProxyEnabled(true);
    setting->setProxyAddress("127.0.0.1");
    setting->setProxyPort(std::to_string(server().port("proxy")));
    const auto before = server().stats();
    const auto analysed = analyse(mediaURL("hls/master.m3u8"), setting.get());
    ASSERT_TRUE(analysed.link) << analysed.failure;
    auto queue = makeQueue();
    const auto job = jobFor(analysed.link, 0);
    ASSERT_TRUE(queue->addJob(job, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
    const auto after = server().stats();
    const long served =
        after.at("media_requests") - (before.count("media_requests") ? before.at("media_requests") : 0);
    EXPECT_GE(served, 9);  // master, 3 playlists, 2 + 4 segments
    EXPECT_EQ(after.at("proxy_requests") - before.at("proxy_requests"), served);
}

// The cap on, then off, then on again straight after the unlimited bytes: bytes that came without
// the cap must not hold it back.
TEST_F(DownloadQueue, SpeedLimitHoldsDownloadsToItsRate) {
    auto queue = makeQueue();
    struct Measured {
        double seconds = 0, bytes = 0;
    };
    const auto download = [&](const char* title, const std::vector<std::string>& parts, bool limited) {
        setting->setIsSpeedLimited(limited);
        const auto job = jobOf(title, parts);
        const auto started = platform::RunLoop::clock().now();
        EXPECT_TRUE(queue->addJob(job, output));
        EXPECT_TRUE(runUntilEmpty());
        const double seconds = platform::RunLoop::clock().now() - started;
        EXPECT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
        return Measured{seconds, double(platform::FileManager::fileSize(job->outputFile()).value_or(0))};
    };
    // 46 KB at 14800 B/s: about three seconds, where unlimited takes a few milliseconds. Not
    // faster, and not many times slower (a busy machine slows the client's own work, so the bound
    // leaves it room).
    const auto capped = download("limited", {mediaURL("clip.mp4")}, true);
    EXPECT_GT(capped.seconds, capped.bytes / DNLimitedBandwidthPerSecond * 0.6) << capped.seconds;
    EXPECT_LT(capped.seconds, capped.bytes / DNLimitedBandwidthPerSecond * 3 + 3) << capped.seconds;

    // Without the cap, several times those bytes come more than twice as fast as the capped run
    // measured; the cap left on would hold them to its pace.
    std::vector<std::string> parts;
    for (int i = 0; i < 12; ++i)
        parts.push_back(
            mediaURL("hls/v240-" + std::to_string(i % 2) + ".ts?" + key("unlimited-" + std::to_string(i))));
    const auto unlimited = download("unlimited", parts, false);
    EXPECT_GT(unlimited.bytes, capped.bytes * 5);
    EXPECT_LT(unlimited.seconds, unlimited.bytes / (capped.bytes / capped.seconds) / 2)
        << unlimited.seconds << " s against " << capped.seconds << " s capped";

    // Held back for the unlimited bytes, the next capped download would add their time at the
    // cap's rate to its own.
    const auto again = download("limited again", {mediaURL("hls/v120-0.ts")}, true);
    EXPECT_LT(again.seconds, again.bytes / DNLimitedBandwidthPerSecond * 3 + 3)
        << again.seconds << " s after " << unlimited.bytes << " bytes unlimited";
}

enum class Change { None, OtherLength, SameLength };

struct KeptPartCase {
    const char* name;
    const char* query;  // added to the first part's address
    bool cut;           // the first try is cut in the first part; else it ends at the missing second
    Change change;      // what becomes of the first part at the server before the second try
    bool continues;     // the second try goes on from the bytes of the first
};

class KeptParts : public DownloadQueue, public testing::WithParamInterface<KeptPartCase> {};

// A try that failed keeps its parts; the next try of the same addresses uses them only while the
// server still has the same content, so that a file never joins two versions of a stream.
TEST_P(KeptParts, AreUsedOnlyForTheSameContent) {
    const auto& c = GetParam();
    const std::string stem =
        std::string("kept-") + c.name + "-" + std::to_string(::getpid()) + "-" + std::to_string(run);
    const std::string first = mediaFolder() + "/hls/" + stem + "-a.ts",
                      second = mediaFolder() + "/hls/" + stem + "-b.ts";
    const std::string query = std::string(c.query) + (c.cut ? "&drop=40&times=2&key=" + stem : "");
    const std::vector<std::string> parts{mediaURL("hls/" + stem + "-a.ts?" + query),
                                         mediaURL("hls/" + stem + "-b.ts?" + c.query)};
    platform::FileManager::copyItem(mediaFolder() + "/hls/v120-0.ts", first);
    auto queue = makeQueue();
    const auto failed = jobOf("parts", parts);
    ASSERT_TRUE(queue->addJob(failed, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(failed->state(), DNYoutubeJobFailed);
    const auto kept = failed->downloadSize();
    ASSERT_GT(kept, 0);

    std::string firstNow = vantrel::testing::readFile(first);
    if (c.change == Change::OtherLength) {
        firstNow = vantrel::testing::readFile(mediaFolder() + "/hls/v240-0.ts");
    } else if (c.change == Change::SameLength) {
        // Another segment, padded with an empty transport packet to the length of the first.
        firstNow = vantrel::testing::readFile(mediaFolder() + "/hls/v120-1.ts");
        std::string padding(188, '\xff');
        padding.replace(0, 4, "\x47\x1f\xff\x10");
        while (firstNow.size() < vantrel::testing::readFile(first).size()) firstNow += padding;
        ASSERT_EQ(firstNow.size(), vantrel::testing::readFile(first).size());
    }
    platform::FileManager::removeItem(first);
    vantrel::testing::writeFile(first, firstNow);
    platform::FileManager::copyItem(mediaFolder() + "/hls/v120-1.ts", second);

    const auto retried = jobOf("parts", parts);
    auto again = makeQueue();
    ASSERT_TRUE(again->addJob(retried, output));
    ASSERT_TRUE(runUntilEmpty());
    const std::string secondNow = vantrel::testing::readFile(second);
    platform::FileManager::removeItem(first);
    platform::FileManager::removeItem(second);
    ASSERT_EQ(retried->state(), DNYoutubeJobFinished) << retried->failureReason();
    EXPECT_TRUE(vantrel::testing::readFile(retried->outputFile()) == firstNow + secondNow);
    const std::string ranges = server().get("/ranges");
    if (c.continues) {
        EXPECT_NE(ranges.find(stem + "-a.ts " + std::to_string(kept)), std::string::npos) << ranges;
    }
    EXPECT_TRUE(visibleFiles(downloads).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tries, KeptParts,
    testing::Values(KeptPartCase{"whole_unchanged", "", false, Change::None, true},
                    KeptPartCase{"cut_unchanged", "", true, Change::None, true},
                    KeptPartCase{"whole_other_length", "", false, Change::OtherLength, false},
                    KeptPartCase{"whole_same_length", "", false, Change::SameLength, false},
                    KeptPartCase{"cut_same_length", "", true, Change::SameLength, false},
                    KeptPartCase{"no_validators", "novalidators=1", false, Change::SameLength, false},
                    KeptPartCase{"if_range_ignored", "ignoreifrange=1", false, Change::OtherLength, false}),
    [](const testing::TestParamInfo<KeptPartCase>& info) { return std::string(info.param.name); });

struct NameCase {
    const char* title;
    const char* container;
    const char* file;  // the output's name in the output folder
};

class DownloadNames : public DownloadQueue, public testing::WithParamInterface<NameCase> {};

// Title and container come from the server: every file the job makes stays in its folder, under a
// name that is not hidden.
TEST_P(DownloadNames, StayInTheirFolderAndInSight) {
    const auto& c = GetParam();
    const std::string audio = mediaURL("hls/audio-init.mp4");
    auto queue = makeQueue();
    const auto job = jobOf(c.title, {mediaURL("clip.mp4")},
                           {audio, mediaURL("hls/audio-0.m4s"), mediaURL("hls/audio-1.m4s")}, c.container);
    std::vector<std::string> made;
    job->addObserver("state", [&](const std::string&) {
        for (const auto& file : {job->outputFile(), job->tempVideoFile(), job->tempAudioFile()})
            if (!file.empty()) made.push_back(file);
    });
    ASSERT_TRUE(queue->addJob(job, output));
    ASSERT_TRUE(runUntilEmpty());
    ASSERT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
    EXPECT_EQ(job->outputFile(), output + "/" + c.file);
    EXPECT_EQ(visibleFiles(output), std::vector<std::string>{c.file});
    ASSERT_FALSE(made.empty());
    for (const auto& file : made) {
        EXPECT_EQ(platform::FileManager::deletingLastPathComponent(file), output) << file;
        EXPECT_NE(platform::FileManager::lastPathComponent(file).front(), '.') << file;
    }
    EXPECT_TRUE(visibleFiles(downloads).empty());
}

INSTANTIATE_TEST_SUITE_P(
    FromOutside, DownloadNames,
    testing::Values(NameCase{"../../x", "mp4", "_.._x.mp4"}, NameCase{".hidden", "mp4", "hidden.mp4"},
                    NameCase{"...", "mp4", "video.mp4"}, NameCase{"line\nend", "MP4", "line_end.mp4"},
                    NameCase{"trip", "../../mp4", "trip.mp4"}, NameCase{"trip", "/mp4\n", "trip.mp4"},
                    NameCase{"trip", "..", "trip.mp4"}));

struct BadInputCase {
    const char* name;
    std::vector<std::string> video, audio;
    const char* says;
    std::vector<std::string> kept;  // what stays in the output folder
};

class DownloadBadInput : public DownloadQueue, public testing::WithParamInterface<BadInputCase> {};

TEST_P(DownloadBadInput, FailsTheJobAndMovesOn) {
    const auto& c = GetParam();
    auto resolve = [](const std::vector<std::string>& paths) {
        std::vector<std::string> urls;
        for (const auto& p : paths) urls.push_back(p.rfind("http", 0) == 0 ? p : mediaURL(p));
        return urls;
    };
    auto queue = makeQueue();
    const auto bad = jobOf("bad", resolve(c.video), resolve(c.audio));
    const auto good = jobOf("good", {mediaURL("clip.mp4")});
    ASSERT_EQ(queue->addJobs({bad, good}, output), 2);
    ASSERT_TRUE(runUntilEmpty());
    EXPECT_EQ(bad->state(), DNYoutubeJobFailed);
    EXPECT_NE(bad->failureReason().find(c.says), std::string::npos) << bad->failureReason();
    EXPECT_EQ(good->state(), DNYoutubeJobFinished);
    EXPECT_EQ(finished, std::vector<std::string>{good->outputFile()});
    auto expected = c.kept;
    expected.push_back("good.mp4");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(visibleFiles(output), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadBadInput,
    testing::Values(BadInputCase{"missing", {"missing.mp4"}, {}, "404", {}},
                    BadInputCase{"second part missing", {"hls/v120-0.ts", "hls/none.ts"}, {}, "404", {}},
                    BadInputCase{"no server", {"http://127.0.0.1:1/v.mp4"}, {}, "failed", {}},
                    BadInputCase{"no choice", {}, {}, "No choice", {}},
                    BadInputCase{"sound missing", {"clip.mp4"}, {"missing.m4a"}, "404", {}},
                    // A merge that fails keeps both streams and writes no output.
                    BadInputCase{"sound is no media",
                                 {"clip.mp4"},
                                 {"pages/none.html"},
                                 "could not be joined",
                                 {"bad[AudioStream].data", "bad[VideoStream].mp4"}},
                    // Noise under a video's name downloads whole but is no video.
                    BadInputCase{"video is no media", {"garbage.mp4"}, {}, "cannot be read as media", {}}),
    [](const testing::TestParamInfo<BadInputCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
