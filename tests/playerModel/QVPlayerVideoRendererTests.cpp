// The preview's receiver on real runs of the player program: the driver hears of each run on the
// main thread in order (start, first frame, end, once each), the view shows the frames, and a
// terminated receiver stays silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/Color.h"
#include "platform/kit/VideoView.h"
#include "PlayerModelMedia.h"
#include "playerModel/QVPlayerVideoRenderer.h"

namespace {

// Keeps each callback as one line of text in order of arrival, so a test can compare a whole run
// with a single expected list. The view has to be set before the player starts, because the
// first-frame callback reads it.
class Journal : public QVPlayerVideoRendererTarget {
public:
    std::vector<std::string> entries;
    // Stays true once a single noted callback has come from another thread, so one check at the
    // end covers the whole run.
    bool offMainThread = false;
    platform::Color firstColour;
    std::shared_ptr<platform::VideoView> view;

    void qvplayerWillStart(QVPlayerVideoRenderer* renderer) override {
        // The size is read inside the callback, so the entry is right only if the renderer knows
        // it before it announces the start.
        note("start " + std::to_string(renderer->imageWidth()) + "x" + std::to_string(renderer->imageHeight()));
    }
    void qvplayerDidStart(QVPlayerVideoRenderer*) override {
        note("first frame");
        // Sampled here because the view holds no frame any more once the run has ended.
        firstColour = view->currentPicture().colorAtPoint({10, 10});
    }
    void qvplayerDidEnded(QVPlayerVideoRenderer*) override { note("end"); }

private:
    void note(const std::string& entry) {
        offMainThread |= !platform::RunLoop::isMainThread();
        entries.push_back(entry);
    }
};

// Starts the player on `clip` into the renderer's name.
std::unique_ptr<platform::Task> play(const std::string& clip, const std::string& name) {
    auto task = std::make_unique<platform::Task>();
    task->setLaunchPath(std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/fws/QVPlayer");
    // The slave mode lets a test send the player commands over its standard input, as "quit" is
    // sent below.
    task->setArguments({media(clip), "-identify", "-slave", "-nosound", "-vo",
                        "corevideo:shared_buffer:buffer_name=\"" + name + "\""});
    if (!task->launch()) throw std::runtime_error(task->launchError());
    return task;
}

TEST(QVPlayerVideoRenderer, DriverHearsOfTheRunOnTheMainThreadInOrder) {
    Journal journal;
    journal.view = std::make_shared<platform::VideoView>(platform::Rect(0, 0, 320, 240));
    auto renderer = QVPlayerVideoRenderer::initWithView(
        journal.view, QVPlayerVideoRenderer::uniqueConnectionName("NXQVPlayerBufferName"), &journal);
    ASSERT_TRUE(renderer->isListening()) << renderer->error();
    auto player = play("red.mp4", renderer->connectionName());
    // The main loop has to turn while the test waits, since the callbacks are expected on this
    // thread.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return journal.entries.size() >= 3; }, 20));
    player->waitUntilExit();
    // A little more time, so that a repeated or late callback would show up as a fourth entry.
    platform::RunLoop::main().runFor(0.2);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start 64x48", "first frame", "end"}));
    EXPECT_FALSE(journal.offMainThread);
    EXPECT_TRUE(journal.firstColour.isClose(platform::Color::rgb255(255, 0, 0), 0.03));
    // After the end only black.
    EXPECT_FALSE(journal.view->hasFrame());
    EXPECT_FALSE(renderer->isRendering());
}

TEST(QVPlayerVideoRenderer, TerminatedReceiverTellsNothingMoreAndThePlayerPlaysOn) {
    Journal journal;
    journal.view = std::make_shared<platform::VideoView>(platform::Rect(0, 0, 320, 240));
    auto renderer = QVPlayerVideoRenderer::initWithView(
        journal.view, QVPlayerVideoRenderer::uniqueConnectionName("NXQVPlayerBufferName"), &journal);
    auto player = play("numbered.mp4", renderer->connectionName());
    // Two entries mean that the run is past its first frame; its end must not have been told yet.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return journal.entries.size() >= 2; }, 20));
    renderer->terminateConnection();
    // The player is still running during this time, so any callback that got through would be
    // added to the journal.
    platform::RunLoop::main().runFor(0.5);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start 64x48", "first frame"}));
    EXPECT_TRUE(player->isRunning());
    player->writeToStandardInput("quit\n");
    player->waitUntilExit();
    EXPECT_EQ(player->terminationStatus(), 0);
}

TEST(QVPlayerVideoRenderer, NamesDifferForEveryStart) {
    const std::string first = QVPlayerVideoRenderer::uniqueConnectionName("NXQVPlayerBufferName");
    const std::string second = QVPlayerVideoRenderer::uniqueConnectionName("NXQVPlayerBufferName");
    EXPECT_NE(first, second);
    // The process number keeps the names of two programs apart, while the inequality above covers
    // two starts within one program.
    EXPECT_NE(first.find(std::to_string(::getpid())), std::string::npos);
}

}  // namespace
