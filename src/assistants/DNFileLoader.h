// DNFileLoader: turns the files or photo folders a user adds into media nodes without blocking
// the interface: a file node for every video file, or one slideshow node for a set of photo
// folders. The nodes are made one after another on a thread of the request's own and each is
// handed to the main thread through the request's action, which puts it in the media list. The
// loader does not wait for the list: it goes on with the next file while the list brings the
// node in. When a request ends the loader closes its progress sheet, posts
// "NXMediaFileLoadFinished o.o" with {"keyMediaLoadType_": 1}, and then names in one alert the
// files it passed over, with the reason for each.
//
// The sheets come with the interface (DNFileLoaderSheets, built by the interface file
// "DNFileLoader"); the loader itself knows the request's window only to hand it on. Requests and
// everything the user sees run on the main thread; a request that arrives while another runs
// waits for it, and a request's thread starts only once its progress sheet is up. The loading
// thread holds the loader until it ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Utilities/NXAction.h"
#include "assistants/DNLoadingSheets.h"
#include "platform/foundation/Object.h"

class MediaInfoLibrary;

// A path the loader passed over, and why: `reason` is an English text with at most one "%@",
// filled with `detail` (the system's message, for one).
struct DNSkippedFile {
    std::string path;
    std::string reason;
    std::string detail;
};

// The file loader's sheets: the loaders' shared ones, the open panels and the alert about the
// files passed over. Main thread; nothing shows unless the interface overrides the operations.
class DNFileLoaderSheets : public DNLoadingSheets {
public:
    enum class OpenPanelKind { VideoFiles, PhotoFolders };
    using OpenPanelDone = std::function<void(bool ok, std::vector<std::string> paths)>;

    // An open panel on the attached window: several video files of the supported types, or
    // several folders. `done` gets whether the user chose OK and the paths, once the panel has
    // gone; here it answers Cancel at once.
    virtual void showOpenPanel(OpenPanelKind kind, OpenPanelDone done) {
        (void)kind;
        if (done) done(false, {});
    }
    // One warning naming the files passed over (DNFileLoader::skippedFilesText); `dismissed`
    // runs once the user has closed it.
    virtual void showSkippedFilesAlert(const std::vector<DNSkippedFile>& skipped,
                                       std::function<void()> dismissed) {
        (void)skipped;
        if (dismissed) dismissed();
    }
};

class DNFileLoader : public platform::Object, public std::enable_shared_from_this<DNFileLoader> {
public:
    // The user information key of the load-finished notification and its value for this loader.
    static constexpr const char* kMediaLoadTypeKey = "keyMediaLoadType_";
    static constexpr std::int32_t kMediaLoadTypeFile = 1;
    static constexpr int kOpenPanelOK = 1;
    // The skipped-files alert's message, and how many names its list shows at most.
    static constexpr const char* kSkippedFilesMessage = "Some files were not added";
    static constexpr std::size_t kSkippedFilesShown = 20;

    DNFileLoader();
    ~DNFileLoader() override;

    void setSheets(std::shared_ptr<DNFileLoaderSheets> sheets) { sheets_ = std::move(sheets); }
    const std::shared_ptr<DNFileLoaderSheets>& sheets() const { return sheets_; }
    // The media-information library video files are read with; the shared one when null. It must
    // outlive the requests that use it.
    void setMediaInfoLibrary(const MediaInfoLibrary* library) { mediaInfoLibrary_ = library; }

    // Requests, each with the window its panel, sheet and alerts attach to. Each node goes to the
    // action, with the node as its object, on the main thread.
    // Video files chosen in an open panel; Cancel does nothing at all.
    void showVideoLoaderWithOpenPanel_withLoadBlocker(const std::shared_ptr<platform::Window>& window,
                                                      std::shared_ptr<NXAction> action);
    // Photo folders chosen in an open panel; Cancel does nothing at all.
    void showPhotoLoaderWithOpenPanel_withLoadBlocker(const std::shared_ptr<platform::Window>& window,
                                                      std::shared_ptr<NXAction> action);
    // Video files: each existing, readable file that is media with a video stream gives a node;
    // the others are named in the skipped-files alert, each with why (empty, not media, sound
    // only, cut off before its index). When the media-information library cannot
    // be loaded no file is read and the request ends with the alert "Load Video Failed!".
    void showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(
        const std::shared_ptr<platform::Window>& window, const std::vector<std::string>& files,
        std::shared_ptr<NXAction> action);
    // Photo folders: one slideshow of the photos in and below them; the alert "Load Photo Failed!"
    // when none holds a photo.
    void showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(
        const std::shared_ptr<platform::Window>& window, const std::vector<std::string>& folders,
        std::shared_ptr<NXAction> action);
    // The same without a window.
    void showVideoLoaderWithoutOpenPanel_withFiles_withLoadBlocker(const std::vector<std::string>& files,
                                                                   std::shared_ptr<NXAction> action);
    void showPhotoLoaderWithoutOpenPanel_withFolders_withLoadBlocker(const std::vector<std::string>& folders,
                                                                     std::shared_ptr<NXAction> action);

    // The open panels' end: OK loads the chosen paths on the next pass of the main loop, with the
    // stored action and window; anything else does nothing.
    std::shared_ptr<NXAction> handlerLoader() const;
    void setHandlerLoader(std::shared_ptr<NXAction> action);
    void openVideoPanelDidEnd_returnCode(const std::vector<std::string>& files, int returnCode);
    void openPhotoPanelDidEnd_returnCode(const std::vector<std::string>& folders, int returnCode);

    // Opens the sheet and starts the loading thread (or queues the request behind a running one).
    void showLoadVideoProgress(const std::vector<std::string>& files);
    void showLoadPhotoPrgress(const std::vector<std::string>& folders);

    // The loading thread's work, run on the calling thread; the end of the request is handed to
    // the main thread.
    void doLoadVideo(const std::vector<std::string>& files, const std::shared_ptr<NXAction>& action);
    void doLoadPhotos(const std::vector<std::string>& folders, const std::shared_ptr<NXAction>& action);

    // Main-thread steps.
    void displayLoadPhotoFailedWarnning(const std::string& description);
    void displayLoadFailedWarnning(const std::string& message, const std::string& description);
    // Closes the sheet and posts the load-finished notification.
    void sheetDidEnd();
    // Stops the request: the file being read and the ones after it are not added (a folder walk
    // stops between two entries and gives no slideshow).
    void onCancel();

    bool isBreak() const { return isBreak_.load(); }
    // Whether a request is running, its closing alert included (main thread).
    bool isLoading() const { return loading_; }

    // Why a path cannot give a node, found before it is read: it does not exist, is a folder or
    // no regular file, cannot be opened, or is empty. The reason is empty for a path worth
    // reading.
    static DNSkippedFile reasonToPassOver(const std::string& path);
    // The skipped-files alert's text: "name — reason" a line, the first kSkippedFilesShown names,
    // then "and N more". Each English text goes through `translate`.
    static std::string skippedFilesText(const std::vector<DNSkippedFile>& skipped,
                                        const std::function<std::string(const std::string&)>& translate);

private:
    enum class Kind { Videos, Photos };
    struct Request {
        Kind kind;
        std::vector<std::string> paths;
        std::shared_ptr<NXAction> action;
        std::weak_ptr<platform::Window> window;
    };
    // How a request ended: a failure alert, or the files passed over.
    struct Outcome {
        std::string failureMessage;
        std::string failureDescription;
        std::vector<DNSkippedFile> skipped;
    };

    void showOpenPanel(DNFileLoaderSheets::OpenPanelKind kind,
                       const std::shared_ptr<platform::Window>& window, std::shared_ptr<NXAction> action);
    void request(Kind kind, const std::vector<std::string>& paths, std::shared_ptr<NXAction> action,
                 std::weak_ptr<platform::Window> window);
    void start(Request request);
    void startThread(Request request);
    // From the loading thread: the rest of the request on the main thread.
    void endRequest(Outcome outcome);
    // Main thread: closes the sheet, posts, shows the outcome's alert and, once it is closed,
    // lets the next waiting request start.
    void finishRequest(const Outcome& outcome);
    void startNextRequest();

    // Main thread.
    std::shared_ptr<DNFileLoaderSheets> sheets_;
    std::shared_ptr<NXAction> handlerLoader_;
    std::weak_ptr<platform::Window> attachWindow_;
    bool loading_ = false;
    std::deque<Request> waiting_;
    // Set on the main thread before a request's thread starts; that thread reads it.
    const MediaInfoLibrary* mediaInfoLibrary_ = nullptr;
    // Set by the main thread's stop, polled by the loading thread.
    std::atomic<bool> isBreak_{false};
};
