#include "assistants/DNFileLoader.h"

#include <chrono>
#include <exception>
#include <thread>

#include "Utilities/DNLogger.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/MediaInfo.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Runs the step on the main thread and waits for it. What the step throws is logged here, so that
// a failing receiver never ends the loading thread.
void onMainThreadAndWait(const char* what, std::function<void()> step) {
    try {
        platform::RunLoop::main().performAndWait(std::move(step));
    } catch (const std::exception& error) {
        DNLog("%s failed: %s", what, error.what());
    }
}

}  // namespace

DNFileLoader::DNFileLoader() = default;

DNFileLoader::~DNFileLoader() = default;

void DNFileLoader::setPacing(double afterFile, double beforeSlideshow, double beforeAlert,
                             double afterPanel) {
    std::lock_guard guard(lock_);
    afterFile_ = afterFile;
    beforeSlideshow_ = beforeSlideshow;
    beforeAlert_ = beforeAlert;
    afterPanel_ = afterPanel;
}

double DNFileLoader::pacing(double DNFileLoader::*value) const {
    std::lock_guard guard(lock_);
    return this->*value;
}

void DNFileLoader::showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
    const std::vector<std::string>& files, std::shared_ptr<NXAction> action) {
    request(Kind::Videos, files, std::move(action));
}

void DNFileLoader::showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(
    const std::vector<std::string>& folders, std::shared_ptr<NXAction> action) {
    request(Kind::Photos, folders, std::move(action));
}

std::shared_ptr<NXAction> DNFileLoader::handlerLoader() const {
    return handlerLoader_;
}

void DNFileLoader::setHandlerLoader(std::shared_ptr<NXAction> action) {
    handlerLoader_ = std::move(action);
}

void DNFileLoader::openVideoPanelDidEnd_returnCode(const std::vector<std::string>& files, int returnCode) {
    if (returnCode != kOpenPanelOK) return;
    platform::RunLoop::main().performAfterDelay(
        pacing(&DNFileLoader::afterPanel_),
        [self = shared_from_this(), files] { self->showLoadVideoProgress(files); });
}

void DNFileLoader::openPhotoPanelDidEnd_returnCode(const std::vector<std::string>& folders, int returnCode) {
    if (returnCode != kOpenPanelOK) return;
    platform::RunLoop::main().performAfterDelay(
        pacing(&DNFileLoader::afterPanel_),
        [self = shared_from_this(), folders] { self->showLoadPhotoPrgress(folders); });
}

void DNFileLoader::showLoadVideoProgress(const std::vector<std::string>& files) {
    request(Kind::Videos, files, handlerLoader_);
}

void DNFileLoader::showLoadPhotoPrgress(const std::vector<std::string>& folders) {
    request(Kind::Photos, folders, handlerLoader_);
}

void DNFileLoader::request(Kind kind, const std::vector<std::string>& paths,
                           std::shared_ptr<NXAction> action) {
    Request next{kind, paths, std::move(action)};
    if (loading_) {
        waiting_.push_back(std::move(next));
        return;
    }
    start(std::move(next));
}

void DNFileLoader::start(Request request) {
    loading_ = true;
    handlerLoader_ = request.action;
    isBreak_ = false;
    try {
        if (sheets_) sheets_->showProgressSheet();
        std::thread([self = shared_from_this(), request = std::move(request)] {
            if (request.kind == Kind::Videos) {
                self->doLoadVideo(request.paths, request.action);
            } else {
                self->doLoadPhotos(request.paths, request.action);
            }
        }).detach();
    } catch (const std::exception& error) {
        DNLog("the loading cannot start: %s", error.what());
        sheetDidEnd();
    }
}

void DNFileLoader::doLoadVideo(const std::vector<std::string>& files,
                               const std::shared_ptr<NXAction>& action) {
    auto self = shared_from_this();
    const MediaInfoLibrary& library = mediaInfoLibrary_ ? *mediaInfoLibrary_ : MediaInfoLibrary::shared();
    if (!library.isLoaded()) {
        DNLog("Load videos failed: %s", library.loadError().c_str());
        endWithFailureAlert("Load Video Failed!",
                            "The media information library cannot be loaded: " + library.loadError());
        return;
    }
    for (const std::string& path : files) {
        if (isBreak_) break;
        DNLog("start video load file %s", path.c_str());
        const std::string name = platform::FileManager::lastPathComponent(path);
        onMainThreadAndWait("the progress message", [self, name] {
            if (self->sheets_) self->sheets_->setProgressMessage("Loading %@", name);
        });

        std::shared_ptr<DNFileNode> node;
        try {
            if (platform::FileManager::fileExists(path) && !platform::FileManager::isDirectory(path)) {
                node = DNFileNode::fileNodeWithFile(path, true, library);
                if (node) DNLog("create video node ok %s", path.c_str());
            }
        } catch (const std::exception&) {
            DNLog("Create video node failed %s", path.c_str());
            node.reset();
        }
        if (node) {
            DNLog("add node to user interface...");
            onMainThreadAndWait("adding the node", [action, node] {
                if (action) action->exeWithObject(node);
            });
        }
        if (isBreak_) break;
        pause(pacing(&DNFileLoader::afterFile_));
    }
    onMainThreadAndWait("closing the progress sheet", [self] { self->sheetDidEnd(); });
}

void DNFileLoader::doLoadPhotos(const std::vector<std::string>& folders,
                                const std::shared_ptr<NXAction>& action) {
    auto self = shared_from_this();
    onMainThreadAndWait("the progress message", [self] {
        if (self->sheets_) self->sheets_->setProgressMessage("Loading Photos", "");
    });
    try {
        auto node = DNGraphicsNode::graphicsNodeWithDirs_stop(folders, &isBreak_);
        pause(pacing(&DNFileLoader::beforeSlideshow_));
        onMainThreadAndWait("adding the node", [action, node] {
            if (action) action->exeWithObject(node);
        });
        onMainThreadAndWait("closing the progress sheet", [self] { self->sheetDidEnd(); });
    } catch (const std::exception& error) {
        const std::string description = error.what();
        DNLog("Load photos failed: %s", description.c_str());
        endWithFailureAlert("Load Photo Failed!", description);
    }
}

void DNFileLoader::endWithFailureAlert(const std::string& message, const std::string& description) {
    auto self = shared_from_this();
    onMainThreadAndWait("closing the progress sheet", [self] { self->sheetDidEnd(); });
    pause(pacing(&DNFileLoader::beforeAlert_));
    onMainThreadAndWait("the failure alert", [self, message, description] {
        self->displayLoadFailedWarnning(message, description);
    });
}

void DNFileLoader::displayLoadPhotoFailedWarnning(const std::string& description) {
    displayLoadFailedWarnning("Load Photo Failed!", description);
}

void DNFileLoader::displayLoadFailedWarnning(const std::string& message, const std::string& description) {
    if (sheets_) sheets_->showFailureAlert(message, description, "OK");
}

void DNFileLoader::sheetDidEnd() {
    if (sheets_) sheets_->endProgressSheet();
    platform::NotificationCenter::defaultCenter().post("NXMediaFileLoadFinished o.o", nullptr, {},
                                                       {{kMediaLoadTypeKey, kMediaLoadTypeFile}});
    if (waiting_.empty()) {
        loading_ = false;
        return;
    }
    // The next request starts once the thread that ended this one has been let go; until then
    // further requests keep queuing behind it.
    platform::RunLoop::main().perform([self = shared_from_this()] {
        if (self->waiting_.empty()) return;
        Request next = std::move(self->waiting_.front());
        self->waiting_.pop_front();
        self->start(std::move(next));
    });
}

void DNFileLoader::onCancel() {
    {
        std::lock_guard guard(lock_);
        isBreak_ = true;
    }
    cancelled_.notify_all();
}

void DNFileLoader::pause(double seconds) {
    if (!(seconds > 0)) return;
    std::unique_lock guard(lock_);
    cancelled_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return isBreak_.load(); });
}
