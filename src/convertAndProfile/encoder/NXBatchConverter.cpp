/*
 * Converts a list of media nodes one after another and records the outputs and the failures.
 * convertVideos works on a copy of the list, announces the total and passes files and slideshows
 * to convertItem and DVDs to convertDVD; both run the engine through convertNode. News for the
 * progress sheet goes through the main run loop, while the lists, the sheet and the running
 * renderer are shared under lock_. A stop sets interrupted_, which is tested between steps, and
 * endConvert clears it for the next batch.
 */
#include "convertAndProfile/encoder/NXBatchConverter.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "imageToVideo/NXImageEngine.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr auto kPauseBetweenItems = std::chrono::milliseconds(100);

// The file node an item converts as: a file or a group itself, a slideshow the movie it was
// rendered to (none before rendering).
std::shared_ptr<DNFileNode> convertedFileOf(const NXBatchConverter::NodePtr& node) {
    if (auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node)) return show->fileNode();
    return std::dynamic_pointer_cast<DNFileNode>(node);
}

// Recent-profile lists of DVD and file profiles.
constexpr std::int32_t kDVDProfileType = 1;
constexpr std::int32_t kVideoProfileType = 2;

// A DVD whose titles are joined into one output: one item of the batch. Under a profile that
// writes one title a file its titles go one by one instead.
bool mergesTitles(const DNDVDNode& dvd) {
    // A DVD without a profile is merged whenever mergeIntoOne is set.
    return dvd.mergeIntoOne() && !(dvd.profile() && DNProfileConvertsTitlesOneByOne(*dvd.profile()));
}

// An image of the whole disc is made once, through its first ticked title.
bool backsUpWholeDisc(const DNDVDNode& dvd) {
    return dvd.profile() && DNProfileBacksUpWholeDisc(*dvd.profile());
}

// Must agree with the way convertDVD walks the titles, or the announced total is off. With 3 of 5
// titles ticked a DVD counts 3, under a whole-disc profile 1, and merged 1; with none ticked and
// no merging it counts 0. An empty node counts 1, because it is reported as a failed item.
std::int32_t itemCountOf(const NXBatchConverter::NodePtr& node) {
    const auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node);
    if (!dvd || mergesTitles(*dvd)) return 1;
    const auto titles = dvd->titles();
    const auto ticked = static_cast<std::int32_t>(
        std::count_if(titles.begin(), titles.end(), [](const auto& title) { return title->isSelected(); }));
    return backsUpWholeDisc(*dvd) ? std::min(ticked, 1) : ticked;
}

// Where the item's output went: a file's, a title's, or the merged titles' (the one title's, when
// only one was merged).
std::string outputOf(const NXBatchConverter::NodePtr& node, std::int32_t titleIndex) {
    // A merged item is converted with the title index -1, so its output is found here without the
    // index.
    if (auto merged = std::dynamic_pointer_cast<DNDVDGroupTitle>(node)) {
        const auto titles = merged->titles();
        if (merged->outputName().empty() && titles.size() == 1) return titles.front()->outputName();
        return merged->outputName();
    }
    if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) {
        const auto title = dvd->titleAtIndex(titleIndex);
        return title ? title->outputName() : std::string();
    }
    const auto file = convertedFileOf(node);
    return file ? file->outputName() : std::string();
}

// Names the item for the log only. The cast of an empty node gives null, so it falls through to
// the last line, where the test keeps typeid from dereferencing it.
std::string describe(const NXBatchConverter::NodePtr& node) {
    if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) return file->path();
    if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node))
        return "the DVD " + (dvd->sourceInfo() ? dvd->sourceInfo()->path() : std::string());
    if (auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node)) return "the slideshow " + show->path();
    return node ? std::string("an item of kind ") + typeid(*node).name() : "an empty item";
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void NXBatchConverter::setMediaFiles(std::vector<NodePtr> nodes) {
    std::lock_guard lock(lock_);
    mediaFiles_ = std::move(nodes);
}

std::vector<NXBatchConverter::NodePtr> NXBatchConverter::mediaFiles() const {
    std::lock_guard lock(lock_);
    return mediaFiles_;
}

void NXBatchConverter::setProgressController(std::shared_ptr<NXConvertProgressSheet> sheet) {
    std::lock_guard lock(lock_);
    progressController_ = std::move(sheet);
}

std::shared_ptr<NXConvertProgressSheet> NXBatchConverter::progressController() const {
    std::lock_guard lock(lock_);
    return progressController_;
}

std::vector<std::string> NXBatchConverter::convertedOutputs() const {
    std::lock_guard lock(lock_);
    return outputs_;
}

std::vector<NXConvertFailedItem> NXBatchConverter::failedItems() const {
    std::lock_guard lock(lock_);
    return failedItems_;
}

// The call runs later on the main run loop, so it must own what it uses: callers capture by value,
// and the sheet is held until then. Without a sheet the call is dropped. It takes lock_ through
// progressController, so callers must have released that lock.
void NXBatchConverter::tellSheet(std::function<void(NXConvertProgressSheet&)> call) const {
    auto sheet = progressController();
    if (!sheet) return;
    platform::RunLoop::main().perform([sheet, call = std::move(call)] { call(*sheet); });
}

void NXBatchConverter::showConvertView() const {
    auto sheet = progressController();
    if (!sheet) return;
    // The lambda may capture by reference because performAndWait returns only after it has run.
    platform::RunLoop::main().performAndWait([&] {
        if (!sheet->isShowConvertView()) sheet->showConvertViewView();
    });
}

void NXBatchConverter::convertVideos() {
    bool idle = false;
    // The exchange lets one caller through when two start at once. From here on every path has to
    // reach endConvert, which alone sets batchRunning_ back.
    if (!batchRunning_.compare_exchange_strong(idle, true)) {
        DNLog("A batch is being converted already; a second one is not started.");
        return;
    }
    category_ = DNConvertCategoryIdle;
    // A list set while the batch runs does not change it; it is used by the next one.
    const std::vector<NodePtr> nodes = mediaFiles();
    {
        std::lock_guard lock(lock_);
        outputs_.clear();
        failedItems_.clear();
    }
    std::int32_t total = 0;
    for (const NodePtr& node : nodes) total += itemCountOf(node);
    tellSheet([total](NXConvertProgressSheet& sheet) { sheet.setTotalConvertCount(total); });

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (interrupted_) break;
        const NodePtr& node = nodes[i];
        if (std::dynamic_pointer_cast<DNFileNode>(node) || std::dynamic_pointer_cast<DNGraphicsNode>(node)) {
            convertItem(node);
        } else if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) {
            convertDVD(dvd);
        } else {
            // It counts in the total, so the sheet must hear of it.
            DNLog("the kind of %s node type, it should NOT come here..", describe(node).c_str());
            reportFailedItem(node, NXDisplayNameOf(node), DNConvertFailure{DNFailureUnsupportedItem, {}});
        }
        // There is no pause after the last item, and a stop cuts a pause short.
        if (i + 1 < nodes.size()) pause(kPauseBetweenItems);
    }

    if (!interrupted_ && DNSetting::shareSetting()->appSetting()->isAdd2iTunesLib())
        addToAppleiTunesThread(convertedOutputs());
    endConvert();
}

// Answers an empty failure both for a success and for a stopped run, so callers note an item as
// failed only when there is a reason. The title index counts all titles of the DVD, ticked or not;
// -1 means the node as a whole.
DNConvertFailure NXBatchConverter::convertNode(const NodePtr& node, std::int32_t titleIndex) {
    const std::shared_ptr<DNFileNode> file = convertedFileOf(node);
    const auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node);
    // The sheet shows what converts: the file, the slideshow (its movie converts), or the DVD's title.
    NodePtr shown = file && !std::dynamic_pointer_cast<DNGraphicsNode>(node) ? NodePtr(file) : node;
    // A negative index leaves the node itself on show.
    if (dvd && titleIndex >= 0 && dvd->titleAtIndex(titleIndex)) shown = dvd->titleAtIndex(titleIndex);
    tellSheet([shown](NXConvertProgressSheet& sheet) { sheet.setInfoWithNode(shown); });
    // The callback gets this object back as its controller pointer and casts it to
    // NXBatchConverter.
    std::int32_t result = DNVideoZadodededStart(node, titleIndex, DNConvertProgressCallback, this);
    // A run the user stopped did not fail.
    const bool stopped = interrupted_;
    // The flag was read once, so the sheet and the result agree even if a stop arrives meanwhile.
    // A result of 3 is a failure without a stop and none with one; a result of 0 counts as
    // converted even after a stop.
    const bool failed = result != 0 && !stopped;
    tellSheet([failed](NXConvertProgressSheet& sheet) { sheet.setStartConvertFailed(failed); });
    if (result != 0 && stopped) {
        DNLog("The conversion of %s was stopped.", describe(node).c_str());
        return {};
    }
    if (result != 0) {
        DNConvertFailure failure = DNVideoZadodededLastFailure();
        // Callers take an empty failure for success, so a failed run must leave here with a
        // reason.
        if (failure.empty()) failure.reason = DNFailureUnknown;
        DNLog("The conversion of %s failed (%d): %s; the batch goes on.", describe(node).c_str(), result,
              DNFilledFormat(failure.reason, {failure.detail}).c_str());
        return failure;
    }
    // An item that names no output still succeeds, but adds nothing to the list or the sheet.
    if (const std::string output = outputOf(node, titleIndex); !output.empty()) {
        {
            std::lock_guard lock(lock_);
            outputs_.push_back(output);
        }
        tellSheet([output](NXConvertProgressSheet& sheet) { sheet.addConvertedOutput(output); });
    }
    // For a slideshow this is the profile of its movie's file node.
    if (file && file->profile())
        DNProfileManager::profileManager().addRecentUseProfile(file->profile(), kVideoProfileType);
    if (dvd && dvd->profile())
        DNProfileManager::profileManager().addRecentUseProfile(dvd->profile(), kDVDProfileType);
    return {};
}

void NXBatchConverter::convertDVD(const std::shared_ptr<DNDVDNode>& dvd) {
    category_ = DNConvertCategoryDVD;
    showConvertView();
    if (mergesTitles(*dvd)) {
        const auto merged = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
        // The merged titles are one item, so a failure is noted once, under the name of the DVD.
        DNConvertFailure failure = convertNode(merged, -1);
        if (!failure.empty()) noteFailedItem(NXDisplayNameOf(dvd), std::move(failure));
        return;
    }
    const auto titles = dvd->titles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (interrupted_) return;
        if (!titles[i]->isSelected()) continue;
        // A title that fails is reported, and the next one goes on.
        DNConvertFailure failure = convertNode(dvd, static_cast<std::int32_t>(i));
        // The first ticked title has already produced the whole disc, so the others are passed
        // over, whether it succeeded or not.
        if (backsUpWholeDisc(*dvd)) {
            if (!failure.empty()) noteFailedItem(NXDisplayNameOf(dvd), std::move(failure));
            return;
        }
        if (!failure.empty()) noteFailedItem(NXDisplayNameOfTitle(dvd, titles[i]), std::move(failure));
    }
}

void NXBatchConverter::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(lock_);
    // interruptConvert sets the flag under the same lock, so a stop cannot slip in between the
    // test and the wait. With the flag already set this returns at once.
    interruptSignal_.wait_for(lock, duration, [this] { return interrupted_.load(); });
}

void NXBatchConverter::noteFailedItem(const std::string& name, DNConvertFailure failure) {
    NXConvertFailedItem item{name, std::move(failure)};
    {
        std::lock_guard lock(lock_);
        failedItems_.push_back(item);
    }
    // Outside the scope above, because tellSheet takes lock_ itself.
    tellSheet([item](NXConvertProgressSheet& sheet) { sheet.addFailedItem(item); });
}

// For items that never reached convertNode: the sheet is shown the node and the failed start here,
// as convertNode would have done.
void NXBatchConverter::reportFailedItem(const NodePtr& node, const std::string& name,
                                        DNConvertFailure failure) {
    tellSheet([node](NXConvertProgressSheet& sheet) {
        sheet.setInfoWithNode(node);
        sheet.setStartConvertFailed(true);
    });
    noteFailedItem(name, std::move(failure));
}

// Gives an empty value while idle. The figures of a conversion carry EncodeCategory 2, those of a
// rendering 0, which tells the reader which keys to expect.
platform::Value NXBatchConverter::updaterConvert() {
    const DNConvertCategory category = category_;
    if (category == DNConvertCategoryRender) return renderProgress();
    if (category != DNConvertCategoryFile && category != DNConvertCategoryDVD) return {};
    DNEncodeProgress progress;
    DNVideoZadodededProgress(&progress);
    platform::Value info = platform::Value::dictionary();
    info.set("EncodeCategory", 2);
    info.set("currentFPS", progress.fps);
    info.set("frame_number", progress.frameNumber);
    info.set("convertedTime", progress.convertedTime);
    info.set("current_percent", progress.percent);
    return info;
}

// The flag and the renderer are handled under one lock. A renderer stored before this is stopped
// below; one stored afterwards is stopped by encodeGraphics2QuickTimeMovie, which tests the flag
// once it has stored it. The stop calls are made after the lock is released.
void NXBatchConverter::interruptConvert() {
    std::shared_ptr<NXImageEngine> renderer;
    {
        // A stop outside a batch must not cancel the next one.
        std::lock_guard lock(lock_);
        if (!batchRunning_) return;
        interrupted_ = true;
        renderer = runningRenderer_;
    }
    interruptSignal_.notify_all();
    const DNConvertCategory category = category_;
    if (category == DNConvertCategoryFile || category == DNConvertCategoryDVD) DNVideoZadodededStop();
    if (renderer) renderer->stopEncoding();
}

// The flags change together under the lock that interruptConvert takes, so a stop either belongs
// to this batch or finds none running. Clearing batchRunning_ without interrupted_ would make the
// next batch end before its first item.
void NXBatchConverter::endConvert() {
    std::shared_ptr<NXImageEngine> renderer;
    {
        std::lock_guard lock(lock_);
        interrupted_ = false;
        category_ = DNConvertCategoryIdle;
        batchRunning_ = false;
        renderer.swap(runningRenderer_);
    }
    if (renderer) renderer->stopEncoding();
}

// Runs on the caller's thread and only writes a log line, naming the outputs that end in mp4 or
// m4v and still exist. Nothing is logged when none is left.
void NXBatchConverter::addToAppleiTunesThread(const std::vector<std::string>& outputs) {
    std::string files;
    std::size_t count = 0;
    for (const std::string& output : outputs) {
        if (!(endsWith(output, "mp4") || endsWith(output, "m4v"))) continue;
        if (!platform::FileManager::fileExists(output)) continue;
        files += (count++ ? ", " : "") + output;
    }
    if (count == 0) return;
    DNLog("Adding %zu files to the media library is not available on this system: %s", count, files.c_str());
}

// Calls the sheet directly, so it has to run on the main run loop, where DNConvertProgressCallback
// posts it.
void NXBatchConverter::convertStateChanged(std::int32_t code) {
    if (auto sheet = progressController()) sheet->zadodededStateDidChanged(code);
}

// The display name comes first, then the last part of the path, then an empty string. A plain file
// skips the first step: /media/clip.mov gives clip.mov. An empty or unknown node gives an empty
// string.
std::string NXDisplayNameOf(const std::shared_ptr<NXBasicMediaNode>& node) {
    std::shared_ptr<DNNodeInfo> info;
    std::string path;
    if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) {
        // A group goes by its name: its path is a member's.
        if (std::dynamic_pointer_cast<DNFileGroupNode>(node)) info = file->nodeInfo();
        path = file->path();
    } else if (auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node)) {
        info = show->nodeInfo();
        path = show->path();
    } else if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) {
        info = dvd->nodeInfo();
        if (dvd->sourceInfo()) path = dvd->sourceInfo()->path();
    }
    if (info && !info->displayName().empty()) return info->displayName();
    return path.empty() ? std::string() : platform::FileManager::lastPathComponent(path);
}

std::string NXDisplayNameOfTitle(const std::shared_ptr<DNDVDNode>& dvd,
                                 const std::shared_ptr<DNDVDTitle>& title) {
    // Indexes start at 0 and the names at 1: index 2 of a DVD called Holiday gives "Holiday -
    // Title 3".
    return fmt::format("{} - Title {}", NXDisplayNameOf(dvd), title->index() + 1);
}

void DNConvertProgressCallback(void* controller, std::int32_t code) {
    auto* batch = static_cast<NXBatchConverter*>(controller);
    if (batch == nullptr) return;
    // A stop that came while the item was being set up missed the engine; this one reaches it.
    if (code == DNConvertEventStarted && batch->isInterrupted()) DNVideoZadodededStop();
    // The posted call may run after the batch is gone, and then does nothing. The batch must be
    // owned by a shared_ptr, otherwise the weak pointer is empty and no event reaches the sheet.
    std::weak_ptr<NXBatchConverter> weak = batch->weak_from_this();
    platform::RunLoop::main().perform([weak, code] {
        if (auto strong = weak.lock()) strong->convertStateChanged(code);
    });
}
