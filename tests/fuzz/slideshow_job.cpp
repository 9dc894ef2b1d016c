// The slideshow renderer's job file: any file must give a job within sane bounds or a reason.
#include <cstdint>

#include "FuzzSupport.h"
#include "SlideshowJob.h"
#include "platform/foundation/PropertyList.h"

namespace vantrel::fuzz {

// The seed mixes strings, arrays, an integer and reals, so mutation starts from a job that already
// holds several kinds of value.
void writeSeeds(const std::string& folder) {
    platform::Value job;
    platform::Value photos;
    photos.append(platform::Value("/tmp/one.jpg"));
    photos.append(platform::Value("/tmp/two.png"));
    job.set("imageSquenes", photos);
    platform::Value audio;
    audio.append(platform::Value("/tmp/music.mp3"));
    job.set("audioList", audio);
    platform::Value effects;
    effects.append(platform::Value(std::int64_t{3}));
    job.set("effectList", effects);
    job.set("showDuration", platform::Value(2.5));
    job.set("videoFPS", platform::Value(25.0));
    job.set("videoSize", platform::Value("{720, 480}"));
    job.set("targetPath", platform::Value("/tmp/out/movie.mp4"));
    auto xml = platform::PropertyList::serialize(job);
    if (!xml) fail("cannot write the seed job");
    addSeed(folder, "job.plist", bytesOf(xml->data(), xml->size()));
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    const std::string path = scratchFolder() + "/fuzz-job.plist";
    // The reader takes a path, not a buffer, so each input passes through the same scratch file.
    writeBytes(path, bytesOf(data, size));
    std::string error;
    std::optional<slideshow_renderer::SlideshowJob> job = slideshow_renderer::readSlideshowJob(path, error);
    if (!job) {
        // A refusal is a good outcome only when it carries a reason. The return also keeps the
        // checks below from dereferencing an empty optional.
        if (error.empty()) fail("a job was refused without a reason");
        return 0;
    }
    if (job->photos.empty() || job->targetPath.empty()) fail("a job without photos or a target was taken");
    // Both sides must lie in 1 to 16384: 720 by 480 passes, while 0 by 480 or 16385 by 480 reaches
    // fail().
    if (job->width < 1 || job->height < 1 || job->width > 16384 || job->height > 16384)
        fail("a frame size out of bounds was taken");
    return 0;
}
