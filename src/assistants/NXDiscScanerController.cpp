/*
 * Keeps the list of mounted DVDs for the interface and turns chosen discs, images and folders into
 * DVD nodes. Loading runs on a detached worker thread: analyseSource reads the structure, settles
 * the main title, adds an outside subtitle and queues the node for actionForFinish_ on the main
 * run loop. finishRun then closes the sheet and schedules the notification, after failures as well
 * as successes. The settings are shared between threads and guarded by settingsLock_. The object
 * must be owned by a shared_ptr, since its background and queued work takes references from
 * shared_from_this or weak_from_this.
 */
#include "assistants/NXDiscScanerController.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "assistants/NXDVDUtilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

// A path made up of slashes alone is reduced to "/" and never to an empty string.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::vector<std::string> NXDVDDiscTransformer::transformedValue(
    const std::vector<std::shared_ptr<NXDVDSourceInfo>>& discs) {
    std::vector<std::string> names;
    // A null disc gives an empty name instead of being skipped, so positions in the names match
    // positions in the disc list.
    for (const auto& disc : discs) names.push_back(disc ? disc->name() : std::string());
    return names;
}

NXDiscScanerController::NXDiscScanerController() = default;

NXDiscScanerController::~NXDiscScanerController() = default;

void NXDiscScanerController::awakeFromNib() {
    // The watcher belongs to this object, so its callback holds a weak reference; a strong one
    // would form a cycle and keep the controller alive for good.
    std::weak_ptr<NXDiscScanerController> weak = weak_from_this();
    platform::SystemRoots roots;
    {
        std::lock_guard guard(settingsLock_);
        roots = roots_;
    }
    // The watcher gets the roots as they are now. A later setSystemRoots affects scans and reads
    // but not this watcher, so the roots have to be set before awakeFromNib.
    mountWatcher_ = std::make_unique<platform::MountWatcher>(
        [weak] {
            // The rescan is passed to the main run loop because scanDisc replaces discs_ and
            // notifies observers of the change.
            platform::RunLoop::main().perform([weak] {
                if (auto self = weak.lock()) self->scanDisc();
            });
        },
        roots);
}

void NXDiscScanerController::setSystemRoots(platform::SystemRoots roots) {
    std::lock_guard guard(settingsLock_);
    roots_ = std::move(roots);
}

void NXDiscScanerController::setReaderLibraryPath(std::string path) {
    std::lock_guard guard(settingsLock_);
    readerLibraryPath_ = std::move(path);
}

void NXDiscScanerController::setMainTitleTablePath(std::string path) {
    std::lock_guard guard(settingsLock_);
    mainTitleTablePath_ = std::move(path);
}

void NXDiscScanerController::setPacing(double analysisDelay, double notificationDelay) {
    std::lock_guard guard(settingsLock_);
    analysisDelay_ = analysisDelay;
    notificationDelay_ = notificationDelay;
}

// An empty setting stands for the library in the bundle. The function takes settingsLock_ itself,
// so analyseSource calls it after leaving its own guarded block. mainTitleTablePath works the same
// way.
std::string NXDiscScanerController::readerLibraryPath() const {
    std::lock_guard guard(settingsLock_);
    return readerLibraryPath_.empty() ? NXDVDUtilities::readerLibraryPath() : readerLibraryPath_;
}

std::string NXDiscScanerController::mainTitleTablePath() const {
    std::lock_guard guard(settingsLock_);
    return mainTitleTablePath_.empty() ? NXDVDUtilities::mainTitleTablePath() : mainTitleTablePath_;
}

// The assignment sits between the two change calls so that observers learn of it. The index is not
// checked here; findDVDSelector checks it before use.
void NXDiscScanerController::setSelectedDiscIndex(std::int32_t index) {
    willChangeValueForKey("selectedDiscIndex");
    selectedDiscIndex_ = index;
    didChangeValueForKey("selectedDiscIndex");
}

void NXDiscScanerController::scanDisc() {
    platform::SystemRoots roots;
    {
        std::lock_guard guard(settingsLock_);
        roots = roots_;
    }
    willChangeValueForKey("discs");
    discs_ = NXDVDUtilities::getMountedDiscs(roots);
    // Recorded before the placeholder is added, so findDVDSelector can refuse to analyse the "No
    // Disc Found" row although the list is not empty.
    isReadHaveDVD_ = !discs_.empty();
    if (!isReadHaveDVD_) {
        auto placeholder = NXDVDSourceInfo::sourceInfo();
        placeholder->setName("No Disc Found");
        discs_.push_back(placeholder);
    }
    didChangeValueForKey("discs");
    // The selection goes back to the first row after every scan, since an old index may point at
    // another disc or past the end of the new list.
    setSelectedDiscIndex(0);
}

// "/x/VIDEO_TS/" gives "/x" from the name alone, without a look at the disk. "/x" is returned as
// it is when it holds a VIDEO_TS folder, and any other folder gives nothing.
std::optional<std::string> NXDiscScanerController::dvdFolderForChosenFolder(const std::string& folder) {
    std::string chosen = withoutTrailingSlashes(folder);
    if (platform::FileManager::lastPathComponent(chosen) == "VIDEO_TS")
        return platform::FileManager::deletingLastPathComponent(chosen);
    if (platform::FileManager::isDirectory(platform::FileManager::appendingPathComponent(chosen, "VIDEO_TS")))
        return chosen;
    return std::nullopt;
}

void NXDiscScanerController::findDVDSelector() {
    if (!isReadHaveDVD_ || selectedDiscIndex_ < 0 ||
        static_cast<std::size_t>(selectedDiscIndex_) >= discs_.size())
        return;
    analysisDisc(discs_[static_cast<std::size_t>(selectedDiscIndex_)]);
}

// Unlike the loaders that take a list, this opens no sheet and sets no action; the node goes to
// whatever actionForFinish_ already holds. loadDVDFolderFromContentOfFile behaves the same.
void NXDiscScanerController::loadISOFileFromContentOfFile(const std::string& path) {
    if (!path.empty()) analysisDisc(NXDVDSourceInfo::sourceInfoWithPath(path));
}

void NXDiscScanerController::loadDVDFolderFromContentOfFile(const std::string& path) {
    if (!path.empty()) analysisDisc(NXDVDSourceInfo::sourceInfoWithPath(path));
}

void NXDiscScanerController::loadDVDFoldersProgressWithoutOpenPanel_files_action(
    const std::vector<std::string>& paths, std::shared_ptr<NXAction> action) {
    // The action and the sheet are set up before the worker starts, so both are in place when its
    // first message or node arrives. An empty list still runs finishRun, which closes the sheet
    // again.
    actionForFinish_ = std::move(action);
    showProgressSelector();
    analysisMultableDisc(paths);
}

void NXDiscScanerController::loadISOsProgressWithoutOpenPanel_files_action(
    const std::vector<std::string>& paths, std::shared_ptr<NXAction> action) {
    actionForFinish_ = std::move(action);
    showProgressSelector();
    analysisMultableDisc(paths);
}

void NXDiscScanerController::analysisDisc(const std::shared_ptr<NXDVDSourceInfo>& source) {
    // A null source starts no run, so neither the sheet's closing nor the notification follows.
    if (!source) return;
    double delay;
    {
        std::lock_guard guard(settingsLock_);
        delay = analysisDelay_;
    }
    // The thread is detached, and its strong reference keeps the controller alive until the run is
    // over. The delay is in seconds.
    std::thread([self = shared_from_this(), source, delay] {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        self->analyseSource(source);
        self->finishRun();
    }).detach();
}

// Reads the paths one after another on a single worker. A path that fails shows its alert and the
// loop goes on; the sheet closes once, after the last path.
void NXDiscScanerController::analysisMultableDisc(const std::vector<std::string>& paths) {
    std::thread([self = shared_from_this(), paths] {
        for (const auto& path : paths) {
            // A dropped VIDEO_TS folder stands for the folder that holds it, as when it is chosen.
            std::string folder = withoutTrailingSlashes(path);
            if (platform::FileManager::lastPathComponent(folder) == "VIDEO_TS")
                folder = platform::FileManager::deletingLastPathComponent(folder);
            self->analyseSource(NXDVDSourceInfo::sourceInfoWithPath(folder));
        }
        self->finishRun();
    }).detach();
}

// Runs on the worker thread, where the read may block, and hands everything that touches the
// interface to the main run loop. It returns normally on failure, so the caller still reaches
// finishRun.
void NXDiscScanerController::analyseSource(const std::shared_ptr<NXDVDSourceInfo>& source) {
    std::weak_ptr<NXDiscScanerController> weak = weak_from_this();
    std::string shownName = platform::FileManager::lastPathComponent(source->path());
    // The progress text can be dropped if the controller is gone, hence the weak reference; the
    // alert and the node below hold a strong one so that they are delivered.
    platform::RunLoop::main().perform([weak, shownName] {
        auto self = weak.lock();
        if (self && self->sheets_)
            self->sheets_->setProgressMessage("Analyzing %@, Please wait...", shownName);
    });

    platform::SystemRoots roots;
    {
        std::lock_guard guard(settingsLock_);
        roots = roots_;
    }
    auto structure =
        NXDVDUtilities::readDVDIFO_device(source->path(), source->devicePath(), readerLibraryPath(), roots);
    // A node must have titles: the editor and the player act on its selected title.
    if (!structure || !structure->listOfTitles || structure->listOfTitles->empty()) {
        // The log tells the three causes apart, while the user sees the same alert for all of
        // them.
        DNLog("read DVD structure failed: %s (%s)", source->path().c_str(),
              !structure                 ? "no DVD found"
              : !structure->listOfTitles ? "the DVD reader is missing"
                                         : "no titles");
        platform::RunLoop::main().perform(
            [self = shared_from_this()] { self->alterRunAtMainThreadStyleOne(); });
        return;
    }
    const auto& titles = *structure->listOfTitles;
    // This may change the main and selected flags on the titles, so it runs before the node is
    // built from them.
    std::int32_t mainTitle = checkMainTitle_dvdSource(titles, *source);
    auto node = DNDVDNode::dvdNodeWithData(titles, source);
    node->setTitleSelected(mainTitle);
    DNLog("convert DVD dictionary to DNDVDNode");

    // Each title gets a subtitle entry of its own, so that replacing the file of one title does
    // not change the others.
    auto extra = loadDVDExtraSubtitleAtPath(*source);
    if (extra && !extra->empty()) {
        // With three titles, the first takes the entry already found and the other two get new
        // entries for the same file.
        const std::string file = extra->front()->path();
        bool first = true;
        for (const auto& title : node->titles()) {
            title->subtitleTracks().push_back(first ? extra->front()
                                                    : DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(file));
            first = false;
        }
    }
    DNLog("add DVD Node to user interface.");
    platform::RunLoop::main().perform(
        [self = shared_from_this(), node] { self->runAtMainThreadAndAddNode(node); });
}

// Called on the worker thread. Waiting for the first step means the sheet has been closed before
// the notification is scheduled.
void NXDiscScanerController::finishRun() {
    auto self = shared_from_this();
    platform::RunLoop::main().performAndWait([self] { self->endProgressSheet(); });
    platform::RunLoop::main().performAndWait([self] { self->sendNotificationOnMainThread(); });
}

// Chooses in this order: the last title the reader marked, the number from the table, the longest
// title, then 0. The chosen title ends up as the only one marked by the reader or by this
// function.
std::int32_t NXDiscScanerController::checkMainTitle_dvdSource(
    const std::vector<std::shared_ptr<DNDVDTitle>>& titles, const NXDVDSourceInfo& source) const {
    DNLog("DVD has %d titles", static_cast<int>(titles.size()));
    std::vector<std::shared_ptr<DNDVDTitle>> marked;
    std::shared_ptr<DNDVDTitle> longest;
    std::int32_t longestLength = 0;
    for (const auto& title : titles) {
        if (title->isMainTitle()) {
            marked.push_back(title);
            DNLog("Detected main title index:%d", title->index());
        }
        // The strict comparison lets the earlier of two equally long titles win. If every length
        // is 0, longest stays null and the choice falls to 0.
        if (title->length() > longestLength) {
            longestLength = title->length();
            longest = title;
        }
    }
    if (!marked.empty()) {
        // If titles 0, 2 and 5 are marked, 5 is kept and the loop clears both flags on 0 and 2.
        std::int32_t chosen = marked.back()->index();
        if (marked.size() > 1) {
            DNLog("Found multiple main titles, only select main title at index: %d", chosen);
            for (std::size_t i = 0; i + 1 < marked.size(); ++i) {
                DNLog("Unselect title index:%d", marked[i]->index());
                marked[i]->setIsMainTitle(false);
                marked[i]->setIsSelected(false);
            }
        }
        return chosen;
    }
    if (titles.empty()) return 0;

    std::int32_t chosen;
    const auto count = static_cast<std::int32_t>(titles.size());
    std::int32_t fromTable = NXDVDUtilities::findMainTitleFromConfig(source.name(), mainTitleTablePath());
    // The table counts titles from 1, so its number may name the last title.
    if (fromTable > 0 && fromTable <= count) {
        chosen = fromTable - 1;
        DNLog("No main title, by default select title %d accroding to the backup DVD info dict", chosen);
    } else {
        chosen = longest ? longest->index() : 0;
        DNLog("No main title, by default select longest duration title: %d", chosen);
    }
    // Sets the same flags titleFromRecord sets for a title marked by the reader, so later code
    // need not know how the choice was made.
    for (const auto& title : titles) {
        if (title->index() != chosen) continue;
        title->setIsSelected(true);
        title->setIsMainTitle(true);
        break;
    }
    return chosen;
}

// Looks beside the source for one srt file whose name begins with the source's name, ignoring
// case. For "/films/Movie.iso" the prefix is "movie", so "Movie.en.srt" matches. Nothing is
// returned where the search does not apply, and an empty list where it found no file.
std::optional<std::vector<std::shared_ptr<DNDVDTExtSubtitle>>>
NXDiscScanerController::loadDVDExtraSubtitleAtPath(const NXDVDSourceInfo& source) const {
    if (source.sourceType() == NXDVDSourceTypeDisc || DNSystemVersion() <= 0x105F) return std::nullopt;
    std::string path = withoutTrailingSlashes(source.path());
    std::string folder = platform::FileManager::deletingLastPathComponent(path);
    std::string prefix = DNLowercaseASCII(
        platform::FileManager::deletingPathExtension(platform::FileManager::lastPathComponent(path)));
    std::vector<std::shared_ptr<DNDVDTExtSubtitle>> found;
    // A bare file name has no folder part, so the current directory is listed instead.
    auto entries = platform::FileManager::contentsOfDirectory(folder.empty() ? "." : folder);
    if (!entries) return found;
    for (const auto& entry : *entries) {
        if (DNLowercaseASCII(platform::FileManager::pathExtension(entry)) != "srt") continue;
        std::string base = DNLowercaseASCII(platform::FileManager::deletingPathExtension(entry));
        // Names shorter than the prefix fail this comparison too, so no separate length check is
        // needed.
        if (base.compare(0, prefix.size(), prefix) != 0) continue;
        std::string file = platform::FileManager::appendingPathComponent(folder, entry);
        if (platform::FileManager::isDirectory(file)) continue;
        found.push_back(DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(file));
        // Stops at the first match in listing order, so the list never holds more than one entry.
        break;
    }
    return found;
}

void NXDiscScanerController::showProgressSelector() {
    if (sheets_) sheets_->showProgressSheet();
}

void NXDiscScanerController::endProgressSheet() {
    if (sheets_) sheets_->endProgressSheet();
}

// Runs once for every node that was read. The action is kept afterwards, so all nodes of a run
// over several paths go to the same one.
void NXDiscScanerController::runAtMainThreadAndAddNode(const std::shared_ptr<DNDVDNode>& node) {
    DNLog("%s", "runAtMainThreadAndAddNode");
    if (actionForFinish_) actionForFinish_->exeWithObject(node);
}

void NXDiscScanerController::alterRunAtMainThreadStyleOne() {
    if (sheets_)
        sheets_->showFailureAlert("Read DVD Structure Failed!", "Please check the input DVD and try again.",
                                  "OK");
}

void NXDiscScanerController::sendNotificationOnMainThread() {
    double delay;
    {
        std::lock_guard guard(settingsLock_);
        delay = notificationDelay_;
    }
    // The strong reference keeps the controller alive through the delay, so the notification is
    // posted even if its owner has let go of it.
    platform::RunLoop::main().performAfterDelay(
        delay, [self = shared_from_this()] { self->sendLoadFinishNotification(); });
}

void NXDiscScanerController::sendLoadFinishNotification() {
    // The type entry lets observers tell a DVD load from the other loaders that post under this
    // name. It says nothing about success, since failed runs post it as well.
    platform::NotificationCenter::defaultCenter().post(NXMediaFileLoadFinished, nullptr, {},
                                                       {{kMediaLoadTypeKey, kMediaLoadTypeDVD}});
}
