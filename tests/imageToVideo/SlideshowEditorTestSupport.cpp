/*
 * Makes the inputs the slideshow editor tests share and runs the work they wait for. Photos and
 * tones are written to temporary folders, the photo folders become a slideshow node, and that node
 * goes to a loaded editor or to a batch conversion. Thumbnails and the batch need the main run
 * loop, so slideshowOf and convertInBatch run that loop while they wait and are meant for the main
 * thread.
 */
#include "SlideshowEditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include "PhotoTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

namespace slideshoweditortest {

namespace {

// Receives the editor while the interface file loads. It lives only as long as loadEditor, whose
// returned pointer then keeps the editor alive. If loading fails, that pointer is null.
struct Owner : DNImageEditorOwner {
    std::shared_ptr<DNImageEditor> editor;
    void setImageEditor(std::shared_ptr<DNImageEditor> made) override { editor = std::move(made); }
};

}  // namespace

std::string photoFolder(const std::string& prefix, const std::vector<platform::Color>& colours, int width,
                        int height) {
    const std::string folder = vantrel::testing::makeTempFolder(prefix);
    for (std::size_t i = 0; i < colours.size(); ++i)
        photo_testing::writeJpeg(folder + "/p" + std::to_string(i) + ".jpg", width, height, colours[i]);
    return folder;
}

std::string tone(const std::string& path, double seconds, int frequency) {
    const int status =
        platform::Task::run("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                "sine=frequency=" + std::to_string(frequency) +
                                                    ":sample_rate=8000:duration=" + std::to_string(seconds),
                                                "-ac", "1", "-b:a", "24k", path});
    if (status != 0) throw std::runtime_error("ffmpeg could not make the tone " + path);
    return path;
}

const std::string& music(double seconds) {
    static std::map<double, std::string> made;
    // A new length gets an empty string, which marks a tone not made yet. If ffmpeg fails, the
    // exception leaves it empty and the next call tries again. Map entries stay in place, so
    // returned references remain valid.
    std::string& path = made[seconds];
    if (path.empty())
        path = tone(vantrel::testing::makeTempFolder("music") + "/tone" + std::to_string(int(seconds)) + ".m4a",
                    seconds);
    return path;
}

std::shared_ptr<DNGraphicsNode> slideshowOf(const std::vector<std::string>& folders) {
    auto show = DNGraphicsNode::graphicsNodeWithDirs_stop(folders, nullptr);
    // Its thumbnail comes through the main loop; nothing must stay queued.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return show->thumbnail() != nullptr; }, 30));
    return show;
}

std::shared_ptr<DNImageEditor> loadEditor() {
    DNRegisterImageEditorNib();
    Owner owner;
    EXPECT_TRUE(platform::Nib::loadNibNamed("DNImageEditor", owner));
    return owner.editor;
}

std::vector<std::string> photoPaths(const DNImageEditor& editor) {
    std::vector<std::string> paths;
    for (const auto& photo : editor.flatPhotoList()) paths.push_back(photo->path());
    return paths;
}

std::shared_ptr<NXBatchConverter> convertInBatch(const std::shared_ptr<DNGraphicsNode>& show,
                                                 std::shared_ptr<NXConvertProgressSheet> sheet) {
    auto batch = std::make_shared<NXBatchConverter>();
    batch->setMediaFiles({show});
    batch->setProgressController(std::move(sheet));
    // Written by the worker and read by the main thread, hence atomic. It is set only after
    // convertVideos has returned.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        batch->convertVideos();
        done = true;
    });
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, 120));
    // The worker uses locals of this function by reference, so it must end before they go.
    worker.join();
    platform::RunLoop::main().runFor(0.05);  // what the batch queued for the main thread last
    return batch;
}

}  // namespace slideshoweditortest
