// The slideshow renderer given jobs that ask too much or point where it must not go: each is
// refused before anything is drawn, with a failed result, a reason on standard error, and nothing
// written beside the target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

using platform::Value;

namespace {

struct RendererRun {
    // Stays -1 when the renderer could not be launched, which keeps that apart from the exit
    // status 1 of a refused job.
    int status = -1;
    std::string output;
    std::string errors;
};

RendererRun runRenderer(const std::string& job) {
    platform::Task task;
    task.setLaunchPath(platform::Bundle::main().frameworksPath() + "/QuilloraAVEngine");
    task.setArguments({job});
    RendererRun run;
    std::mutex lock;
    task.setOutputLineHandler([&](const std::string& line, bool isError) {
        // Both streams end up in the same RendererRun, so the lock lets one line be added at a
        // time. Each line gets a newline back, which is why the expected output ends in one.
        std::lock_guard guard(lock);
        (isError ? run.errors : run.output) += line + "\n";
    });
    if (!task.launch()) return run;
    task.waitUntilExit();
    run.status = task.terminationStatus();
    return run;
}

struct HostileJob {
    const char* name;
    // The one job entry this case replaces or adds. The others keep their ordinary values, so the
    // refusal can be put down to this key.
    const char* key;
    // The value of the key; "@" stands for the test's folder.
    std::vector<std::string> values;
    // Only a part of the expected message, looked for anywhere in the error text.
    const char* reason;
};

std::string inFolder(const std::string& value, const std::string& folder) {
    // Looks at the first character only: "@/fifo" becomes the folder's path plus "/fifo", while
    // "concat:@/photo.jpg" is passed on as written.
    return value.rfind('@', 0) == 0 ? folder + value.substr(1) : value;
}

}  // namespace

TEST(SlideshowRendererJobs, HostileJobsAreRefusedWithAReason) {
    // The FIFO case lists an ordinary file first, so the check has to go past the first photo.
    const HostileJob jobs[] = {
        {"a frame of 16384 x 16384",
         "videoSize",
         {"{16384, 16384}"},
         "frame size \"{16384, 16384}\" is no size"},
        {"an endless display time", "showDuration", {"1e300"}, "longer than 24 hours"},
        {"a photo that is an endless device",
         "imageSquenes",
         {"/dev/zero"},
         "photo /dev/zero is no regular file"},
        {"a photo that is a FIFO", "imageSquenes", {"@/photo.jpg", "@/fifo"}, "fifo is no regular file"},
        {"a web address as music", "audioList", {"http://127.0.0.1:9/music.mp3"}, "is no local file"},
        {"a protocol as music", "audioList", {"concat:@/photo.jpg"}, "is no local file"},
        {"music linked to an endless device", "audioList", {"@/zero.mp3"}, "zero.mp3 is no regular file"},
        {"music that is missing", "audioList", {"@/gone.mp3"}, "gone.mp3 cannot be found"},
        {"a target that is a folder", "targetPath", {"@/movies/"}, "is no file path in a folder"},
        {"a target above its folder", "targetPath", {"@/movies/.."}, "is no file path in a folder"},
        {"a relative target", "targetPath", {"Show.mov"}, "is no file path in a folder"},
        {"a target in no folder", "targetPath", {"@/absent/Show.mov"}, "is no folder"},
    };
    for (const HostileJob& hostile : jobs) {
        SCOPED_TRACE(hostile.name);
        // Each job gets a new folder, so nothing left by an earlier one can affect the counts at
        // the end.
        const std::string folder = vantrel::testing::makeTempFolder("hostile");
        vantrel::testing::writeFile(folder + "/photo.jpg", "refused before it is read");
        // Opening a FIFO for reading normally blocks until someone writes to it, so a renderer
        // that tried to read this one would hang.
        ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
        ASSERT_EQ(::symlink("/dev/zero", (folder + "/zero.mp3").c_str()), 0);
        ASSERT_TRUE(platform::FileManager::createDirectory(folder + "/movies"));

        // The ordinary job: one photo, no music and a target in the empty movies folder.
        Value job(platform::Dictionary{{"imageSquenes", Value(platform::Array{Value(folder + "/photo.jpg")})},
                                       {"showDuration", Value(1.0)},
                                       {"videoFPS", Value(10.0)},
                                       {"videoSize", Value("{160, 120}")},
                                       {"targetPath", Value(folder + "/movies/Show.mov")}});
        Value list = Value::array();
        for (const std::string& value : hostile.values) list.append(Value(inFolder(value, folder)));
        // The value must have the type its key calls for: a number for the display time, a single
        // string for the size and the target, and a list for photos and music.
        if (std::string(hostile.key) == "showDuration")
            job.set(hostile.key, Value(std::stod(hostile.values.front())));
        else if (std::string(hostile.key) == "videoSize" || std::string(hostile.key) == "targetPath")
            job.set(hostile.key, list[std::size_t{0}]);
        else
            job.set(hostile.key, list);
        const std::string jobPath = folder + "/job.plist";
        ASSERT_TRUE(platform::PropertyList::writeFile(jobPath, job));

        const RendererRun run = runRenderer(jobPath);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "result:1:\n");
        EXPECT_NE(run.errors.find("The job is refused: "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(hostile.reason), std::string::npos) << run.errors;
        // Neither a finished movie nor a partial one may be left in the target's folder.
        EXPECT_TRUE(platform::FileManager::contentsOfDirectory(folder + "/movies")->empty());
        // The five are photo.jpg, fifo, zero.mp3, movies and job.plist, all made by the test
        // itself.
        EXPECT_EQ(platform::FileManager::contentsOfDirectory(folder)->size(), 5u)
            << "nothing beside the folder";
    }
}
