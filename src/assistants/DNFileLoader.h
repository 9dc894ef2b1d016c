// DNFileLoader: turns the files or photo folders a user adds into media nodes without blocking
// the interface: a file node for every video file, or one slideshow node for a set of photo
// folders. The nodes are made one after another on a thread of the request's own and each is
// handed to the main thread through the request's action, which puts it in the media list; the
// loader waits for each hand-over before it goes on. When a request ends the loader closes its
// progress sheet and posts "NXMediaFileLoadFinished o.o" with {"keyMediaLoadType_": 1}.
//
// This is the loader without its sheets: the progress sheet, the open panels and the alert come
// with the interface (DNFileLoaderSheets). Requests and everything the user sees run on the main
// thread; a request that arrives while another runs waits for it. The loading thread holds the
// loader until it ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Utilities/NXAction.h"
#include "assistants/DNLoadingSheets.h"
#include "platform/foundation/Object.h"

class MediaInfoLibrary;

// The loader's sheets are the loaders' shared ones.
using DNFileLoaderSheets = DNLoadingSheets;

class DNFileLoader : public platform::Object, public std::enable_shared_from_this<DNFileLoader> {
public:
    // The user information key of the load-finished notification and its value for this loader.
    static constexpr const char* kMediaLoadTypeKey = "keyMediaLoadType_";
    static constexpr std::int32_t kMediaLoadTypeFile = 1;
    static constexpr int kOpenPanelOK = 1;

    DNFileLoader();
    ~DNFileLoader() override;

    void setSheets(std::shared_ptr<DNFileLoaderSheets> sheets) { sheets_ = std::move(sheets); }
    // The pause after each file, before a slideshow is handed over and before the photo alert
    // (0.5, 0.5 and 0.25 s by default), and the delay between an open panel's OK and the sheet
    // (0.3 s).
    void setPacing(double afterFile, double beforeSlideshow, double beforeAlert, double afterPanel);
    // The media-information library video files are read with; the shared one when null. It must
    // outlive the requests that use it.
    void setMediaInfoLibrary(const MediaInfoLibrary* library) { mediaInfoLibrary_ = library; }

    // Requests. Each node goes to the action, with the node as its object, on the main thread.
    // Video files: each existing file that is media with a video stream gives a node; anything
    // else is passed over. When the media-information library cannot be loaded no file is read
    // and the request ends with the alert "Load Video Failed!" giving the reason.
    void showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(const std::vector<std::string>& files,
                                                                   std::shared_ptr<NXAction> action);
    // Photo folders: one slideshow of the photos in and below them; the alert "Load Photo Failed!"
    // when none holds a photo.
    void showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(const std::vector<std::string>& folders,
                                                                     std::shared_ptr<NXAction> action);

    // Open panels: the interface stores the action, shows its panel and reports how it ended.
    // OK loads the chosen paths a moment later, once the panel has gone; Cancel does nothing.
    std::shared_ptr<NXAction> handlerLoader() const;
    void setHandlerLoader(std::shared_ptr<NXAction> action);
    void openVideoPanelDidEnd_returnCode(const std::vector<std::string>& files, int returnCode);
    void openPhotoPanelDidEnd_returnCode(const std::vector<std::string>& folders, int returnCode);

    // Opens the sheet and starts the loading thread (or queues the request behind a running one).
    void showLoadVideoProgress(const std::vector<std::string>& files);
    void showLoadPhotoPrgress(const std::vector<std::string>& folders);

    // The loading thread's work, run on the calling thread.
    void doLoadVideo(const std::vector<std::string>& files, const std::shared_ptr<NXAction>& action);
    void doLoadPhotos(const std::vector<std::string>& folders, const std::shared_ptr<NXAction>& action);

    // Main-thread steps.
    void displayLoadPhotoFailedWarnning(const std::string& description);
    void displayLoadFailedWarnning(const std::string& message, const std::string& description);
    // Closes the sheet and posts the load-finished notification; then the next waiting request
    // starts.
    void sheetDidEnd();
    // Stops the request after the file being loaded (a folder walk stops between two entries).
    void onCancel();

    bool isBreak() const { return isBreak_.load(); }
    // Whether a request is running (main thread).
    bool isLoading() const { return loading_; }

private:
    enum class Kind { Videos, Photos };
    struct Request {
        Kind kind;
        std::vector<std::string> paths;
        std::shared_ptr<NXAction> action;
    };

    void request(Kind kind, const std::vector<std::string>& paths, std::shared_ptr<NXAction> action);
    void start(Request request);
    // From the loading thread: closes the sheet, pauses, then shows the failure alert.
    void endWithFailureAlert(const std::string& message, const std::string& description);
    // Sleeps, returning early when the request is cancelled.
    void pause(double seconds);
    double pacing(double DNFileLoader::*value) const;

    std::shared_ptr<DNFileLoaderSheets> sheets_;
    std::shared_ptr<NXAction> handlerLoader_;
    const MediaInfoLibrary* mediaInfoLibrary_ = nullptr;
    bool loading_ = false;
    std::deque<Request> waiting_;

    std::atomic<bool> isBreak_{false};
    mutable std::mutex lock_;  // guards the pacing and the pause
    std::condition_variable cancelled_;
    double afterFile_ = 0.5;
    double beforeSlideshow_ = 0.5;
    double beforeAlert_ = 0.25;
    double afterPanel_ = 0.3;
};
