// The file loader: nodes made on its thread and handed to the main thread in order, the progress
// sheet's steps, cancelling, photo folders, the files it passes
// over and why, a library it cannot read, and the finished notification.
#include <gtest/gtest.h>

#include <filesystem>

#include "PhotoTestSupport.h"
#include "assistants/DNFileLoader.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/MediaInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

namespace {

// What the media list does with each node: keeps it, noting whether it came on the main thread.
class MediaList : public platform::Object {
public:
    // The hook runs last, so it sees a list that already holds the new node, and gets the count
    // including it. The cancel test relies on this to act on the first node.
    void addNode(std::shared_ptr<NXBasicMediaNode> node) {
        nodes.push_back(node);
        onMainThread.push_back(platform::RunLoop::isMainThread());
        if (whenAdded) whenAdded(nodes.size());
    }
    // Nodes of other kinds are passed over, so this can be shorter than the list of nodes.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& node : nodes) {
            if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) out.push_back(file->path());
        }
        return out;
    }

    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
    std::vector<bool> onMainThread;
    std::function<void(std::size_t count)> whenAdded;
};

// The sheet's steps and the finished notifications, in the order they happened.
class Journal : public DNFileLoaderSheets {
public:
    // The callback keeps a pointer to this journal, which is why the token is held and handed back
    // in the destructor.
    Journal() {
        token_ = platform::NotificationCenter::defaultCenter().addObserver(
            "NXMediaFileLoadFinished o.o", nullptr, [this](const platform::Notification& n) {
                // A missing key or another number is noted as "finished ?", so a wrong
                // notification shows up when the events are compared. It still raises the count,
                // so a wait does not run into its time limit because of it.
                auto type = n.userInfo.find("keyMediaLoadType_");
                const bool fileType =
                    type != n.userInfo.end() && std::any_cast<std::int32_t>(type->second) == 1;
                events.push_back(fileType ? "finished 1" : "finished ?");
                ++finished;
            });
    }
    ~Journal() override { platform::NotificationCenter::defaultCenter().removeObserver(token_); }

    void showProgressSheet() override { events.push_back("sheet"); }
    void setProgressMessage(const std::string& format, const std::string& argument) override {
        // The format is kept unfilled beside its argument, as in "Loading %@|first.mp4", so a test
        // can check both the text to be translated and the value put into it.
        events.push_back(format + "|" + argument);
        if (whenMessage) whenMessage(argument);
    }
    void endProgressSheet() override { events.push_back("end"); }
    void showFailureAlert(const std::string& message, const std::string& text,
                          const std::string& button) override {
        events.push_back("alert " + message + "|" + text + "|" + button);
    }
    void showSkippedFilesAlert(const std::vector<DNSkippedFile>& skipped,
                               std::function<void()> dismissed) override {
        // The text is passed through untranslated, so the expected reasons can be written out in
        // the tests.
        events.push_back("skipped\n" + DNFileLoader::skippedFilesText(
                                           skipped, [](const std::string& text) { return text; }));
        // Answers at once, as if the user had closed the alert immediately.
        dismissed();
    }
    // Runs with each progress message, after it was noted.
    std::function<void(const std::string& argument)> whenMessage;

    // One list for all kinds of events, because the tests check their order relative to each
    // other.
    std::vector<std::string> events;
    int finished = 0;

private:
    platform::ObserverToken token_;
};

// A loader wired to a recording list and a recording sheet. The sheets are set before a test can
// start a load, so the first step is recorded too.
struct Loading {
    Loading() : loader(std::make_shared<DNFileLoader>()), list(std::make_shared<MediaList>()) {
        sheets = std::make_shared<Journal>();
        loader->setSheets(sheets);
        action = NXAction::actionWithTarget(list, &MediaList::addNode);
    }
    // Runs the main loop, since nodes are delivered on the main thread and a plain sleep would
    // hold them up. The count is the total since the journal was made: after two requests, wait
    // for 2.
    bool waitForFinished(int count, double seconds = 60) {
        return platform::RunLoop::main().runUntil([&] { return sheets->finished >= count; }, seconds);
    }

    std::shared_ptr<DNFileLoader> loader;
    std::shared_ptr<MediaList> list;
    std::shared_ptr<Journal> sheets;
    std::shared_ptr<NXAction> action;
};

// Creates the parent folders as needed. The copy throws if the target already exists, so each name
// can be used once per folder.
std::string copyOf(const std::string& fixture, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(photo_testing::media(fixture), path);
    return path;
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(DNFileLoader, HandsTheVideosOfAMixedFolderToTheMainThreadInOrder) {
    const std::string folder = vantrel::testing::makeTempFolder("dropped");
    // A playable video inside the dropped folder. It must not turn up in the list, which shows
    // that folders are not searched for videos.
    copyOf("mpeg4-mp3.avi", folder + "/sub/inside.avi");
    // Entries 0, 5 and 9 are the videos that should load; the others each stand for a reason to be
    // skipped. The length of 16 given for broken.avi keeps the zero bytes in the string, which
    // would otherwise end at the first of them.
    const std::vector<std::string> dropped = {
        copyOf("h264-aac.mp4", folder + "/first.mp4"),
        vantrel::testing::writeFile(folder + "/notes.txt", "a shopping list"),
        copyOf("sound-only.mp3", folder + "/song.mp3"),
        photo_testing::writeJpeg(folder + "/photo.jpg", 64, 48, platform::Color::gray()),
        folder + "/sub",
        copyOf("two-audio.mkv", folder + "/second.mkv"),
        copyOf("empty.mp4", folder + "/empty.mp4"),
        vantrel::testing::writeFile(folder + "/broken.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16)),
        folder + "/missing.mkv",
        copyOf("mpegts.ts", folder + "/third.ts"),
    };
    // The log also holds what earlier tests wrote, so only the text added from here on is counted.
    const std::size_t logBefore = photo_testing::logText().size();

    Loading loading;
    loading.loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(dropped, loading.action);
    ASSERT_TRUE(loading.waitForFinished(1));

    EXPECT_EQ(loading.list->paths(), (std::vector<std::string>{dropped[0], dropped[5], dropped[9]}));
    EXPECT_EQ(loading.list->onMainThread, (std::vector<bool>{true, true, true}));
    // Each dropped path gets its progress message, even the folder and the file that does not
    // exist, because the message comes before the file is judged.
    std::vector<std::string> expected = {"sheet"};
    for (const std::string& path : dropped)
        expected.push_back("Loading %@|" + std::filesystem::path(path).filename().string());
    expected.push_back("end");
    expected.push_back("finished 1");
    // What gave no node never reached the list; it is named once, at the end, with its reason.
    expected.push_back(
        "skipped\n"
        "notes.txt \u2014 is not a media file the program can read\n"
        "song.mp3 \u2014 holds sound only, no video\n"
        "photo.jpg \u2014 is not a video file the program can read\n"
        "sub \u2014 is a folder\n"
        "empty.mp4 \u2014 is empty\n"
        "broken.avi \u2014 is cut off before its index, so its streams cannot be read\n"
        "missing.mkv \u2014 does not exist");
    EXPECT_EQ(loading.sheets->events, expected);
    EXPECT_FALSE(loading.loader->isLoading());

    const std::string log = photo_testing::logText().substr(logBefore);
    // The line end is part of the search, so a path that merely begins with this one would not be
    // counted.
    for (const std::string& path : dropped)
        EXPECT_EQ(occurrences(log, "start video load file " + path + "\n"), 1u) << path;
    // All ten paths are started, but just the three videos become nodes and are handed on.
    EXPECT_EQ(occurrences(log, "create video node ok "), 3u) << log;
    EXPECT_EQ(occurrences(log, "add node to user interface..."), 3u);
}

TEST(DNFileLoader, AFileWhoseFactsCannotBeReadIsSkipped) {
    // Declared before the loading, and so destroyed after it: the loader is given only a pointer
    // to this object.
    MediaInfoLibrary scripted(LOADER_SCRIPTED_MEDIAINFO);
    ASSERT_TRUE(scripted.isLoaded()) << scripted.loadError();
    const std::string folder = vantrel::testing::makeTempFolder("scripted");
    // The files hold facts as text lines in place of a real video. The two share this part and
    // differ in the duration alone, so the duration has to be what makes the first one fail.
    const std::string picture = "Video 0 Width=320\nVideo 0 Height=240\nVideo 0 FrameRate=25\n";
    const std::string bad =
        vantrel::testing::writeFile(folder + "/bad.mkv", picture + "Video 0 Duration=2,5\n");
    const std::string good =
        vantrel::testing::writeFile(folder + "/good.mkv", picture + "Video 0 Duration=2500\n");
    const std::size_t logBefore = photo_testing::logText().size();

    Loading loading;
    loading.loader->setMediaInfoLibrary(&scripted);
    loading.loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker({bad, good}, loading.action);
    ASSERT_TRUE(loading.waitForFinished(1));
    EXPECT_EQ(loading.list->paths(), std::vector<std::string>{good});
    // Stops the test here if the number is wrong, since the lines below index up to the sixth
    // event.
    ASSERT_EQ(loading.sheets->events.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(loading.sheets->events.begin(), loading.sheets->events.begin() + 5),
              (std::vector<std::string>{"sheet", "Loading %@|bad.mkv", "Loading %@|good.mkv", "end",
                                        "finished 1"}));
    // Searching backwards from position 0 tests for a prefix. What follows the bracket is the
    // detailed cause, which is left open here.
    EXPECT_EQ(loading.sheets->events[5].rfind("skipped\nbad.mkv \u2014 cannot be read as a video (", 0), 0u)
        << loading.sheets->events[5];
    // The failed file is logged with its path, and once only.
    EXPECT_EQ(
        occurrences(photo_testing::logText().substr(logBefore), "Create video node failed " + bad + "\n"),
        1u);
}

TEST(DNFileLoader, ALibraryThatCannotBeLoadedEndsEachRequestWithOneAlert) {
    // A path in a new, empty folder, so loading the library is sure to fail.
    MediaInfoLibrary missing(vantrel::testing::makeTempFolder("library") + "/libmediainfo.so.0");
    ASSERT_FALSE(missing.isLoaded());
    const std::vector<std::string> files = {photo_testing::media("h264-aac.mp4"),
                                            photo_testing::media("mpegts.ts")};
    // No "Loading" message appears, because no file is begun without the library. The request
    // still closes its sheet and reports its end before the alert, so whoever waits for the end is
    // not left hanging.
    const std::vector<std::string> expected = {
        "sheet", "end", "finished 1",
        "alert Load Video Failed!|The media information library cannot be loaded: " + missing.loadError() +
            "|OK"};

    Loading loading;
    loading.loader->setMediaInfoLibrary(&missing);
    // The second round shows that a failed request leaves the loader ready for the next, and that
    // the alert is repeated for each request.
    for (int request = 1; request <= 2; ++request) {
        loading.sheets->events.clear();
        loading.loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(files, loading.action);
        // Waiting for the finished notification would be too early, as the alert comes after it.
        // The events were cleared above, so the size counts this request alone.
        ASSERT_TRUE(
            platform::RunLoop::main().runUntil([&] { return loading.sheets->events.size() == 4; }, 60));
        // Runs on a little, so that a surplus alert or notification would arrive and spoil the
        // comparison.
        platform::RunLoop::main().runFor(0.2);
        EXPECT_EQ(loading.sheets->events, expected) << "request " << request;
    }
    EXPECT_TRUE(loading.list->nodes.empty());
    EXPECT_FALSE(loading.loader->isLoading());
}

TEST(DNFileLoader, CancelLetsTheFileBeingReadFinishAndLoadsNoMore) {
    const std::string folder = vantrel::testing::makeTempFolder("clips");
    std::vector<std::string> files;
    // Links to one short clip give plenty of files without copying, so many are still waiting when
    // the Cancel comes. Numbering from 101 keeps all the names equally long.
    for (int i = 1; i <= 30; ++i) {
        files.push_back(folder + "/clip-" + std::to_string(100 + i) + ".avi");
        std::filesystem::create_symlink(photo_testing::media("mpeg4-mp3.avi"), files.back());
    }
    const std::size_t logBefore = photo_testing::logText().size();
    // Reads the log anew on each call, so the same count can be taken at the Cancel and again at
    // the end.
    const auto started = [&] {
        return occurrences(photo_testing::logText().substr(logBefore), "start video load file ");
    };

    Loading loading;
    std::size_t startedAtCancel = 0;
    // Cancels from inside the delivery of the first node. By then the loading thread may already
    // be ahead of the list, so the number of files begun is read just before the Cancel and not
    // taken to be 1.
    loading.list->whenAdded = [&](std::size_t count) {
        if (count != 1) return;
        startedAtCancel = started();
        loading.loader->onCancel();
    };
    loading.loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(files, loading.action);
    ASSERT_TRUE(loading.waitForFinished(1));
    // Gives late nodes or a second notification the chance to show themselves.
    platform::RunLoop::main().runFor(0.2);
    // The thread may have begun one more file before it saw the Cancel; every file it began was
    // finished and reached the list, in order, and none after.
    const std::size_t startedInAll = started();
    EXPECT_GE(startedInAll, startedAtCancel);
    // If two files had been begun at the Cancel, the total may be 2 or 3, depending on when the
    // thread sees it.
    EXPECT_LE(startedInAll, startedAtCancel + 1);
    // The list must equal the first files of the request, as many as were begun: none lost, none
    // out of order.
    EXPECT_EQ(loading.list->paths(), std::vector<std::string>(files.begin(), files.begin() + startedInAll));
    EXPECT_EQ(loading.sheets->events.back(), "finished 1");
    EXPECT_EQ(loading.sheets->finished, 1);
    EXPECT_FALSE(loading.loader->isLoading());
}

TEST(DNFileLoader, PhotoFoldersBecomeOneSlideshowOrTheFailureAlert) {
    const std::string root = vantrel::testing::makeTempFolder("photos");
    photo_testing::writeJpeg(root + "/Beach/one.jpg", 64, 48, platform::Color::gray());
    photo_testing::writeJpeg(root + "/Hills/two.jpg", 64, 48, platform::Color::gray());

    Loading loading;
    // Two folders go in as one request and come out as a single node with one entry per folder,
    // unlike videos, which give a node each.
    loading.loader->showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(
        {root + "/Beach", root + "/Hills"}, loading.action);
    ASSERT_TRUE(loading.waitForFinished(1));
    ASSERT_EQ(loading.list->nodes.size(), 1u);
    auto slideshow = std::dynamic_pointer_cast<DNGraphicsNode>(loading.list->nodes[0]);
    ASSERT_TRUE(slideshow);
    EXPECT_EQ(slideshow->countOfPhotos(), 2);
    EXPECT_EQ(slideshow->imageNodes().size(), 2u);
    // The thumbnail is not part of the load and may come after the finished notification. Waiting
    // for it keeps its worker from outliving the test.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return slideshow->thumbnail() != nullptr; }, 20));
    EXPECT_EQ(loading.sheets->events,
              (std::vector<std::string>{"sheet", "Loading Photos|", "end", "finished 1"}));

    const std::string empty = root + "/Empty";
    std::filesystem::create_directories(empty);
    // A second set of objects, made while the first is still alive. Both journals listen for the
    // same notification at the default centre, so the first one's events had to be compared before
    // this load starts.
    Loading failing;
    failing.loader->showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker({empty}, failing.action);
    // The alert is the fifth event and follows the notification, so the number of events is
    // awaited.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return failing.sheets->events.size() == 5; }, 60));
    EXPECT_TRUE(failing.list->nodes.empty());
    EXPECT_EQ(
        failing.sheets->events,
        (std::vector<std::string>{"sheet", "Loading Photos|", "end", "finished 1",
                                  "alert Load Photo Failed!|There is no photo found at " + empty + ".|OK"}));
}

TEST(DNFileLoader, ARequestDuringAnotherWaitsForItsTurn) {
    const std::string first = photo_testing::media("h264-aac.mp4");
    const std::string second = photo_testing::media("mpegts.ts");
    Loading loading;
    loading.loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker({first}, loading.action);
    // Called before the main loop has had a chance to run, so the first request is still open.
    loading.loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker({second}, loading.action);
    ASSERT_TRUE(loading.waitForFinished(2));
    EXPECT_EQ(loading.list->paths(), (std::vector<std::string>{first, second}));
    // The two sequences follow one another whole; the second sheet opens only after the first
    // request has reported its end.
    EXPECT_EQ(loading.sheets->events,
              (std::vector<std::string>{"sheet", "Loading %@|h264-aac.mp4", "end", "finished 1", "sheet",
                                        "Loading %@|mpegts.ts", "end", "finished 1"}));
}

TEST(DNFileLoader, OpenPanelLoadsOnOKAndDoesNothingOnCancel) {
    const std::string file = photo_testing::media("h264-aac.mp4");
    Loading loading;
    // The panel callback has no parameter for the action, so it must be set beforehand.
    loading.loader->setHandlerLoader(loading.action);
    loading.loader->openVideoPanelDidEnd_returnCode({file}, 0);
    // Nothing should happen, and that can be seen only after the main loop has had time to carry
    // out whatever might have been queued.
    platform::RunLoop::main().runFor(0.3);
    EXPECT_TRUE(loading.sheets->events.empty());
    EXPECT_EQ(loading.sheets->finished, 0);

    loading.loader->openVideoPanelDidEnd_returnCode({file}, DNFileLoader::kOpenPanelOK);
    EXPECT_TRUE(loading.sheets->events.empty()) << "the sheet waits for the panel to close";
    // The load begins only once the main loop runs again, after the callback has returned.
    ASSERT_TRUE(loading.waitForFinished(1));
    EXPECT_EQ(loading.list->paths(), std::vector<std::string>{file});
}
