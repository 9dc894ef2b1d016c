/*
 * Reads video files or photo folders on a detached thread and hands the resulting nodes to the
 * main thread. Open panels and direct calls both lead to request, which starts the work, or queues
 * it while loading_ is set. A started request goes through the progress sheet to startThread and
 * its loading method, then back through endRequest to finishRequest, which lets the next one
 * begin. loading_ and waiting_ belong to the main thread and have no lock; isBreak_ is atomic
 * because both threads use it.
 */
#include "assistants/DNFileLoader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/MediaInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Queues the step on the main thread; the loading thread never waits for it, so a list that is
// busy bringing nodes in never holds up the reading. What the step throws is logged there.
void onMainThread(const char* what, std::function<void()> step) {
    // The label is kept as a bare pointer until the step runs, so it must be a string literal or
    // live as long.
    platform::RunLoop::main().perform([what, step = std::move(step)] {
        try {
            step();
        } catch (const std::exception& error) {
            DNLog("%s failed: %s", what, error.what());
        }
    });
}

// The system's message for an error number, starting in lower case to follow "cannot be read (".
std::string systemMessage(int error) {
    // EACCES, for one, gives "Permission denied", which becomes "permission denied" and reads as
    // "cannot be read (permission denied)".
    std::string message = std::error_code(error, std::generic_category()).message();
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// Why a file that gave no node was passed over, in words the user can act on. Only such files
// are read a second time, so the common path reads each file once.
DNSkippedFile reasonWithoutVideo(const std::string& path, const MediaInfoLibrary& library) {
    // The tests run from the broadest reason to the narrowest, and the first that fits is the one
    // the user sees.
    MediaInfo info(library);
    const bool opened = info.isValid() && info.open(path);
    // A file may open and still have no recognised container; an empty Format is treated like a
    // failed open.
    if (!opened || info.get(MediaInfoStreamKind::General, 0, "Format").empty())
        return {path, "is not a media file the program can read", ""};
    // Both counts are needed: a file with neither video nor sound falls through to the truncation
    // test below.
    if (info.count(MediaInfoStreamKind::Video) == 0 && info.count(MediaInfoStreamKind::Audio) > 0)
        return {path, "holds sound only, no video", ""};
    // A file cut off before its index names no streams at all.
    if (info.get(MediaInfoStreamKind::General, 0, "IsTruncated") == "Yes")
        return {path, "is cut off before its index, so its streams cannot be read", ""};
    return {path, "is not a video file the program can read", ""};
}

}  // namespace

DNFileLoader::DNFileLoader() = default;

DNFileLoader::~DNFileLoader() = default;

void DNFileLoader::showVideoLoaderWithOpenPanel_withLoadBlocker(
    const std::shared_ptr<platform::Window>& window, std::shared_ptr<NXAction> action) {
    showOpenPanel(DNFileLoaderSheets::OpenPanelKind::VideoFiles, window, std::move(action));
}

void DNFileLoader::showPhotoLoaderWithOpenPanel_withLoadBlocker(
    const std::shared_ptr<platform::Window>& window, std::shared_ptr<NXAction> action) {
    showOpenPanel(DNFileLoaderSheets::OpenPanelKind::PhotoFolders, window, std::move(action));
}

// Stores the action and window first, because the panel's answer comes back with paths alone and
// showLoadVideoProgress or showLoadPhotoPrgress picks the two up later. Without sheets they are
// stored and nothing else happens.
void DNFileLoader::showOpenPanel(DNFileLoaderSheets::OpenPanelKind kind,
                                 const std::shared_ptr<platform::Window>& window,
                                 std::shared_ptr<NXAction> action) {
    setHandlerLoader(std::move(action));
    attachWindow_ = window;
    if (!sheets_) return;
    sheets_->setAttachWindow(window);
    // The panel's callback holds the loader weakly, so an open panel does not keep it alive; an
    // answer that comes after the loader has gone is dropped.
    std::weak_ptr<DNFileLoader> weakSelf = weak_from_this();
    sheets_->showOpenPanel(kind, [weakSelf, kind](bool ok, std::vector<std::string> paths) {
        auto self = weakSelf.lock();
        if (!self) return;
        const int code = ok ? kOpenPanelOK : 0;
        if (kind == DNFileLoaderSheets::OpenPanelKind::VideoFiles)
            self->openVideoPanelDidEnd_returnCode(paths, code);
        else
            self->openPhotoPanelDidEnd_returnCode(paths, code);
    });
}

void DNFileLoader::showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
    const std::shared_ptr<platform::Window>& window, const std::vector<std::string>& files,
    std::shared_ptr<NXAction> action) {
    request(Kind::Videos, files, std::move(action), window);
}

void DNFileLoader::showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(
    const std::shared_ptr<platform::Window>& window, const std::vector<std::string>& folders,
    std::shared_ptr<NXAction> action) {
    request(Kind::Photos, folders, std::move(action), window);
}

void DNFileLoader::showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
    const std::vector<std::string>& files, std::shared_ptr<NXAction> action) {
    showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(nullptr, files, std::move(action));
}

void DNFileLoader::showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(
    const std::vector<std::string>& folders, std::shared_ptr<NXAction> action) {
    showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(nullptr, folders, std::move(action));
}

std::shared_ptr<NXAction> DNFileLoader::handlerLoader() const {
    return handlerLoader_;
}

void DNFileLoader::setHandlerLoader(std::shared_ptr<NXAction> action) {
    handlerLoader_ = std::move(action);
}

// The panel answers once it has gone; the load still waits for the next pass of the main loop,
// so that whatever the panel's end does on this pass comes first.
void DNFileLoader::openVideoPanelDidEnd_returnCode(const std::vector<std::string>& files, int returnCode) {
    if (returnCode != kOpenPanelOK) return;
    // The files are copied and the loader is held strongly, so both still exist when the main loop
    // gets to this step.
    platform::RunLoop::main().perform(
        [self = shared_from_this(), files] { self->showLoadVideoProgress(files); });
}

void DNFileLoader::openPhotoPanelDidEnd_returnCode(const std::vector<std::string>& folders, int returnCode) {
    if (returnCode != kOpenPanelOK) return;
    platform::RunLoop::main().perform(
        [self = shared_from_this(), folders] { self->showLoadPhotoPrgress(folders); });
}

void DNFileLoader::showLoadVideoProgress(const std::vector<std::string>& files) {
    request(Kind::Videos, files, handlerLoader_, attachWindow_);
}

void DNFileLoader::showLoadPhotoPrgress(const std::vector<std::string>& folders) {
    request(Kind::Photos, folders, handlerLoader_, attachWindow_);
}

// Main thread only. The paths, action and window travel inside the Request, so one that waits in
// the queue keeps its own whatever is stored in the members meanwhile.
void DNFileLoader::request(Kind kind, const std::vector<std::string>& paths, std::shared_ptr<NXAction> action,
                           std::weak_ptr<platform::Window> window) {
    Request next{kind, paths, std::move(action), std::move(window)};
    if (loading_) {
        waiting_.push_back(std::move(next));
        return;
    }
    start(std::move(next));
}

// Begins a request that is at the head of the line. loading_ stays set from here until
// startNextRequest finds the queue empty, closing alert included.
void DNFileLoader::start(Request request) {
    loading_ = true;
    handlerLoader_ = request.action;
    attachWindow_ = request.window;
    // Cancel applies to the running request alone, so the flag is cleared for each new one. The
    // previous request's node steps were queued ahead of its end and have already seen the flag by
    // now.
    isBreak_ = false;
    try {
        if (!sheets_) {
            startThread(std::move(request));
            return;
        }
        // The window is held weakly; if it has closed, the sheets get a null window.
        sheets_->setAttachWindow(request.window.lock());
        // The nodes must not stream into the list behind another sheet (the profile chooser, say):
        // the thread starts once this request's sheet is up.
        std::weak_ptr<DNFileLoader> weakSelf = weak_from_this();
        // The lambda is mutable so that its own copy of the request can be moved on into the
        // thread.
        sheets_->showProgressSheetThen([weakSelf, request]() mutable {
            if (auto self = weakSelf.lock()) self->startThread(std::move(request));
        });
    } catch (const std::exception& error) {
        // An exception caught here ends the request with an empty outcome. Without that loading_
        // would stay set and later requests would wait in the queue for ever.
        DNLog("the loading cannot start: %s", error.what());
        finishRequest({});
    }
}

// Needs a loader owned by a shared_ptr, as shared_from_this does. The thread is detached because
// no one joins it, and destroying a joinable std::thread would end the program.
void DNFileLoader::startThread(Request request) {
    std::thread([self = shared_from_this(), request = std::move(request)] {
        if (request.kind == Kind::Videos) {
            self->doLoadVideo(request.paths, request.action);
        } else {
            self->doLoadPhotos(request.paths, request.action);
        }
    }).detach();
}

// Works from the file system alone, without the media library. The order of the tests counts, as
// each relies on the ones before it.
DNSkippedFile DNFileLoader::reasonToPassOver(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing path may set the error code as well, so it is tested first to get its plainer
    // reason.
    if (status.type() == fs::file_type::not_found) return {path, "does not exist", ""};
    if (error) return {path, "cannot be read (%@)", systemMessage(error.value())};
    if (status.type() == fs::file_type::directory) return {path, "is a folder", ""};
    // This comes before the open below, since opening something like a named pipe for reading can
    // block until a writer appears.
    if (status.type() != fs::file_type::regular) return {path, "is not a regular file", ""};
    // Opening the file shows whether this process may read it, which the file type does not tell.
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
    } else {
        return {path, "cannot be read (%@)", systemMessage(errno)};
    }
    // When the size cannot be read, file_size returns the largest value rather than 0, so the file
    // is not called empty and goes on to be read.
    if (fs::file_size(path, error) == 0 && !error) return {path, "is empty", ""};
    return {path, "", ""};
}

// A path "/Movies/a.mov" with the reason "is empty" gives the line "a.mov — is empty". With 23
// skipped files the text has 20 such lines and then "and 3 more".
std::string DNFileLoader::skippedFilesText(const std::vector<DNSkippedFile>& skipped,
                                           const std::function<std::string(const std::string&)>& translate) {
    std::vector<std::string> lines;
    for (const DNSkippedFile& file : skipped) {
        lines.push_back(platform::FileManager::lastPathComponent(file.path) + " \u2014 " +
                        DNFilledFormat(translate(file.reason), {file.detail}));
    }
    return DNListedLines(lines, kSkippedFilesShown, translate("and %@ more"));
}

// Takes each file through a cheap check, then the making of its node, then, if that gave none, a
// search for the reason. An empty skip.reason means that nothing has ruled the file out so far.
void DNFileLoader::doLoadVideo(const std::vector<std::string>& files,
                               const std::shared_ptr<NXAction>& action) {
    auto self = shared_from_this();
    const MediaInfoLibrary& library = mediaInfoLibrary_ ? *mediaInfoLibrary_ : MediaInfoLibrary::shared();
    // Without the library no file could be read, so one failure alert stands in for a reason per
    // file.
    if (!library.isLoaded()) {
        DNLog("Load videos failed: %s", library.loadError().c_str());
        endRequest({"Load Video Failed!",
                    "The media information library cannot be loaded: " + library.loadError(),
                    {}});
        return;
    }
    Outcome outcome;
    for (const std::string& path : files) {
        // Leaving the loop keeps what is in outcome.skipped, so files passed over before a Cancel
        // are still named at the end.
        if (isBreak_) break;
        DNLog("start video load file %s", path.c_str());
        const std::string name = platform::FileManager::lastPathComponent(path);
        onMainThread("the progress message", [self, name] {
            if (self->sheets_) self->sheets_->setProgressMessage("Loading %@", name);
        });

        DNSkippedFile skip = reasonToPassOver(path);
        std::shared_ptr<DNFileNode> node;
        if (skip.reason.empty()) {
            try {
                node = DNFileNode::fileNodeWithFile(path, true, library);
                if (node) DNLog("create video node ok %s", path.c_str());
            } catch (const std::exception& error) {
                DNLog("Create video node failed %s", path.c_str());
                // The exception's text becomes the detail. The reason is now set, which keeps the
                // second reading below from replacing it.
                skip = {path, "cannot be read as a video (%@)", error.what()};
            }
            if (!node && skip.reason.empty()) skip = reasonWithoutVideo(path, library);
        }
        // Cancelled while it was read: the user no longer wants it.
        if (isBreak_) break;
        if (!node) {
            // Logged before the next line moves the entry's strings away.
            DNLog("passed over %s: %s", path.c_str(), DNFilledFormat(skip.reason, {skip.detail}).c_str());
            outcome.skipped.push_back(std::move(skip));
            continue;
        }
        DNLog("add node to user interface...");
        // Nor one read before a Cancel that came while it waited for the main thread.
        onMainThread("adding the node", [self, action, node] {
            if (action && !self->isBreak_) action->exeWithObject(node);
        });
    }
    endRequest(std::move(outcome));
}

// Unlike the videos, all the folders together give one node, so there is a single hand-over and no
// list of skipped paths.
void DNFileLoader::doLoadPhotos(const std::vector<std::string>& folders,
                                const std::shared_ptr<NXAction>& action) {
    auto self = shared_from_this();
    onMainThread("the progress message", [self] {
        if (self->sheets_) self->sheets_->setProgressMessage("Loading Photos", "");
    });
    try {
        // The walk gets the address of the cancel flag, so it can stop early while this thread is
        // inside the call.
        auto node = DNGraphicsNode::graphicsNodeWithDirs_stop(folders, &isBreak_);
        // A walk cut short by Cancel gives no slideshow of the photos it had found.
        onMainThread("adding the node", [self, action, node] {
            if (action && !self->isBreak_) action->exeWithObject(node);
        });
        endRequest({});
    } catch (const std::exception& error) {
        // After a Cancel an exception ends the request quietly, with no alert about a load the
        // user has given up.
        if (isBreak_) {
            endRequest({});
            return;
        }
        const std::string description = error.what();
        DNLog("Load photos failed: %s", description.c_str());
        endRequest({"Load Photo Failed!", description, {}});
    }
}

void DNFileLoader::endRequest(Outcome outcome) {
    // Queued behind every node this request handed over, so the list has them all by then.
    onMainThread("ending the request",
                 [self = shared_from_this(), outcome = std::move(outcome)] { self->finishRequest(outcome); });
}

// The sheet closes and the notification goes out before any alert shows. A failure message takes
// precedence over skipped files, so a request shows at most one alert, and the next request waits
// until it is dismissed.
void DNFileLoader::finishRequest(const Outcome& outcome) {
    sheetDidEnd();
    std::weak_ptr<DNFileLoader> weakSelf = weak_from_this();
    auto next = [weakSelf] {
        if (auto self = weakSelf.lock()) self->startNextRequest();
    };
    if (!sheets_) {
        next();
    } else if (!outcome.failureMessage.empty()) {
        sheets_->setAttachWindow(attachWindow_.lock());
        sheets_->showFailureAlertThen(outcome.failureMessage, outcome.failureDescription, "OK", next);
    } else if (!outcome.skipped.empty()) {
        sheets_->setAttachWindow(attachWindow_.lock());
        sheets_->showSkippedFilesAlert(outcome.skipped, next);
    } else {
        next();
    }
}

// Takes waiting requests in the order they came. loading_ is not cleared between two of them, so a
// request made meanwhile joins the end of the queue.
void DNFileLoader::startNextRequest() {
    if (waiting_.empty()) {
        loading_ = false;
        return;
    }
    // The request leaves the queue before it starts, because start can fail and come back here
    // through finishRequest; left in place, it would be taken a second time.
    Request next = std::move(waiting_.front());
    waiting_.pop_front();
    start(std::move(next));
}

void DNFileLoader::displayLoadPhotoFailedWarnning(const std::string& description) {
    displayLoadFailedWarnning("Load Photo Failed!", description);
}

// This alert has no follow-up, so closing it does not move the queue on; finishRequest uses the
// variant that does.
void DNFileLoader::displayLoadFailedWarnning(const std::string& message, const std::string& description) {
    if (sheets_) sheets_->showFailureAlert(message, description, "OK");
}

// The notification is posted even without sheets, and also after a failed or cancelled request, so
// it tells that loading ended and not that a node was added.
void DNFileLoader::sheetDidEnd() {
    if (sheets_) sheets_->endProgressSheet();
    platform::NotificationCenter::defaultCenter().post(NXMediaFileLoadFinished, nullptr, {},
                                                       {{kMediaLoadTypeKey, kMediaLoadTypeFile}});
}

// Only raises the flag and returns at once. The loading thread notices it at its next check and
// still ends through endRequest, which closes the sheet.
void DNFileLoader::onCancel() {
    isBreak_ = true;
}
