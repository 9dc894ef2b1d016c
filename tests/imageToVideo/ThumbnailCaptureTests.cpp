// Thumbnails of file nodes: when and how large a frame is taken, the placeholder, the hand-over to
// the main thread, and real frames of fixture videos through the general converter engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "PhotoTestSupport.h"
#include "assistants/DNCaptureController.h"
#include "model/DNFileNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/graphics/BitmapContext.h"

namespace {

struct Grab {
    std::string path;
    DNSize size;
    int second = 0;
};

// Answers every grab with a 20 x 10 picture and remembers what was asked.
class FakeEngine {
public:
    // The grabber keeps a pointer to this engine, so the engine has to outlive the controller that
    // calls it; the tests declare it first for that. The lock lets grabs arrive on another thread
    // than the one reading them.
    DNCapture::FrameGrabber grabber() {
        return [this](const std::string& path, DNSize size, int second) -> std::optional<platform::Data> {
            std::lock_guard guard(lock_);
            grabs_.push_back({path, size, second});
            return answer_;
        };
    }
    // Takes no lock, so it has to be called before the first job is added.
    void answerWith(std::optional<platform::Data> answer) { answer_ = std::move(answer); }
    std::vector<Grab> grabs() {
        std::lock_guard guard(lock_);
        return grabs_;
    }

private:
    std::mutex lock_;
    std::vector<Grab> grabs_;
    // A PNG of 20 x 10, a size that no request here asks for, so a thumbnail of that size must
    // come from this answer.
    std::optional<platform::Data> answer_ =
        platform::Image::drawn({20, 10}, [](platform::GraphicsContext& c) {
            c.fillRect(platform::Rect(0, 0, 20, 10), platform::Color::whiteColor());
        }).pngData();
};

std::shared_ptr<DNFileNode> videoNode(const std::string& path, int width, int height, float duration) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath(path);
    auto track = std::make_shared<DNTVideo>();
    track->setWidth(width);
    track->setHeight(height);
    track->setDuration(duration);
    node->videoTracks().push_back(track);
    return node;
}

// Waits, turning the main loop, until the node has a thumbnail; records where it was told.
std::shared_ptr<DNImage> thumbnailOf(const std::shared_ptr<DNFileNode>& node,
                                     std::vector<bool>* onMainThread = nullptr) {
    // The observer refers to this function's parameters, so it is removed before returning.
    platform::ObserverToken token = node->addObserver("thumbnail", [&](const std::string&) {
        if (onMainThread) onMainThread->push_back(platform::RunLoop::isMainThread());
    });
    // The thumbnail is set while the main loop turns, so an observer added after the jobs have
    // finished still sees it. If none comes within the limit, the function returns null and the
    // caller's checks fail.
    platform::RunLoop::main().runUntil([&] { return node->thumbnail() != nullptr; }, 60);
    node->removeObserver(token);
    return node->thumbnail();
}

// Needs the exact size and a black pixel near a corner; a missing image is no placeholder. 300 x
// 200 is none of the frame sizes expected in these tests.
bool isPlaceholder(const std::shared_ptr<DNImage>& image) {
    return image && image->size() == platform::Size{300, 200} &&
           image->colorAtPoint({2, 2}) == platform::Color::black();
}

}  // namespace

TEST(DNCaptureController, TakesTheFrameAtATimeAndSizeFittingTheVideo) {
    struct Case {
        int width, height;
        float duration;
        DNSize size;
        int second;
    };
    // The frame fits a box of 342 x 222, fractions dropped: 1920 x 1080 gives a height of 342 ·
    // 1080 / 1920 = 192.4, so 192, and 720 x 576 a width of 222 · 720 / 576 = 277.5, so 277. The
    // second is half the duration rounded down, at most 10: 8.9 gives 4, 7200 gives 10.
    const Case cases[] = {
        {1920, 1080, 7200, {342, 192}, 10}, {160, 120, 8.9f, {296, 222}, 4}, {640, 480, 1.5f, {296, 222}, 0},
        {720, 576, 10, {277, 222}, 5},      {0, 0, 20, {342, 222}, 10},  // no frame size was read
        // Shorter than a second: the frame comes from inside the clip, at its start.
        {320, 240, 1, {296, 222}, 0},       {320, 240, 0.5f, {296, 222}, 0}, {320, 240, 0.04f, {296, 222}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.duration << " s");
        FakeEngine engine;
        DNCaptureController controller;
        controller.setFrameGrabber(engine.grabber());
        auto node = videoNode("/videos/clip.mp4", c.width, c.height, c.duration);
        controller.addJob(node);
        controller.waitUntilAllJobsAreFinished();
        std::vector<bool> onMainThread;
        auto thumbnail = thumbnailOf(node, &onMainThread);
        ASSERT_EQ(engine.grabs().size(), 1u);
        EXPECT_EQ(engine.grabs()[0].path, "/videos/clip.mp4");
        EXPECT_EQ(engine.grabs()[0].size, c.size);
        EXPECT_EQ(engine.grabs()[0].second, c.second);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), (platform::Size{20, 10}));
        // A single entry: the node reports its thumbnail once, on the main thread.
        EXPECT_EQ(onMainThread, std::vector<bool>{true});
    }
}

TEST(DNCaptureController, UnknownLengthTakesAnEarlySecondAndNoPictureTakesNone) {
    FakeEngine engine;
    DNCaptureController controller;
    controller.setFrameGrabber(engine.grabber());
    std::vector<std::shared_ptr<DNFileNode>> unknown;
    // A duration of 0 means an unknown length, for which no fixed second is expected, just one
    // from 0 to 9. Twelve jobs give a stray value more chances to show.
    for (int i = 0; i < 12; ++i) {
        unknown.push_back(videoNode("/videos/unknown.mp4", 320, 240, 0));
        controller.addJob(unknown.back());
    }
    controller.waitUntilAllJobsAreFinished();
    ASSERT_EQ(engine.grabs().size(), 12u);
    for (const Grab& grab : engine.grabs()) {
        EXPECT_GE(grab.second, 0);
        EXPECT_LE(grab.second, 9);
    }

    auto soundOnly = std::make_shared<DNFileNode>();
    soundOnly->setPath("/videos/sound.mp4");
    // A node without a video track gets the placeholder with no grab at all, so the count stays at
    // 12.
    controller.addJob(soundOnly);
    EXPECT_TRUE(isPlaceholder(thumbnailOf(soundOnly)));
    EXPECT_EQ(engine.grabs().size(), 12u);
}

TEST(DNCaptureController, NoFrameOrDataThatIsNoPictureGivesThePlaceholder) {
    // No frame, empty data and ten bytes of text are different failures, yet each has to end in
    // the placeholder, so that the node is not left without a thumbnail.
    for (std::optional<platform::Data> answer :
         {std::optional<platform::Data>(), std::optional<platform::Data>(platform::Data{}),
          std::optional<platform::Data>(platform::Data{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'})}) {
        FakeEngine engine;
        engine.answerWith(answer);
        DNCaptureController controller;
        controller.setFrameGrabber(engine.grabber());
        auto node = videoNode("/videos/clip.mp4", 320, 240, 30);
        controller.addJob(node);
        controller.waitUntilAllJobsAreFinished();
        EXPECT_TRUE(isPlaceholder(thumbnailOf(node)));
    }
}

TEST(DNCaptureController, FramesOfFixtureVideosThroughTheEngine) {
    // With the queue installed, the nodes below get their thumbnails without a call of addJob().
    DNCaptureController::installThumbnailQueue();
    // half-second.mp4 is shorter than a second: its frame still comes from inside it.
    for (const char* name : {"h264-aac.mp4", "two-audio.mkv", "mpeg4-mp3.avi", "mpegts.ts", "half-second.mp4"}) {
        SCOPED_TRACE(name);
        auto node = DNFileNode::fileNodeWithFile(photo_testing::media(name));
        ASSERT_TRUE(node);
        std::vector<bool> onMainThread;
        auto thumbnail = thumbnailOf(node, &onMainThread);
        ASSERT_TRUE(thumbnail);
        // The 160 x 120 picture fits the 342 x 222 box at 296 x 222.
        EXPECT_EQ(thumbnail->size(), (platform::Size{296, 222}));
        EXPECT_FALSE(isPlaceholder(thumbnail));
        int coloured = 0;
        // Five points across the middle row, 222 / 2 = 111; one that is not black is enough, as
        // parts of a picture may well be black.
        for (double x : {30.0, 90.0, 148.0, 200.0, 260.0}) {
            if (thumbnail->colorAtPoint({x, 111}) != platform::Color::black()) ++coloured;
        }
        EXPECT_GT(coloured, 0) << "a frame of the test picture is not black";
        EXPECT_EQ(onMainThread, std::vector<bool>{true});
    }
    // A wide picture keeps its proportions inside the box.
    auto wide = DNFileNode::fileNodeWithFile(photo_testing::media("wide.mp4"));
    ASSERT_TRUE(wide);
    auto wideThumbnail = thumbnailOf(wide);
    ASSERT_TRUE(wideThumbnail);
    EXPECT_EQ(wideThumbnail->size(), (platform::Size{342, 192}));
    EXPECT_FALSE(isPlaceholder(wideThumbnail));
    // The shared queue has to be idle before it is taken off the nodes and before the folder is
    // searched below; otherwise a running grab's temporary picture could still be there.
    DNCaptureController::shareCaptureQueue().waitUntilAllJobsAreFinished();
    DNFileNode::setThumbnailQueue(nullptr);

    // The frame grabs leave no temporary picture behind.
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::StandardFolders::userTemporaryFolder())) {
        // rfind() with position 0 matches at the start of the name and nowhere else, so this
        // checks that the name does not begin with koimg.
        EXPECT_NE(entry.path().filename().string().rfind("koimg", 0), 0u) << entry.path();
    }
}
