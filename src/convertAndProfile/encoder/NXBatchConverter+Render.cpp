// The batch's slideshow step: a slideshow is rendered into a movie by the slideshow renderer, and
// the movie is what the batch converts.
#include <chrono>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "imageToVideo/NXImageEngine.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

using platform::FileManager;

namespace {

// Lets the finished movie settle before it is read.
constexpr auto kPauseAfterRendering = std::chrono::milliseconds(600);
// What a profile without a frame rate renders at.
constexpr float kFallbackFrameRate = 24;

// Photo paths in slideshow order: the photos of each folder entry in turn.
std::vector<std::string> photoPathsOf(const DNGraphicsNode& show) {
    std::vector<std::string> paths;
    for (const auto& entry : show.imageNodes()) {
        if (!entry) continue;
        if (entry->type() == DNImageNodeTypePhoto && entry->imageNodes().empty()) {
            paths.push_back(entry->path());
            continue;
        }
        for (const auto& photo : entry->imageNodes())
            if (photo) paths.push_back(photo->path());
    }
    return paths;
}

// A slideshow needs rendering unless its movie is there already.
bool needsRendering(const DNGraphicsNode& show) {
    return !show.fileNode() || !FileManager::fileExists(show.fileNode()->path());
}

void removeMovie(const std::string& movie) {
    if (FileManager::fileExists(movie) && !FileManager::removeItem(movie))
        DNLog("The rendered slideshow movie %s cannot be removed.", movie.c_str());
}

}  // namespace

void NXBatchConverter::convertItem(const NodePtr& node) {
    // Before the conversion: a group takes on its members' paths while they convert.
    const std::string name = NXDisplayNameOf(node);
    std::vector<std::string> rendered;
    bool ready = true;
    auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node);
    if (show) {
        if (needsRendering(*show)) {
            std::optional<std::string> movie = encodeGraphics2QuickTimeMovie(show);
            if (movie)
                rendered.push_back(*movie);
            else
                ready = false;
        }
    } else if (auto group = std::dynamic_pointer_cast<DNFileGroupNode>(node)) {
        ready = convertGrahphicNodeInGroupNode(group, rendered);
    }

    if (ready && !interrupted_) {
        category_ = DNConvertCategoryFile;
        showConvertView();
        DNConvertFailure failure = convertNode(node, 0);
        if (!failure.empty()) noteFailedItem(name, std::move(failure));
    } else if (!ready && !interrupted_) {
        const char* reason = show && !show->profile() ? DNFailureNoProfile : DNFailureSlideshowNotRendered;
        reportFailedItem(node, name, DNConvertFailure{reason, {}});
    }
    // The movies are only a step on the way to the output.
    for (const std::string& movie : rendered) removeMovie(movie);
}

bool NXBatchConverter::convertGrahphicNodeInGroupNode(const std::shared_ptr<DNFileGroupNode>& group,
                                                      std::vector<std::string>& rendered) {
    for (const NodePtr& child : group->children()) {
        auto show = std::dynamic_pointer_cast<DNGraphicsNode>(child);
        if (!show || !needsRendering(*show)) continue;
        std::optional<std::string> movie = encodeGraphics2QuickTimeMovie(show);
        if (!movie) return false;
        rendered.push_back(*movie);
    }
    return true;
}

std::optional<std::string> NXBatchConverter::encodeGraphics2QuickTimeMovie(
    const std::shared_ptr<DNGraphicsNode>& show) {
    category_ = DNConvertCategoryRender;
    if (interrupted_) return std::nullopt;
    if (auto sheet = progressController()) {
        platform::RunLoop::main().perform([sheet] {
            sheet->slideshowRenderingBegins();
            if (sheet->isShowConvertView()) sheet->showPhotos2VideoView();
        });
    }
    const std::shared_ptr<DNProfile>& profile = show->profile();
    if (!profile) {
        DNLog("The slideshow %s has no output profile, so it is not rendered.", show->path().c_str());
        return std::nullopt;
    }

    auto renderer = std::make_shared<NXImageEngine>();
    if (const auto& setting = show->setting()) {
        renderer->setShowDuration(setting->interval());
        renderer->setEffectList(setting->transitions() ? *setting->transitions()
                                                       : std::vector<std::int32_t>{});
    }
    renderer->setDataSource(photoPathsOf(*show));
    renderer->setAudioList(show->audioTracksPath());
    renderer->setVideoFrameResolution(profile->videoResultion());
    const std::int32_t rate = profile->videoFrameRateIntegerValue();
    renderer->setFrameRate(rate > 0 ? static_cast<float>(rate) : kFallbackFrameRate);
    {
        std::lock_guard lock(lock_);
        runningRenderer_ = renderer;
    }
    // A stop that came before the renderer was held did not reach it.
    if (interrupted_) renderer->stopEncoding();
    // The sheet offers Stop once a run has begun; from here on a stop reaches the renderer.
    tellSheet([](NXConvertProgressSheet& sheet) { sheet.zadodededStateDidChanged(DNConvertEventStarted); });
    renderer->beginEncoding();
    const std::optional<std::string> movie = renderer->finiallyVideoPath();
    {
        std::lock_guard lock(lock_);
        if (runningRenderer_ == renderer) runningRenderer_.reset();
    }
    if (!movie) {
        if (interrupted_)
            DNLog("The rendering of the slideshow %s was stopped.", show->path().c_str());
        else
            DNLog("The slideshow %s could not be rendered; the batch goes on.", show->path().c_str());
        return std::nullopt;
    }

    pause(kPauseAfterRendering);
    if (interrupted_) {
        removeMovie(*movie);
        return std::nullopt;
    }
    show->convertGraphicsNodeToFileNode(*movie);
    if (!show->fileNode()) {
        removeMovie(*movie);
        return std::nullopt;
    }
    return movie;
}

platform::Value NXBatchConverter::renderProgress() const {
    std::shared_ptr<NXImageEngine> renderer;
    {
        std::lock_guard lock(lock_);
        renderer = runningRenderer_;
    }
    if (!renderer) return {};
    platform::Value info = platform::Value::dictionary();
    info.set("EncodeCategory", 0);
    info.set("totalFrames", static_cast<double>(renderer->totalFrames()));
    info.set("currentFrame", static_cast<double>(renderer->currentFrame()));
    info.set("currentImage", renderer->currentImagePath());
    return info;
}
