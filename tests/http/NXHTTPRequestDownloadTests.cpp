/*
 * Downloads files from a LocalServer and checks what is left on disk, which error the request
 * holds and how often its receivers were told. Each test starts its own server, and the route's
 * query string picks the behaviour to provoke, such as a stall, a dropped connection or an odd
 * range. resumable() prepares the request, its two paths and two recorders; runToEnd() then
 * carries it to its end, so changes to the setup come between the two calls. Bytes collect at the
 * temporary path and reach the destination only on success, so both paths matter to the checks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "HTTPTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetError.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;
using platform::FileManager;

namespace {

// Keeps the receivers and paths beside the request, so a test can still read the counts and files
// once the request has ended.
struct Download {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // The queue object, as the download queue is: it takes the byte counts.
    std::shared_ptr<Recorder> progress = std::make_shared<Recorder>(
        std::initializer_list<NXSelector>{"request:didReceiveBytes:", "request:incrementDownloadSizeBy:"});
    NXHTTPRequestPtr request;
    std::string destination;
    // Must name the same path as the request's own setting; a test that moves the partial file has
    // to change both.
    std::string temporary;
};

// A resumable file download as the online-video queue sets it up.
Download resumable(const LocalServer& server, const std::string& route, const std::string& folder,
                   const std::string& partial = "") {
    Download d;
    d.destination = folder + "/video.mp4";
    d.temporary = folder + "/video.mp4.download";
    // The partial file has to exist before the request starts, because the resume offset comes
    // from its size. An empty string writes no file at all, so a fresh download begins without
    // one.
    if (!partial.empty()) writeFileBytes(d.temporary, partial);
    d.request = makeRequest(server.url(route), d.recorder);
    // Byte counts go to a recorder of their own, which leaves the start, finish and failure events
    // on the other one.
    d.request->setQueue(d.progress);
    d.request->setDownloadDestinationPath(d.destination);
    d.request->setTemporaryFileDownloadPath(d.temporary);
    d.request->setAllowResumeForFileDownloads(true);
    return d;
}

}  // namespace

TEST(NXHTTPRequestDownload, ResumesOnlyWhereThePartialFileEnds) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::string whole = pattern(0, 5000);
    struct Case {
        const char* route;
        std::int64_t sizeChange;  // what the download size grew by, in all
    };
    // A partial answer from byte 1000 is appended; one from byte 600 replaces the tail; a full
    // answer starts the file over.
    const Case cases[] = {
        {"/bytes?n=5000", 5000}, {"/bytes?n=5000&rangeat=600", 5000}, {"/bytes?n=5000&norange=1", 5000}};
    // Every case starts from the same 1000 bytes and must end with the same 5000, whichever part
    // of the file the server chose to send.
    for (const auto& c : cases) {
        const std::string folder = makeTempFolder("resume");
        auto d = resumable(server, c.route, folder, whole.substr(0, 1000));
        ASSERT_TRUE(runToEnd(d.request, d.recorder)) << c.route;
        EXPECT_EQ(d.recorder->count("requestFinished:"), 1) << c.route;
        EXPECT_TRUE(readFileBytes(d.destination) == whole) << c.route;
        EXPECT_FALSE(FileManager::fileExists(d.temporary)) << c.route;
        EXPECT_EQ(d.progress->sum(d.progress->downloadSizes), c.sizeChange) << c.route;
        // In the first case only bytes 1000 to 4999 are appended, yet the sum is 5000: the 1000
        // bytes already on disk are reported as received too.
        EXPECT_EQ(d.progress->sum(d.progress->received), 5000) << c.route;
    }

    // The request asked for the rest, and a server that ignores that is read from zero (its
    // size change includes minus the partial size).
    const std::string folder = makeTempFolder("resume-echo");
    auto d = resumable(server, "/bytes?n=5000&norange=1", folder, whole.substr(0, 1000));
    ASSERT_TRUE(runToEnd(d.request, d.recorder));
    // The changes for this route add up to 5000 in the loop above, so with -1000 among them the
    // others come to 6000. Checking the sum alone would not show that the correction was made.
    EXPECT_NE(std::find(d.progress->downloadSizes.begin(), d.progress->downloadSizes.end(), -1000),
              d.progress->downloadSizes.end());
    // The echo route sends the request's headers back as the body, so the downloaded file itself
    // shows which Range was sent. Ten bytes on disk are bytes 0 to 9, hence a request from 10 on.
    auto echo = resumable(server, "/echo", makeTempFolder("resume-range"), "0123456789");
    ASSERT_TRUE(runToEnd(echo.request, echo.recorder));
    EXPECT_EQ(echoedHeader(readFileBytes(echo.destination), "Range"), "bytes=10-");
    auto fresh = resumable(server, "/echo", makeTempFolder("resume-none"));
    fresh.request->setAllowResumeForFileDownloads(false);
    // Written here and not through resumable(), after resuming is turned off: a partial file lies
    // at the temporary path, and still no Range may be sent.
    writeFileBytes(fresh.temporary, "0123456789");
    ASSERT_TRUE(runToEnd(fresh.request, fresh.recorder));
    EXPECT_FALSE(echoedHeader(readFileBytes(fresh.destination), "Range"));
}

TEST(NXHTTPRequestDownload, APartThatCannotBePlacedFailsAndKeepsThePartialFile) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::string partial = pattern(0, 1000);
    // Partial answers with no range, one that cannot be read, one without a start, one that
    // starts past the end of the file, and one with no range and no body.
    for (const char* route :
         {"/bytes?n=5000&contentrange=none", "/bytes?n=5000&contentrange=bytes%201000-4999",
          "/bytes?n=5000&contentrange=bytes%20*/5000", "/bytes?n=5000&rangeat=2000",
          "/bytes?n=5000&contentrange=none&empty=1"}) {
        // A new folder for each route keeps a file left by one case from deciding the next.
        auto d = resumable(server, route, makeTempFolder("unplaced"), partial);
        ASSERT_TRUE(runToEnd(d.request, d.recorder)) << route;
        // The status is an ordinary 206, so the failure comes from where the part would go and not
        // from the status code.
        EXPECT_EQ(d.request->responseStatusCode(), 206) << route;
        EXPECT_EQ(d.recorder->count("requestFailed:"), 1) << route;
        EXPECT_EQ(errorCode(d.request), NXConnectionFailureErrorType) << route;
        EXPECT_FALSE(FileManager::fileExists(d.destination)) << route;
        // The partial file has to stay byte for byte as it was. With rangeat=2000, for example,
        // the file ends at byte 999, and writing the part would leave bytes 1000 to 1999 missing
        // or wrong.
        EXPECT_TRUE(readFileBytes(d.temporary) == partial) << route;
    }

    // A whole answer that is empty makes an empty file of the partial one.
    auto empty = resumable(server, "/bytes?n=0&norange=1", makeTempFolder("empty"), partial);
    ASSERT_TRUE(runToEnd(empty.request, empty.recorder));
    EXPECT_EQ(empty.recorder->count("requestFinished:"), 1);
    // No body bytes arrive here, so the old 1000 bytes have to go even though nothing is written
    // over them.
    EXPECT_EQ(readFileBytes(empty.destination), "");
    EXPECT_FALSE(FileManager::fileExists(empty.temporary));
}

TEST(NXHTTPRequestDownload, ErrorAnswersAreFailuresAndNeverReachTheFile) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::string whole = pattern(0, 5000);

    // A complete partial file asked for its rest: the server says there is none; the file is whole.
    std::string folder = makeTempFolder("complete");
    // All 5000 bytes are on disk, so the rest would start at byte 5000, one past the last byte,
    // and the server has nothing to send.
    auto complete = resumable(server, "/bytes?n=5000", folder, whole);
    ASSERT_TRUE(runToEnd(complete.request, complete.recorder));
    EXPECT_EQ(complete.request->responseStatusCode(), 416);
    // 416 ends in success here because the file is already complete; the 404 and 500 below end in
    // failure.
    EXPECT_EQ(complete.recorder->count("requestFinished:"), 1);
    EXPECT_TRUE(readFileBytes(complete.destination) == whole);

    for (int status : {404, 500}) {
        folder = makeTempFolder("status");
        // A file already at the destination must outlive a failed download, so it is put there
        // before the request runs.
        writeFileBytes(folder + "/video.mp4", "the user's earlier file");
        auto resumed =
            resumable(server, "/status?code=" + std::to_string(status), folder, whole.substr(0, 1000));
        ASSERT_TRUE(runToEnd(resumed.request, resumed.recorder));
        EXPECT_EQ(resumed.recorder->count("requestFailed:"), 1) << status;
        EXPECT_EQ(errorCode(resumed.request), NXConnectionFailureErrorType);
        EXPECT_EQ(readFileBytes(resumed.destination), "the user's earlier file") << status;
        EXPECT_TRUE(readFileBytes(resumed.temporary) == whole.substr(0, 1000)) << status;  // still resumable

        // Without resuming there is nothing worth keeping: neither the error page nor an empty
        // work file may remain at either path.
        auto plain = resumable(server, "/status?code=" + std::to_string(status), makeTempFolder("plain"));
        plain.request->setAllowResumeForFileDownloads(false);
        ASSERT_TRUE(runToEnd(plain.request, plain.recorder));
        EXPECT_EQ(plain.recorder->count("requestFailed:"), 1);
        EXPECT_FALSE(FileManager::fileExists(plain.destination));
        EXPECT_FALSE(FileManager::fileExists(plain.temporary));
    }

    // Kept in memory, an error page is the answer (the caller reads the status).
    auto recorder = std::make_shared<Recorder>();
    // No destination path is set, so the body stays in memory and the same 404 that fails a file
    // download counts as finished.
    auto memory = makeRequest(server.url("/status?code=404"), recorder);
    ASSERT_TRUE(runToEnd(memory, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(memory->responseStatusCode(), 404);

    // A folder in the place of the destination is not deleted: the request fails and keeps the
    // download; so does a destination in a folder that does not exist.
    folder = makeTempFolder("locked");
    // This makes a folder named video.mp4 with a file inside it, exactly where the download wants
    // to put its result.
    writeFile(folder + "/video.mp4/inside/keep.txt", "keep");
    auto locked = resumable(server, "/bytes?n=5000", folder);
    ASSERT_TRUE(runToEnd(locked.request, locked.recorder));
    EXPECT_EQ(errorCode(locked.request), NXFileManagementError);
    EXPECT_EQ(locked.request->error()->localizedDescription(),
              "Failed to delete file at path '" + folder + "/video.mp4'");
    EXPECT_EQ(readFileBytes(folder + "/video.mp4/inside/keep.txt"), "keep");
    // The transfer itself succeeded and only the last step failed, so all 5000 bytes are still at
    // the temporary path.
    EXPECT_TRUE(readFileBytes(locked.temporary) == whole);
    auto nowhere = resumable(server, "/bytes?n=5000", makeTempFolder("nowhere"));
    // The variable folder still names the one from the locked case; missing was never created in
    // it. The temporary file lies in a different folder that does exist, so only placing the
    // result can fail.
    nowhere.request->setDownloadDestinationPath(folder + "/missing/video.mp4");
    ASSERT_TRUE(runToEnd(nowhere.request, nowhere.recorder));
    EXPECT_EQ(errorCode(nowhere.request), NXFileManagementError);
    EXPECT_TRUE(readFileBytes(nowhere.temporary) == whole);
}

TEST(NXHTTPRequestDownload, TimesOutRetriesAndResumesAStalledTransfer) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto stalled = makeRequest(server.url("/stall?n=1000&send=100"), recorder);
    stalled->setTimeOutSeconds(0.5);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runToEnd(stalled, recorder));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(errorCode(stalled), NXRequestTimedOutErrorType);
    EXPECT_EQ(stalled->error()->localizedDescription(), "The request timed out");
    // The lower bound catches a timeout that fires early; the upper one is wide so that a slow
    // machine does not fail the test.
    EXPECT_GE(elapsed, 0.5);
    EXPECT_LT(elapsed, 5.0);

    // The assignment inside the call hands the new recorder to both the request and the variable,
    // so the counts below start from zero.
    auto retried = makeRequest(server.url("/stall?n=1000&send=100"), recorder = std::make_shared<Recorder>());
    retried->setTimeOutSeconds(0.4);
    retried->setNumberOfTimesToRetryOnTimeout(2);
    ASSERT_TRUE(runToEnd(retried, recorder));
    EXPECT_EQ(errorCode(retried), NXRequestTimedOutErrorType);
    EXPECT_EQ(retried->retryCount(), 2);
    // One first attempt and two retries make three starts, while retryCount() counts the retries
    // alone.
    EXPECT_EQ(recorder->count("requestStarted:"), 3);
    EXPECT_EQ(retried->error(), stalled->error());  // the same shared error

    // A file download that times out keeps its partial file only when it can be resumed.
    for (bool resume : {false, true}) {
        auto d = resumable(server, "/stall?n=100000&send=20000", makeTempFolder("timeout"));
        d.request->setAllowResumeForFileDownloads(resume);
        d.request->setTimeOutSeconds(0.5);
        ASSERT_TRUE(runToEnd(d.request, d.recorder)) << resume;
        EXPECT_EQ(errorCode(d.request), NXRequestTimedOutErrorType) << resume;
        // The flag doubles as the expected value: the partial file exists exactly when resuming is
        // allowed.
        EXPECT_EQ(FileManager::fileExists(d.temporary), resume) << resume;
        EXPECT_FALSE(FileManager::fileExists(d.destination)) << resume;
    }

    // A resumable download that stalls goes on from where its file ends.
    const std::string folder = makeTempFolder("stall");
    auto d = resumable(server, "/stallonce?key=resume&n=300000&send=100000", folder);
    d.request->setTimeOutSeconds(0.5);
    d.request->setNumberOfTimesToRetryOnTimeout(1);
    ASSERT_TRUE(runToEnd(d.request, d.recorder));
    EXPECT_EQ(d.recorder->count("requestFinished:"), 1);
    // Comparing all 300000 bytes would show any that were lost or written twice where the second
    // attempt joins the first.
    EXPECT_TRUE(readFileBytes(d.destination) == pattern(0, 300000));
}

TEST(NXHTTPRequestDownload, CancelReportsOnceAndRemovesFilesThatCannotBeResumed) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    for (bool resume : {false, true}) {
        const std::string folder = makeTempFolder("cancel");
        auto d = resumable(server, "/stall?n=100000&send=20000", folder);
        d.request->setAllowResumeForFileDownloads(resume);
        d.request->startAsynchronous();
        // Cancelling waits until the 20000 bytes the server sends are on disk, so there is a file
        // to keep or remove. Until the file exists its size counts as 0.
        ASSERT_TRUE(platform::RunLoop::main().runUntil(
            [&] { return FileManager::fileSize(d.temporary).value_or(0) >= 20000; }, 20));
        d.request->cancel();
        // The second cancel must change nothing; the single failure counted below covers both
        // calls.
        d.request->cancel();
        ASSERT_TRUE(waitForEnd(d.recorder));
        // Lets the run loop go on a little after the first report, so a second one would have time
        // to arrive and be counted.
        platform::RunLoop::main().runFor(0.2);
        EXPECT_EQ(d.recorder->count("requestFailed:"), 1);
        EXPECT_EQ(errorCode(d.request), NXRequestCancelledErrorType);
        EXPECT_TRUE(d.request->isCancelled());
        EXPECT_TRUE(d.request->isFinished());
        EXPECT_EQ(FileManager::fileExists(d.temporary), resume) << resume;
        EXPECT_FALSE(FileManager::fileExists(d.destination));
    }

    // Cancelled before it runs: the failure comes at once; running it later only ends it.
    auto recorder = std::make_shared<Recorder>();
    const long connectionsBefore = server.stats().at("connections");
    auto early = makeRequest(server.url("/echo"), recorder);
    early->cancel();
    ASSERT_TRUE(waitForEnd(recorder));
    EXPECT_EQ(errorCode(early), NXRequestCancelledErrorType);
    early->startAsynchronous();
    // The recorder has already seen its end from the cancel, so the wait has to watch the request
    // itself.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return early->isFinished(); }, 10));
    EXPECT_EQ(recorder->count("requestStarted:"), 0);
    EXPECT_EQ(server.stats().at("connections"), connectionsBefore + 1);  // only the statistics request

    // After clearing its receivers a request reports to nobody.
    auto cleared = makeRequest(server.url("/stall?n=1000&send=10"), recorder = std::make_shared<Recorder>());
    cleared->startAsynchronous();
    platform::RunLoop::main().runFor(0.3);
    cleared->clearDelegatesAndCancel();
    // No receiver will be told of the end, so the finished state is polled instead of using
    // waitForEnd().
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return cleared->isFinished(); }, 10));
    platform::RunLoop::main().runFor(0.2);
    EXPECT_FALSE(recorder->ended());
}

TEST(NXHTTPRequestDownload, RetriesOnceWhenAConnectionDrops) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    // No retry count is set here, so the one retry comes from the request's default behaviour
    // after a lost connection.
    auto once = makeRequest(server.url("/dropfirst?key=a&n=200000"), recorder);
    ASSERT_TRUE(runToEnd(once, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(recorder->count("requestFailed:"), 0);
    EXPECT_EQ(once->retryCount(), 1);
    const auto body = once->responseData();
    // Nothing of the cut-off first attempt may remain in front of the second one's bytes, or the
    // body would be too long.
    EXPECT_EQ(std::string(body->begin(), body->end()), pattern(0, 200000));

    // The one retry is used up by the first drop; the second fails the request.
    auto always = makeRequest(server.url("/drop?n=200000"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(always, recorder));
    EXPECT_EQ(recorder->count("requestFailed:"), 1);
    EXPECT_EQ(errorCode(always), NXConnectionFailureErrorType);
    EXPECT_EQ(always->error()->localizedDescription(),
              "A connection failure occurred: cut off after 100000 of 200000 bytes");
    EXPECT_EQ(always->retryCount(), 1);
    // The request's own error is the general connection failure; the network error that explains
    // it is wrapped inside.
    auto cause = platform::net::underlyingError(*always->error());
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->domain, platform::net::NetworkErrorDomain);
    EXPECT_EQ(cause->code, platform::net::NetworkConnectionLost);
}

TEST(NXHTTPRequestDownload, PlacesAFileFinishedOnAnotherFileSystem) {
    // A writable array, because mkdtemp() replaces the X characters in place.
    char shared[] = "/dev/shm/vantrel-download-XXXXXX";
    const std::string folder = makeTempFolder("placed");
    struct stat sharedFolder {
    }, destinationFolder{};
    // The order matters: mkdtemp() must fill in the name before stat() reads it. Equal device
    // numbers mean one file system, where a plain rename would do and the case under test would
    // not arise; rename() cannot move a file between two.
    if (!::mkdtemp(shared) || ::stat(shared, &sharedFolder) != 0 ||
        ::stat(folder.c_str(), &destinationFolder) != 0 || sharedFolder.st_dev == destinationFolder.st_dev)
        GTEST_SKIP() << "no second file system here";
    LocalServer server;
    ASSERT_TRUE(server.running());
    writeFileBytes(folder + "/video.mp4", "the user's earlier file");
    auto d = resumable(server, "/bytes?n=70000", folder);
    d.temporary = std::string(shared) + "/video.mp4.download";
    d.request->setTemporaryFileDownloadPath(d.temporary);
    ASSERT_TRUE(runToEnd(d.request, d.recorder));
    EXPECT_EQ(d.recorder->count("requestFinished:"), 1);
    EXPECT_TRUE(readFileBytes(d.destination) == pattern(0, 70000));
    // The listing must hold the result alone, so any work file used beside the destination has to
    // be gone as well.
    EXPECT_EQ(FileManager::contentsOfDirectory(folder), std::vector<std::string>{"video.mp4"});
    EXPECT_FALSE(FileManager::fileExists(d.temporary));
    FileManager::removeItem(shared);
}
