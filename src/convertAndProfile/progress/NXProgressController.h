// NXProgressController: the sheet a conversion batch runs behind. It is given the batch's three
// operations: the converter, which it runs on a worker thread of its own; the info getter, which
// its repeating timer asks once a second for the progress it shows; and the interrupter, which its
// stop button calls. When the converter returns it closes the sheet, shuts the computer down or
// opens the output folder when the check boxes say so, and posts
// "NXProgressDidEndNotification 8_8". The folder opens only when something was converted, and the
// computer is not shut down when items failed: the items that failed, and why, are then shown in
// an alert on the parent window, once the sheet has closed. It has two views that slide in and
// out: the conversion view (percent, rate, times, current item) and the photos view (a slideshow
// being rendered).
//
// The panel and its views come from the interface file "NXProgressPanel" (NXProgressPanel.cpp).
// Everything here runs on the main thread; the batch reports to it there too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "convertAndProfile/encoder/NXConvertProgressSheet.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/kit/ModalResponse.h"
#include "platform/kit/Nib.h"

namespace platform {
class Animation;
class Button;
class Control;
class Panel;
class ProgressIndicator;
class TextField;
class View;
class Window;
}  // namespace platform
class DNButton;
class DNProgressIndicator;
class ImgEncodeProgressView;

inline constexpr const char* NXProgressDidEndNotification = "NXProgressDidEndNotification 8_8";

class NXProgressController : public NXConvertProgressSheet,
                             public std::enable_shared_from_this<NXProgressController> {
public:
    using Converter = std::function<void()>;
    using InfoGetter = std::function<platform::Value()>;
    using Interrupter = std::function<void()>;
    // Which view shows first.
    enum BeginView : unsigned { BeginWithConvertView = 0, BeginWithPhotosView = 1 };

    // NXProgressController.cpp: running the batch behind the sheet and what the batch reports
    NXProgressController() = default;
    ~NXProgressController() override;
    NXProgressController(const NXProgressController&) = delete;
    NXProgressController& operator=(const NXProgressController&) = delete;

    // After the interface file has set the outlets.
    void awakeFromNib();

    // Shows the sheet on the window and starts the batch. The target is kept until the batch
    // ends, so the three operations may use it. Refused while a batch runs.
    void showWithInWindow(const std::shared_ptr<platform::Window>& window, Converter converter,
                          InfoGetter infoGetter, Interrupter interrupter, unsigned beginView,
                          std::shared_ptr<void> target);
    bool isRunning() const { return running_; }
    // For quitting during a batch: presses Stop and returns when the batch has ended, with the
    // engine's process gone, the unfinished output removed, the sheet closed and
    // NXProgressDidEndNotification posted. Main-thread work that the batch waits for is done
    // meanwhile. The end-of-batch actions (shut down, open the folder, the failure alert) are left
    // out: the program is going away. Nothing without a batch.
    void stopAndWaitForEnd();

    // What the batch tells the sheet.
    void setTotalConvertCount(std::int32_t count) override;
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
    void setStartConvertFailed(bool failed) override;
    void addFailedItem(const NXConvertFailedItem& item) override;
    void addConvertedOutput(const std::string& output) override;
    // What the running or last batch reported; kept until the next one starts.
    const std::vector<NXConvertFailedItem>& failedItems() const { return failedItems_; }
    bool startConvertFailed() const { return pflag_.convert_init_status == 1; }
    void zadodededStateDidChanged(std::int32_t code) override;

    std::shared_ptr<NXBasicMediaNode> convertingNode() const { return mediaNode_.lock(); }
    void setConvertingNode(const std::shared_ptr<NXBasicMediaNode>& node) { mediaNode_ = node; }

    // The timer's work: asks the info getter and shows what it returns.
    void updateInfomation();
    // The stop button.
    void stopProgress(platform::Control* sender);
    bool hasUpdateTimer() const { return updateTimer != 0; }
    bool isAnimationStart() const { return pflag_.isAnimationStart; }

    // The photos view's frame counter, "1369 / 1440 Frame Finished" in the interface language.
    static std::string frameCounterText(std::int64_t current, std::int64_t total);
    // Lays out the counter on the right of its bar, wide enough for the text and at least for a
    // count of kWidestFrameCount of kWidestFrameCount; the bar takes the rest of the row.
    void layoutFrameCounter(const std::string& text);
    static constexpr std::int64_t kWidestFrameCount = 99999999;

    // NXProgressController+Views.cpp: which view shows
    bool isShowConvertView() const override;
    void showConvertViewView() override;
    void showPhotos2VideoView() override;
    // Empties the photos view and its counter of the slideshow rendered before.
    void slideshowRenderingBegins() override;

    // The outlets, set by the interface file.
    std::shared_ptr<platform::Panel> progressPanel_;
    std::shared_ptr<platform::Button> shutdownButton;
    std::shared_ptr<platform::Button> openButton;
    std::shared_ptr<DNButton> stopButton;
    std::shared_ptr<platform::View> videoConvertView;
    std::shared_ptr<platform::View> photoEncodeView;
    std::shared_ptr<ImgEncodeProgressView> photoEncodeProgress;
    std::shared_ptr<platform::TextField> convertfps;
    std::shared_ptr<platform::TextField> totalFrams;
    std::shared_ptr<platform::TextField> converttime;
    std::shared_ptr<platform::TextField> progress;
    std::shared_ptr<platform::TextField> currentTitle;
    std::shared_ptr<platform::TextField> currentTargetName;
    std::shared_ptr<platform::TextField> startTimeLabel;
    std::shared_ptr<platform::TextField> medioDuration;
    std::shared_ptr<platform::TextField> timeRemaid;
    std::shared_ptr<platform::TextField> endTimeLabel;
    std::shared_ptr<platform::ProgressIndicator> curProgress;
    std::shared_ptr<platform::TextField> state_remain;
    std::shared_ptr<platform::TextField> state_remain_above_progress;
    std::shared_ptr<platform::ProgressIndicator> encodePhotoProgress;
    std::shared_ptr<DNProgressIndicator> waitingProgress;
    std::shared_ptr<platform::TextField> encodeFrameLabel;

private:
    struct Flags {
        // Seconds on the run loop's clock, truncated: when the current item's first engine run
        // began (a group's members, a title's merged parts and the passes are one item).
        int startConvertDate = 0;
        bool itemStarted = false;
        int totoalConvertCount = 0;
        int currentConvertCount = 0;
        int convert_init_status = 0;
        bool isAnimationStart = false;
    };

    // NXProgressController.cpp: the end of the batch
    // Whole seconds on the run loop's clock, which tests drive.
    static int secondsNow();
    void progressDidEnd();
    void progressSheetDidEnd(platform::ModalResponse returnCode);
    void invalidateTimer();

    // NXProgressController+Failures.cpp: the alert listing the items that failed.
    void showFailedItemsAlert(const std::shared_ptr<platform::Window>& parent) const;

    // NXProgressController+Info.cpp: the numbers and the item's labels.
    void showConversionInfo(const platform::Value& info);
    void showRenderInfo(const platform::Value& info);
    void showItemLabels();
    void showTargetName(const std::string& outputName);
    void setCurConvertTime(int seconds);
    void setConvertProgress(int percent);
    void setConvertFPS(int fps);
    void setConvertedFrames(int frames);

    // NXProgressController+Views.cpp: the state texts and the view switches.
    void onConvertStarting();
    void onConvertConverting();
    void onConvertStoping();
    void onConvertStopped();
    void cleanAllFieldData();
    // The numbers of one item: percent, bar, rate, frames, converted time, time left, estimate.
    void cleanConversionNumbers();
    void showFirstView(unsigned beginView);
    void slideIn(const std::shared_ptr<platform::View>& incoming,
                 const std::shared_ptr<platform::View>& outgoing, double fromOffset);
    void animationDidEnd();

    Converter ptrZadodeded;
    InfoGetter ptrUpdater;
    Interrupter ptrInterrupter;
    std::shared_ptr<void> target;
    platform::TimerId updateTimer = 0;
    Flags pflag_;
    std::weak_ptr<NXBasicMediaNode> mediaNode_;

    // The remaining-time estimate: the last percent seen and the last estimate in seconds.
    int lastPercentSeen_ = 0;
    double lastEstimate_ = 0;

    std::weak_ptr<platform::Window> parentWindow_;
    std::thread worker_;
    bool running_ = false;
    bool stopping_ = false;
    // The batch is being ended for quitting: no end-of-batch actions.
    bool endingForQuit_ = false;
    std::vector<NXConvertFailedItem> failedItems_;
    std::size_t convertedCount_ = 0;
    // The sheet lives as long as the program: an output folder nothing opens is told once a run.
    std::shared_ptr<bool> unopenedFolderAlertShown_ = std::make_shared<bool>(false);
    bool showsConvertView_ = true;
    std::shared_ptr<platform::Animation> viewSwitch_;
};

// What loads "NXProgressPanel" (the main window controller): it receives the sheet's controller,
// with the panel and both views made and connected.
class NXProgressPanelOwner : public platform::NibOwner {
public:
    virtual void setProgressController(std::shared_ptr<NXProgressController> controller) = 0;
};

// Registers the interface file "NXProgressPanel" with the nib registry; once is enough.
void NXRegisterProgressPanelNib();
