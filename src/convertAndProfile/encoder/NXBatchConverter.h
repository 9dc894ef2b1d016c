// NXBatchConverter: the main window controller's batch of conversions. It converts the media list
// one item after another through the conversion manager and keeps the progress sheet informed:
// the sheet runs convertVideos on its worker thread, asks updaterConvert for the progress once a
// second and calls interruptConvert from its stop button, both on the main thread.
//
// A photo slideshow (on its own or in a file group) is first rendered into a movie by the slideshow
// renderer, whose progress the sheet then gets ("EncodeCategory" 0), and the movie is converted;
// the rendered movie is removed once the item is done. A DVD's ticked titles are items of their
// own, converted in list order; a DVD whose titles are merged is one item. A failed item (a slideshow that
// cannot be rendered included) is reported to the sheet with the reason the conversion manager gave, and
// logged, and the batch goes on with the next one; so is an item that cannot be converted at all.
// A stop ends the batch after the running item; the item it cut short did not fail.
// Everything the sheet is told reaches it on the main thread, engine events included. Make it with
// std::make_shared: events find it through a weak reference, so none arrives after it is gone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "convertAndProfile/encoder/NXConvertProgressSheet.h"
#include "platform/foundation/Value.h"

// What the batch is doing.
enum DNConvertCategory : std::int32_t {
    DNConvertCategoryIdle = 0,
    DNConvertCategoryRender = 1,  // rendering a slideshow
    DNConvertCategoryFile = 2,    // converting a file, a file group or a slideshow's movie
    DNConvertCategoryDVD = 3,
};

class DNDVDNode;
class DNDVDTitle;
class DNGraphicsNode;
class DNFileGroupNode;
class NXImageEngine;

class NXBatchConverter : public std::enable_shared_from_this<NXBatchConverter> {
public:
    using NodePtr = std::shared_ptr<NXBasicMediaNode>;

    NXBatchConverter() = default;
    NXBatchConverter(const NXBatchConverter&) = delete;
    NXBatchConverter& operator=(const NXBatchConverter&) = delete;

    // NXBatchConverter.cpp: the batch, its progress and its end
    // The top-level nodes of the media list, in list order; the batch takes them as they are when
    // it starts.
    void setMediaFiles(std::vector<NodePtr> nodes);
    std::vector<NodePtr> mediaFiles() const;
    void setProgressController(std::shared_ptr<NXConvertProgressSheet> sheet);

    // Converts the whole list and returns when the batch is done (worker thread). A second batch
    // while one runs is refused.
    void convertVideos();
    // The progress dictionary of the running item: while a file converts "EncodeCategory" 2,
    // "current_percent", "currentFPS", "frame_number", "convertedTime"; while a slideshow renders
    // "EncodeCategory" 0, "totalFrames", "currentFrame", "currentImage"; null otherwise. Main thread.
    platform::Value updaterConvert();
    // Stops the running item and skips the rest; nothing outside a batch. Main thread.
    void interruptConvert();
    // The end of the batch: no category, no stop pending, no batch running.
    void endConvert();
    // Offers the converted MP4 and M4V files to the media library, which this system lacks: the
    // step logs that and returns.
    void addToAppleiTunesThread(const std::vector<std::string>& outputs);
    // Passes an engine event to the sheet (main thread).
    void convertStateChanged(std::int32_t code);

    DNConvertCategory category() const { return category_; }
    bool isInterrupted() const { return interrupted_; }
    // The outputs of the last batch, in conversion order.
    std::vector<std::string> convertedOutputs() const;
    // The items of the last batch that failed, in list order, with their reasons.
    std::vector<NXConvertFailedItem> failedItems() const;

private:
    // NXBatchConverter.cpp: the sheet and one item's conversion
    std::shared_ptr<NXConvertProgressSheet> progressController() const;
    // Queues the call for the main thread.
    void tellSheet(std::function<void(NXConvertProgressSheet&)> call) const;
    void showConvertView() const;
    // A file, a file group, a slideshow (as the movie it was rendered to), a DVD's title at the
    // title index or merged titles; why it failed, or nothing when it was converted or stopped.
    DNConvertFailure convertNode(const NodePtr& node, std::int32_t titleIndex);
    // The DVD's ticked titles one by one, or joined as one item.
    void convertDVD(const std::shared_ptr<DNDVDNode>& dvd);
    // A pause cut short by a stop.
    void pause(std::chrono::milliseconds duration);
    // Keeps the failure and tells the sheet of it.
    void noteFailedItem(const std::string& name, DNConvertFailure failure);
    // Reports an item that failed before its conversion began.
    void reportFailedItem(const NodePtr& node, const std::string& name, DNConvertFailure failure);

    // NXBatchConverter+Render.cpp: rendering slideshows into movies before they convert
    // The renderer's progress for the sheet; null when none runs.
    platform::Value renderProgress() const;
    // Renders the slideshow into a movie and makes that its file node; the movie's path, or none
    // when the rendering failed or was stopped (the movie is then removed).
    std::optional<std::string> encodeGraphics2QuickTimeMovie(const std::shared_ptr<DNGraphicsNode>& show);
    // Renders each slideshow of the group that has no movie yet; adds the movies to `rendered`.
    // False when one cannot be rendered.
    bool convertGrahphicNodeInGroupNode(const std::shared_ptr<DNFileGroupNode>& group,
                                        std::vector<std::string>& rendered);
    // Renders what the item needs rendered, converts it, then removes the movies rendered for it.
    void convertItem(const NodePtr& node);

    mutable std::mutex lock_;
    std::vector<NodePtr> mediaFiles_;
    std::shared_ptr<NXConvertProgressSheet> progressController_;
    std::vector<std::string> outputs_;
    std::vector<NXConvertFailedItem> failedItems_;
    std::condition_variable interruptSignal_;
    std::shared_ptr<NXImageEngine> runningRenderer_;

    std::atomic<DNConvertCategory> category_{DNConvertCategoryIdle};
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> batchRunning_{false};
};

// The name the media list shows for an item of the batch; empty for a node of an unknown kind.
std::string NXDisplayNameOf(const std::shared_ptr<NXBasicMediaNode>& node);
// A DVD's title, as "<the DVD's name> - Title <number>".
std::string NXDisplayNameOfTitle(const std::shared_ptr<DNDVDNode>& dvd,
                                 const std::shared_ptr<DNDVDTitle>& title);

// The event callback the batch gives the conversion manager, with the batch as owner. Runs on the
// engine's thread and hands the event to the main thread; a run that begins after a stop is
// stopped at once.
void DNConvertProgressCallback(void* controller, std::int32_t code);
