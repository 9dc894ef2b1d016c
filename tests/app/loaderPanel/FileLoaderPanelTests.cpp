// The interface file "DNFileLoader" with the real loader on fixture media: requests through the
// open panels, the progress sheet on the window (and waiting behind another sheet), Cancel, and
// the alerts. The kit's presenters are fakes that answer as the test says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "PhotoTestSupport.h"
#include "Utilities/Utilities.h"
#include "app/loaderPanel/DNFileLoaderPanel.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "fakes/FakeWindowPresenter.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

using Strings = std::vector<std::string>;

// Receives the loader when the interface file is loaded: SetUp passes this owner to loadNibNamed
// and then requires that its loader is set. It holds a reference of its own beside the fixture's,
// which counts towards idleReferences_.
class LoaderOwner : public DNFileLoaderOwner {
public:
    // The parameter hides the member of the same name, so this-> is needed; without it the
    // parameter would be moved onto itself and the member would stay null.
    void setFileLoader(std::shared_ptr<DNFileLoader> loader) override { this->loader = std::move(loader); }
    std::shared_ptr<DNFileLoader> loader;
};

// What the main window's list does with each node: keeps it, and lets the test act on arrival.
class MediaList : public Object {
public:
    // The node is stored before the hook runs, so whenAdded sees a size that already counts it: 1
    // on the first call. The hook runs inside this call, so whatever it does holds up the delivery
    // of the node.
    void addNode(std::shared_ptr<NXBasicMediaNode> node) {
        nodes.push_back(node);
        if (whenAdded) whenAdded();
    }
    // Nodes that are not DNFileNode are left out, so the result can be shorter than nodes. The
    // order is that of arrival, which the tests compare with the order asked for.
    Strings paths() const {
        Strings out;
        for (const auto& node : nodes)
            if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) out.push_back(file->path());
        return out;
    }
    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
    // May be empty, and addNode checks for that. The tests put in lambdas that capture their
    // locals by reference, so it must not be called once such a test's body has returned.
    std::function<void()> whenAdded;
};

// Returns the destination so that a copy can be made inside an initializer list. copy_file throws
// if the destination already exists, so each name can be used once per folder.
std::string copyOf(const std::string& fixture, const std::string& path) {
    std::filesystem::copy_file(photo_testing::media(fixture), path);
    return path;
}

// Loads the interface file for each test and wires a real loader to a window and a MediaList. A
// request reports back by two ways: nodes reach the list through action, and the end of a load
// raises finished through the notification centre. Both need the main run loop to run, so the
// tests wait with runUntil or runFor.
class FileLoaderPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registration has to come before loadNibNamed, which looks the interface up by name.
        DNRegisterFileLoaderNib();
        ASSERT_TRUE(Nib::loadNibNamed("DNFileLoader", owner));
        ASSERT_TRUE(owner.loader);
        loader = owner.loader;
        sheets = std::dynamic_pointer_cast<DNFileLoaderPanel>(loader->sheets());
        ASSERT_TRUE(sheets);
        progress = sheets->progressSheet();
        window = std::make_shared<Window>(Rect(100, 100, 640, 420));
        window->makeKeyAndOrderFront();
        list = std::make_shared<MediaList>();
        // This is the action the tests hand to the loader with each request; the loader calls it
        // to deliver a node, which ends in addNode on the list.
        action = NXAction::actionWithTarget(list, &MediaList::addNode);
        finishedObserver_ = NotificationCenter::defaultCenter().addObserver(
            "NXMediaFileLoadFinished o.o", nullptr, [this](const Notification& n) {
                // Counts a post only if it carries the load type key with the value 1, so finished
                // ignores other loads. The cast needs exactly an std::int32_t; a value stored as
                // another type would make any_cast throw.
                auto type = n.userInfo.find(DNFileLoader::kMediaLoadTypeKey);
                if (type != n.userInfo.end() && std::any_cast<std::int32_t>(type->second) == 1) ++finished;
            });
        // Taken last, when no request is running, so that it covers the references held by the
        // fixture and by the owner. If a test kept a further copy of the loader until TearDown,
        // the wait there would run out and fail.
        idleReferences_ = loader.use_count();
    }
    void TearDown() override {
        // A loading thread lets go of its loader only after the request has ended on the main
        // thread; it must be gone before the process ends and tears down what it still uses.
        if (loader) {
            // Running the main loop lets the end of the request be handled while waiting. This is
            // an EXPECT so that a failure still lets the observer be removed and the window be
            // taken down. The null checks matter because TearDown also runs after SetUp has
            // stopped at a failed ASSERT.
            EXPECT_TRUE(RunLoop::main().runUntil([&] { return loader.use_count() <= idleReferences_; }, 30))
                << "a loading thread still holds the loader";
        }
        // The centre is shared by the whole process and the observer captures this, so it must be
        // gone before the fixture is destroyed.
        NotificationCenter::defaultCenter().removeObserver(finishedObserver_);
        if (window) window->orderOut();
    }

    // The count is the total since the test began, not since the last request: a second load in
    // the same test waits for 2. More posts than asked for also satisfy the wait, so tests that
    // care compare finished exactly afterwards.
    bool waitForFinished(int count) {
        return RunLoop::main().runUntil([&] { return finished >= count; }, 60);
    }
    // The progress sheet's comings and goings on the window, oldest first: "up" or "down".
    Strings progressSheetEvents() const {
        // Both the sheet and its parent are compared, so other sheets on the window, such as a
        // chooser, do not appear among the events.
        Strings out;
        for (const auto& event : windows->sheetEvents)
            if (event.sheet == progress->panel.get() && event.parent == window.get())
                out.push_back(event.presented ? "up" : "down");
        return out;
    }

    // The fakes are declared before the loader, the sheets and the window. Members are destroyed
    // in reverse order, so the presenters outlast the fixture's own references to the objects that
    // use them.
    fakes::ScopedWindowPresenter windows;
    fakes::ScopedFilePanelPresenter filePanels;
    fakes::ScopedAlertPresenter alerts;
    LoaderOwner owner;
    std::shared_ptr<DNFileLoader> loader;
    std::shared_ptr<DNFileLoaderPanel> sheets;
    std::shared_ptr<DNLoadingSheetsPanel> progress;
    std::shared_ptr<Window> window;
    std::shared_ptr<MediaList> list;
    std::shared_ptr<NXAction> action;
    int finished = 0;

private:
    ObserverToken finishedObserver_ = 0;
    // The loader's use count at rest, which TearDown waits to see again.
    long idleReferences_ = 0;
};

}  // namespace

TEST_F(FileLoaderPanelTest, TheVideoPanelLoadsWhatWasChosenOnOKAndNothingOnCancel) {
    const std::string first = photo_testing::media("h264-aac.mp4");
    const std::string second = photo_testing::media("mpegts.ts");

    // Forgets the folders remembered by earlier runs, so that the panel has to fall back to the
    // Videos folder.
    UserDefaults::standard().removeObjectForKey("FilePanelLastFolders");
    std::filesystem::create_directories(StandardFolders::videosFolder());
    // No answer has been queued, so the fake panel behaves as if the user had pressed Cancel.
    loader->showVideoLoaderWithOpenPanel_withLoadBlocker(window, action);
    // Gives a load that was started by mistake the time to show itself before the checks that
    // nothing happened.
    RunLoop::main().runFor(0.2);
    ASSERT_EQ(filePanels->shown.size(), 1u);
    // Named for what it does, in the user's Videos folder the first time.
    EXPECT_EQ(filePanels->shown[0].title, "Add Video Files");
    EXPECT_EQ(filePanels->shown[0].startingDirectory, StandardFolders::videosFolder());
    EXPECT_TRUE(filePanels->shown[0].openPanel);
    EXPECT_EQ(filePanels->shown[0].sheetParent, window.get());
    EXPECT_EQ(filePanels->shown[0].allowedFileTypes, DNSupportedVideoExtensions());
    EXPECT_TRUE(windows->sheetEvents.empty()) << "no progress sheet after Cancel";
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(loader->isLoading());

    // An answer is the OK flag followed by the chosen paths. It must be queued before the request
    // that will use it.
    filePanels->answers.push_back({true, {first, second}});
    loader->showVideoLoaderWithOpenPanel_withLoadBlocker(window, action);
    ASSERT_TRUE(waitForFinished(1));
    EXPECT_EQ(list->paths(), (Strings{first, second}));
    EXPECT_EQ(progressSheetEvents(), (Strings{"up", "down"}));
    EXPECT_EQ(progress->textfield->stringValue(), DNFileLoaderPanel::restingMessage());
    EXPECT_FALSE(progress->indicator->isAnimating());
    EXPECT_TRUE(alerts->shown.empty());
    // Runs the loop a little longer to catch a second finish post, which waitForFinished(1) would
    // have let through.
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(finished, 1);
    // Then where files were chosen last.
    loader->showVideoLoaderWithOpenPanel_withLoadBlocker(window, action);
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(filePanels->shown.back().startingDirectory, FileManager::deletingLastPathComponent(first));
}

TEST_F(FileLoaderPanelTest, ThePhotoPanelTakesFoldersForOneSlideshowOrEndsWithTheFailureAlert) {
    const std::string root = vantrel::testing::makeTempFolder("photos");
    photo_testing::writeJpeg(root + "/Beach/one.jpg", 64, 48, Color::gray());
    photo_testing::writeJpeg(root + "/Hills/two.jpg", 64, 48, Color::gray());
    std::filesystem::create_directories(root + "/Empty");

    UserDefaults::standard().removeObjectForKey("FilePanelLastFolders");
    std::filesystem::create_directories(StandardFolders::picturesFolder());
    // Two folders with one photo each give a single node with 1 + 1 = 2 photos, not one node per
    // folder.
    filePanels->answers.push_back({true, {root + "/Beach", root + "/Hills"}});
    loader->showPhotoLoaderWithOpenPanel_withLoadBlocker(window, action);
    ASSERT_TRUE(waitForFinished(1));
    EXPECT_EQ(filePanels->shown.back().title, "Add Photo Folders");
    EXPECT_EQ(filePanels->shown.back().startingDirectory, StandardFolders::picturesFolder());
    ASSERT_EQ(list->nodes.size(), 1u);
    auto slideshow = std::dynamic_pointer_cast<DNGraphicsNode>(list->nodes[0]);
    ASSERT_TRUE(slideshow);
    EXPECT_EQ(slideshow->countOfPhotos(), 2);
    EXPECT_TRUE(alerts->shown.empty());

    // An empty folder leads to a failure: no node is added, yet the finish is still posted, so
    // finished goes from 1 to 2 while the list keeps its one slideshow.
    filePanels->answers.push_back({true, {root + "/Empty"}});
    loader->showPhotoLoaderWithOpenPanel_withLoadBlocker(window, action);
    EXPECT_EQ(filePanels->shown.back().startingDirectory, root) << "the folder that held the chosen ones";
    // Waits for the alert and not for the finish, because the alert is the last thing to appear
    // and the checks below need both.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alerts->pendingSheetCount() == 1; }, 60));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(list->nodes.size(), 1u);
    const auto& alert = alerts->shown.at(0);
    EXPECT_EQ(alert.messageText, "Load Photo Failed!");
    EXPECT_EQ(alert.informativeText, "There is no photo found at " + root + "/Empty.");
    EXPECT_EQ(alert.style, AlertStyle::Critical);
    EXPECT_EQ(alert.buttonTitles, Strings{"OK"});
    EXPECT_EQ(alert.sheetParent, window.get());
    EXPECT_EQ(progressSheetEvents(), (Strings{"up", "down", "up", "down"}))
        << "the alert comes after the sheet";
    EXPECT_TRUE(loader->isLoading()) << "the request ends when its alert is closed";
    // Closing the alert ends the request at once: isLoading is checked next without running the
    // loop again.
    alerts->respondToSheet({});
    EXPECT_FALSE(loader->isLoading());
}

TEST_F(FileLoaderPanelTest, FilesPassedOverAreNamedWithTheirReasonsInOneAlertAtTheEnd) {
    const std::string folder = vantrel::testing::makeTempFolder("added");
    // The helper returns an empty string on success and otherwise the reason it could not make
    // such a file, in which case the test is skipped.
    const std::string noUnreadableFile = vantrel::testing::makeUnreadableFile(folder + "/locked.mkv");
    if (!noUnreadableFile.empty()) GTEST_SKIP() << "no unreadable file here: " << noUnreadableFile;
    // The two readable films stand first and last with four bad entries between them, so the last
    // one arrives only if the loader goes on after a failure. The reasons below follow the same
    // order.
    const Strings paths = {
        copyOf("h264-aac.mp4", folder + "/Harbour.mp4"),
        vantrel::testing::writeFile(folder + "/notes.mp4", "not a film, a shopping list"),
        folder + "/locked.mkv",
        folder + "/Holiday",
        folder + "/gone.avi",
        copyOf("two-audio.mkv", folder + "/Lecture.mkv"),
    };
    // Entry 3 is the Holiday folder. It has to exist before the load, or it would be reported as
    // missing instead of as a folder.
    std::filesystem::create_directories(paths[3]);
    const Strings reasons = {"notes.mp4 \u2014 is not a media file the program can read",
                             "locked.mkv \u2014 cannot be read (permission denied)",
                             "Holiday \u2014 is a folder", "gone.avi \u2014 does not exist"};

    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, paths, action);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alerts->pendingSheetCount() == 1; }, 60));
    EXPECT_EQ(list->paths(), (Strings{paths.front(), paths.back()}));
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto& alert = alerts->shown[0];
    EXPECT_EQ(alert.messageText, "Some files were not added");
    std::string expected;
    // The line break goes in front of each reason but the first, so the text has no break at its
    // end.
    for (const auto& reason : reasons) expected += (expected.empty() ? "" : "\n") + reason;
    EXPECT_EQ(alert.informativeText, expected);
    EXPECT_EQ(alert.style, AlertStyle::Warning);
    EXPECT_EQ(alert.buttonTitles, Strings{"OK"});
    EXPECT_EQ(alert.sheetParent, window.get());
    alerts->respondToSheet({});
    EXPECT_FALSE(loader->isLoading());

    // A long list shows its first twenty names and counts the rest.
    Strings missing;
    // With 23 missing files the alert holds 20 names and then "and 3 more": 21 lines, hence 20
    // line breaks.
    for (int i = 1; i <= 23; ++i) missing.push_back(folder + "/missing-" + std::to_string(i) + ".mp4");
    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, missing, action);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alerts->pendingSheetCount() == 1; }, 60));
    // The fake keeps the alerts of the whole test, so this second one is at index 1.
    const std::string text = alerts->shown.at(1).informativeText;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20) << text;
    EXPECT_NE(text.find("missing-20.mp4 \u2014 does not exist\nand 3 more"), std::string::npos) << text;
    EXPECT_EQ(text.find("missing-21.mp4"), std::string::npos);
    alerts->respondToSheet({});
}

// Every kind of file a user drops by mistake reaches the alert with its own reason, in the
// user's language; the real film among them still loads.
TEST_F(FileLoaderPanelTest, EachFilePassedOverIsNamedWithItsOwnReasonInTheUsersLanguage) {
    const std::string folder = vantrel::testing::makeTempFolder("mistakes");
    struct Case {
        std::string path;
        std::string english;
        std::string german;
    };
    const std::vector<Case> cases = {
        {copyOf("empty.mp4", folder + "/Empty.mp4"), "is empty", "ist leer"},
        {vantrel::testing::writeFile(folder + "/Shopping.mp4", "milk, eggs, bread"),
         "is not a media file the program can read", "ist keine Mediendatei, die das Programm lesen kann"},
        {copyOf("truncated.mp4", folder + "/Cut.mp4"),
         "is cut off before its index, so its streams cannot be read",
         "ist vor ihrem Index abgeschnitten, daher k\u00f6nnen ihre Spuren nicht gelesen werden"},
        {copyOf("sound-only.mp3", folder + "/Song.mp3"), "holds sound only, no video",
         "enth\u00e4lt nur Ton, kein Video"},
    };
    Strings paths;
    for (const Case& file : cases) paths.push_back(file.path);
    // The good film goes last, after the bad files, so paths.back() is the one path the list
    // should hold.
    paths.push_back(copyOf("h264-aac.mp4", folder + "/Film.mp4"));

    // The loop variable is a std::string, so the comparison with "de" below compares text and not
    // pointers.
    for (const std::string language : {"en", "de"}) {
        SCOPED_TRACE(language);
        // The cache has to be reset after the change, or texts already looked up in the previous
        // language could be used again.
        LocalizedStrings::setPreferredLanguages({language});
        LocalizedStrings::resetCache();
        list->nodes.clear();
        // Alerts pile up over both rounds, so the check is relative: the first round goes from 0
        // to 1, the second from 1 to 2.
        const size_t before = alerts->shown.size();
        loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, paths, action);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return alerts->pendingSheetCount() == 1; }, 60));
        EXPECT_EQ(list->paths(), Strings{paths.back()});
        ASSERT_EQ(alerts->shown.size(), before + 1);
        std::string expected;
        for (const Case& file : cases) {
            expected += (expected.empty() ? "" : "\n") +
                        std::filesystem::path(file.path).filename().string() + " \u2014 " +
                        (language == "de" ? file.german : file.english);
        }
        EXPECT_EQ(alerts->shown.back().informativeText, expected);
        alerts->respondToSheet({});
    }
    // The language setting is shared by the process; left at German it would reach later tests
    // that compare English texts.
    LocalizedStrings::setPreferredLanguages({});
    LocalizedStrings::resetCache();
}

TEST_F(FileLoaderPanelTest, ALoadAskedForBehindAnotherSheetWaitsForItBeforeReadingAnyFile) {
    const std::string file = photo_testing::media("h264-aac.mp4");
    auto chooser = std::make_shared<Panel>(Rect(0, 0, 500, 300), TitledWindowMask);
    // Occupies the window, so that the progress sheet cannot be shown until this sheet ends.
    window->beginSheet(chooser);

    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, {file}, action);
    RunLoop::main().runFor(0.3);
    // The request counts as loading from the moment it is accepted, even while it is still waiting
    // for its sheet.
    EXPECT_TRUE(loader->isLoading());
    EXPECT_TRUE(progressSheetEvents().empty());
    EXPECT_EQ(window->attachedSheet(), chooser.get());
    EXPECT_EQ(progress->textfield->stringValue(), DNFileLoaderPanel::restingMessage()) << "no file read yet";
    EXPECT_TRUE(list->nodes.empty());

    // Ending the other sheet brings the progress sheet up within this call; the checks that follow
    // do not run the loop first.
    window->endSheet(chooser.get());
    EXPECT_EQ(progressSheetEvents(), Strings{"up"});
    EXPECT_TRUE(progress->indicator->isAnimating());
    ASSERT_TRUE(waitForFinished(1));
    EXPECT_EQ(list->paths(), Strings{file});
    EXPECT_EQ(progressSheetEvents(), (Strings{"up", "down"}));
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

TEST_F(FileLoaderPanelTest, CancelStopsTheLoaderAndTheSheetEndsOnce) {
    // Thirty entries of the same file leave plenty still to read when Cancel is pressed on the
    // first node.
    const Strings files(30, photo_testing::media("mpeg4-mp3.avi"));
    list->whenAdded = [&] {
        // Presses Cancel from inside addNode, while the first node is being delivered. The size
        // check keeps it to that one press.
        if (list->nodes.size() == 1) progress->cancelButton->performClick();
    };
    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, files, action);
    ASSERT_TRUE(waitForFinished(1));
    // Gives nodes that were already on their way the time to arrive, so that the size check below
    // would notice them.
    RunLoop::main().runFor(0.2);
    EXPECT_TRUE(loader->isBreak());
    // The loader reads on while the list takes a node in: the file it read then is not added.
    EXPECT_EQ(list->nodes.size(), 1u) << "files read after Cancel were added";
    EXPECT_FALSE(progress->cancelButton->isEnabled());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(progressSheetEvents(), (Strings{"up", "down"}));
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_FALSE(loader->isLoading());

    // The next request starts afresh, its button enabled again.
    list->whenAdded = nullptr;
    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, {files[0]}, action);
    // Checked before the loop runs, so the button must be enabled by the request itself and not by
    // the first file that arrives.
    EXPECT_TRUE(progress->cancelButton->isEnabled());
    ASSERT_TRUE(waitForFinished(2));
    EXPECT_FALSE(loader->isBreak());
}

TEST_F(FileLoaderPanelTest, NodesHandedOverWhileTheListIsBusyComeDuringItsAnimation) {
    const std::string folder = vantrel::testing::makeTempFolder("many");
    Strings files;
    // Links with names from clip-101 to clip-124 give 24 different paths to one file, so the order
    // of arrival can be checked without copying it.
    for (int i = 1; i <= 24; ++i) {
        files.push_back(folder + "/clip-" + std::to_string(100 + i) + ".ts");
        std::filesystem::create_symlink(photo_testing::media("mpegts.ts"), files.back());
    }
    // Remembers where the log ends now, so that lines written by earlier loads are not counted.
    const size_t logBefore = photo_testing::logText().size();
    // Counts the loader's log line for a handed-over node. The count depends on that exact
    // wording: if the message changed, it would stay at 0 and the wait below would last its full
    // 30 seconds.
    const auto handedOver = [&] {
        const std::string log = photo_testing::logText().substr(logBefore);
        size_t count = 0;
        for (auto at = log.find("add node to user interface"); at != std::string::npos;
             at = log.find("add node to user interface", at + 1))
            ++count;
        return count;
    };
    // The first node finds the main thread busy until the loader has read every file without
    // waiting for it; then the main thread runs a blocking animation, as the media list's insert
    // does, which ends early once every node has come.
    size_t cameDuringAnimation = 0;
    list->whenAdded = [&] {
        // Nodes that come during the animation call this hook again from within itself. They find
        // a size above 1 and return, otherwise each would start an animation of its own.
        if (list->nodes.size() != 1) return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Sleeping does not run the main loop, so no further node can be delivered here. The log
        // shows when the loader has handed over all 24 without waiting for the list.
        while (handedOver() < files.size() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto animation = std::make_shared<Animation>(20.0, AnimationCurve::Linear);
        animation->setAnimationBlockingMode(AnimationBlockingMode::Blocking);
        // The timer fires while the animation blocks and stops it once all nodes are in; 20.0 is
        // just the longest it may run. The lambda holds the animation by value and the rest by
        // reference.
        const TimerId watch = RunLoop::main().scheduleRepeatingTimer(0.01, [&, animation] {
            if (list->nodes.size() == files.size()) animation->stopAnimation();
        });
        // Returns when the animation has ended, because its mode is Blocking. The timer is then
        // cancelled before the locals it refers to go away.
        animation->startAnimation();
        RunLoop::main().cancel(watch);
        // Leaves out the first node, which came before the animation: 24 - 1 = 23 must have
        // arrived during it. Had they waited for it to end, this would be 0.
        cameDuringAnimation = list->nodes.size() - 1;
    };
    loader->showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(window, files, action);
    ASSERT_TRUE(waitForFinished(1));
    EXPECT_EQ(cameDuringAnimation, files.size() - 1);
    EXPECT_EQ(list->paths(), files);
}

TEST_F(FileLoaderPanelTest, TheSheetPutsItsLineAboveTheSpinnerAndCancelWhichShareOneMiddleLine) {
    const Rect content(Point{0, 0}, progress->panel->contentSize());
    EXPECT_EQ(content.size, (Size{420, 110}));
    const Rect label = progress->textfield->frame();
    const Rect spinner = progress->indicator->frame();
    const Rect cancel = progress->cancelButton->frame();
    // Equal middles are compared and not equal edges, so the spinner and the button may differ in
    // height.
    EXPECT_DOUBLE_EQ(spinner.midY(), cancel.midY());
    EXPECT_DOUBLE_EQ(spinner.minX(), label.minX());
    EXPECT_DOUBLE_EQ(cancel.maxX(), label.maxX());
    EXPECT_DOUBLE_EQ(content.maxX() - cancel.maxX(), spinner.minX()) << "even margins";
    // The y axis grows upwards here, so the label lies above the button when its lower edge is
    // higher than the button's upper edge.
    EXPECT_GT(label.minY(), cancel.maxY());
    for (const Rect& part : {label, spinner, cancel}) EXPECT_TRUE(content.containsRect(part));
    EXPECT_EQ(progress->cancelButton->title(), "Cancel");
    // The name takes the place of %@. The field must keep the whole text even when it is too long
    // to be shown.
    sheets->setProgressMessage("Loading %@", "A very long name of a holiday film that does not fit.mp4");
    EXPECT_EQ(progress->textfield->stringValue(),
              "Loading A very long name of a holiday film that does not fit.mp4");

    // Left for a person to look at.
    progress->indicator->startAnimation();
    std::filesystem::create_directories(LOADER_PANEL_PICTURES_DIR);
    EXPECT_TRUE(progress->panel->imageOfWindow(2).savePNG(std::string(LOADER_PANEL_PICTURES_DIR) + "/progress-sheet.png"));
    progress->indicator->stopAnimation();
}
