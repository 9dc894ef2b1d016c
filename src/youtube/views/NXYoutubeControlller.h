// NXYoutubeControlller: the online-video downloader's window (interface file "NXYoutube"), the tool
// the main window flips to. It lists the download jobs (NXYoutubeView) with buttons to add an
// address (the address sheet), start or stop all downloads, clear finished or all jobs, set the
// options (the options sheet) and choose or open the output folder; a box says whether finished
// downloads go to the conversion list when the window closes. The preview plays the selected job's
// video from the web through the online preview driver (play/stop, pause/continue, a position
// slider that also shows how much is loaded, volume, snapshots); while nothing plays it shows the
// selected job's cover.
//
// The main window makes it with create(), flips to window() and, on
// "NXYoutubeWindowWillCloseNotification", flips back and takes fileListNeedToConvert(). Main thread
// only; hold it by shared_ptr.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "playerModel/NXOVPlayerControl.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Window.h"
#include "youtube/views/DNYoutubeParseSheet.h"
#include "youtube/views/NXYoutubeView.h"

namespace platform {
class Alert;
class Button;
class ImageView;
class TextField;
}  // namespace platform
class DNButton;
class NXButton;
class NXPreloadSlider;
class NXSlider;
class NXVideoDownloadOption;

inline constexpr const char* NXYoutubeWindowWillCloseNotification = "NXYoutubeWindowWillCloseNotification";

class NXYoutubeControlller : public platform::NibOwner,
                             public NXYoutubeViewDelegate,
                             public DNYoutubeParseSheetDelegate,
                             public NXOVPlayerControlDelegate,
                             public platform::WindowDelegate,
                             public std::enable_shared_from_this<NXYoutubeControlller> {
public:
    // Builds the window from its interface file; null when it cannot be built.
    static std::shared_ptr<NXYoutubeControlller> create();
    ~NXYoutubeControlller() override;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    // The files downloaded while the box was on, in the order they finished, when the box is on;
    // empty otherwise. Files that have gone since are left out.
    std::vector<std::string> fileListNeedToConvert() const;
    const std::string& destFolderPath() const { return destFolderPath_; }
    void setDestFolderPath(const std::string& path);
    bool isDownloadStarted() const { return isDownloadStarted_; }
    const std::shared_ptr<DNYoutubeParseSheet>& youtubeParseController() const { return youtubeParseController_; }
    const std::shared_ptr<NXVideoDownloadOption>& downloadOptionController() const {
        return downloadOptionController_;
    }

    // --- actions
    void userWantAddNew(platform::Control* sender);
    void userStartDownload(platform::Control* sender);
    void userWantCleanFinished(platform::Control* sender);
    void userWantCleanAll(platform::Control* sender);
    void userWantOptionSetting(platform::Control* sender);
    void browse2SelectDestFolder(platform::Control* sender);
    void OpenDestFolder(platform::Control* sender);

    // --- the preview (NXYoutubeControlller+Preview.cpp)
    void playAndStopYTVideo(platform::Control* sender);
    void pauseAndGoonYTVideo(platform::Control* sender);
    void changeVideoVolume(platform::Control* sender);
    void changeVideoDrution(platform::Control* sender);
    void userWantGetSnapshot(platform::Control* sender);
    void userWantOpenSnapshotDir(platform::Control* sender);
    void updateAndRefeshInfo();
    // Whether a job is selected, and whether its preview was started and not stopped.
    bool isCanPlayback() const;
    bool isPlayBackReady() const { return isCanPlayback() && isPlayerStarted_; }
    const std::shared_ptr<NXOVPlayerControl>& ovPlaybackControl() const { return ovPlaybackControl_; }
    void playbackDidStarted(NXOVPlayerControl* player) override;
    void playbackDidEnded(NXOVPlayerControl* player) override;
    void playbackDidPaused(NXOVPlayerControl* player) override;
    void playbackDidContinued(NXOVPlayerControl* player) override;

    // --- the list's rows
    void selectYoutubeNode(const DNYoutubeNodePtr& job) override;
    void removeYoutubeNode(const DNYoutubeNodePtr& job) override;
    void playYoutubeNode(const DNYoutubeNodePtr& job) override;
    void skippedYoutubeNode(const DNYoutubeNodePtr& job) override;
    bool canPlayYoutubeNode() const override { return true; }
    // --- the address sheet
    void userHaveChoosedWhatHeWant(const DNYoutubeParseChoice& choice) override;
    // --- the window
    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;
    void windowDidResize(platform::Window& window) override;

    // --- outlets, set by the interface file
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<NXYoutubeView> youtubeTable;
    std::shared_ptr<NXButton> downloadNowButton;
    std::shared_ptr<platform::Button> addButton;
    std::shared_ptr<platform::Button> cleanFinishedButton;
    std::shared_ptr<platform::Button> cleanAllButton;
    std::shared_ptr<platform::Button> optionButton;
    std::shared_ptr<platform::Button> extFuncCheckButton;
    std::shared_ptr<platform::TextField> destFolderField;
    std::shared_ptr<platform::ImageView> logoView;
    std::shared_ptr<DNButton> ytPlayStop;
    std::shared_ptr<DNButton> ytPauseGoon;
    std::shared_ptr<DNButton> snapshotButton;
    std::shared_ptr<DNButton> openSnapshotsButton;
    std::shared_ptr<NXPreloadSlider> ytDurationControl;
    std::shared_ptr<NXSlider> ytVolumeControl;
    std::shared_ptr<platform::TextField> playedTimeField;
    std::shared_ptr<platform::TextField> leftTimeField;
    std::shared_ptr<platform::TextField> previewMessageField;

private:
    NXYoutubeControlller() = default;
    void windowDidLoad();
    void userWantStopAll();
    void stopQueue();
    void runDidEnd();
    // Every job leaves the list, stopped, and its downloaded parts with it.
    void removeEveryJob();
    void setDownloadStarted(bool started);
    bool isAllDownloadjobFinished() const;
    void alerUserDownloadNotFinished();
    // Takes the close question down when it is up and no download runs or waits any more; its
    // answer then closes the window.
    void withdrawCloseQuestionWhenNothingRuns();
    // Closes the window once the question's sheet has gone.
    void closeAfterTheQuestion();
    void onDNNotificationAYoutubeDownloadFinished(const platform::Notification& notification);
    void onDNNotificationFinishedDownloadProcess();
    void downloadFinishedAndDoExtFunc();
    void showCompanyLogo();
    void setUpPreview();
    void startPreview(const DNYoutubeNodePtr& job);
    void stopPreviewIfPlaying();
    void updatePlaybackControls();
    void startRefreshTimer();
    void stopRefreshTimer();

    std::string destFolderPath_;
    bool isDownloadStarted_ = false;
    // Jobs skipped in a run that has ended since: the next Download Now starts them again. One
    // skipped while nothing runs sits out the next run, as one skipped in a run sits out the rest.
    std::vector<DNYoutubeNodePtr> skippedInEndedRun_;
    // The jobs the queue took since the last start; one of them finished is what makes a run that
    // ran empty open the output folder.
    std::vector<DNYoutubeNodePtr> jobsOfRun_;
    // Set while the user's stop empties the queue, which then says it has run empty as well: a
    // stopped run is not a finished one, and shuts nothing down.
    bool stoppingQueue_ = false;
    bool isPlayerStarted_ = false;
    DNYoutubeNodePtr playingJob_;
    std::shared_ptr<NXOVPlayerControl> ovPlaybackControl_;
    platform::TimerId refeshUpdateTimer_ = 0;
    bool closingConfirmed_ = false;
    // The question whether to stop the downloads and close, while it is up; set whether the
    // program took it down because nothing ran any more.
    std::shared_ptr<platform::Alert> closeQuestion_;
    bool closeQuestionWithdrawn_ = false;
    std::vector<std::string> downloadedURLCache_;
    std::shared_ptr<DNYoutubeParseSheet> youtubeParseController_;
    std::shared_ptr<NXVideoDownloadOption> downloadOptionController_;
    std::vector<platform::ObserverToken> observers_;
};

// Registers the interface file "NXYoutube"; once is enough.
void DNRegisterYoutubeNib();
