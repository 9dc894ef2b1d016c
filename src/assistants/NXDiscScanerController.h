// NXDiscScanerController: turns DVD sources into DVD nodes. It keeps the list of mounted discs
// up to date, reads a chosen disc, folder or image (or several dropped ones) on a background
// thread, settles the main title, picks up a subtitle file lying beside a folder or image, and
// hands each node to its owner through the finishing action; when a run is over it closes the
// progress sheet and posts "NXMediaFileLoadFinished o.o".
//
// This is the scanner without its sheets: what the user sees goes through NXDiscScanerSheets,
// which the interface provides. The controller is used from the main thread; each analysis runs
// on a detached thread of its own, which holds the controller until it ends, and comes back to
// the main thread for everything the user sees, the node hand-over and the notification.
// Observers are told of changes of "discs" and "selectedDiscIndex".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/NXAction.h"
#include "assistants/DNLoadingSheets.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTExtSubtitle.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Object.h"
#include "platform/system/MountedDiscs.h"

// The scanner's sheets are the loaders' shared ones.
using NXDiscScanerSheets = DNLoadingSheets;

// Turns a list of sources into the list of their names, for the disc pop-up.
class NXDVDDiscTransformer {
public:
    static std::vector<std::string> transformedValue(
        const std::vector<std::shared_ptr<NXDVDSourceInfo>>& discs);
};

class NXDiscScanerController : public platform::Object,
                               public platform::ObservableObject,
                               public std::enable_shared_from_this<NXDiscScanerController> {
public:
    // The user information key of the load-finished notification and its value for DVDs.
    static constexpr const char* kMediaLoadTypeKey = "keyMediaLoadType_";
    static constexpr std::int32_t kMediaLoadTypeDVD = 2;

    NXDiscScanerController();
    ~NXDiscScanerController() override;

    // Starts following mounts and unmounts: each one refreshes the disc list on the main thread.
    void awakeFromNib();

    void setSheets(std::shared_ptr<NXDiscScanerSheets> sheets) { sheets_ = std::move(sheets); }
    // Receives each new DVD node on the main thread.
    void setActionForFinish(std::shared_ptr<NXAction> action) { actionForFinish_ = std::move(action); }

    // Where the mounted discs are looked up (tests give a fake tree).
    void setSystemRoots(platform::SystemRoots roots);
    // The reader library and main-title table to use instead of the bundle's.
    void setReaderLibraryPath(std::string path);
    void setMainTitleTablePath(std::string path);
    // The pause before an analysis starts and the delay of the notification after the progress
    // sheet closed (0.5 s each by default).
    void setPacing(double analysisDelay, double notificationDelay);

    // Disc list.
    const std::vector<std::shared_ptr<NXDVDSourceInfo>>& discs() const { return discs_; }
    std::int32_t selectedDiscIndex() const { return selectedDiscIndex_; }
    void setSelectedDiscIndex(std::int32_t index);
    bool isReadHaveDVD() const { return isReadHaveDVD_; }
    // Reads the mounted discs; with none, the list holds one empty source named "No Disc Found".
    void scanDisc();

    // Chosen paths.
    const std::string& dvdFolderPath() const { return dvdFolderPath_; }
    void setDvdFolderPath(std::string path) { dvdFolderPath_ = std::move(path); }
    const std::string& isoFilePath() const { return isoFilePath_; }
    void setIsoFilePath(std::string path) { isoFilePath_ = std::move(path); }
    // The folder that holds VIDEO_TS for a folder the user chose: the parent of a VIDEO_TS
    // folder, or the folder itself when it contains one; nothing otherwise.
    static std::optional<std::string> dvdFolderForChosenFolder(const std::string& folder);

    // Analyses.
    // The selected disc, when there is one.
    void findDVDSelector();
    void loadISOFileFromContentOfFile(const std::string& path);
    void loadDVDFolderFromContentOfFile(const std::string& path);
    // Dropped folders or images: the progress sheet at once, then every path on one thread.
    void loadDVDFoldersProgressWithoutOpenPanel_files_action(const std::vector<std::string>& paths,
                                                             std::shared_ptr<NXAction> action);
    void loadISOsProgressWithoutOpenPanel_files_action(const std::vector<std::string>& paths,
                                                       std::shared_ptr<NXAction> action);
    void analysisDisc(const std::shared_ptr<NXDVDSourceInfo>& source);
    void analysisMultableDisc(const std::vector<std::string>& paths);

    // The position of the main title, marking it (and unmarking other marked titles): the last
    // title the reader marked; else the table's title for the disc's name when the disc has that
    // many titles; else the longest title (0 when none is longer than 0 seconds).
    std::int32_t checkMainTitle_dvdSource(const std::vector<std::shared_ptr<DNDVDTitle>>& titles,
                                          const NXDVDSourceInfo& source) const;
    // The first ".srt" file beside a folder or image whose name begins with the source's name
    // (in any case); an empty list when there is none; nothing for a disc.
    std::optional<std::vector<std::shared_ptr<DNDVDTExtSubtitle>>> loadDVDExtraSubtitleAtPath(
        const NXDVDSourceInfo& source) const;

    // Main-thread steps.
    void showProgressSelector();
    void endProgressSheet();
    void runAtMainThreadAndAddNode(const std::shared_ptr<DNDVDNode>& node);
    void alterRunAtMainThreadStyleOne();
    void sendNotificationOnMainThread();
    void sendLoadFinishNotification();

private:
    // Steps 2 to 9 of one analysis, on the analysis thread.
    void analyseSource(const std::shared_ptr<NXDVDSourceInfo>& source);
    // Closes the progress sheet and schedules the notification, waiting for both.
    void finishRun();
    std::string readerLibraryPath() const;
    std::string mainTitleTablePath() const;

    // Main thread.
    std::shared_ptr<NXDiscScanerSheets> sheets_;
    std::shared_ptr<NXAction> actionForFinish_;
    std::vector<std::shared_ptr<NXDVDSourceInfo>> discs_;
    std::int32_t selectedDiscIndex_ = 0;
    bool isReadHaveDVD_ = false;
    std::string dvdFolderPath_;
    std::string isoFilePath_;
    std::unique_ptr<platform::MountWatcher> mountWatcher_;

    // Set on the main thread, read by the analysis threads: guarded by settingsLock_.
    mutable std::mutex settingsLock_;
    platform::SystemRoots roots_;
    std::string readerLibraryPath_;
    std::string mainTitleTablePath_;
    double analysisDelay_ = 0.5;
    double notificationDelay_ = 0.5;
};
