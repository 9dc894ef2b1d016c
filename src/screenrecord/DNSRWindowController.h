// DNSRWindowController: the screen recorder as the user sees it. Its window shows the live picture
// of the screen, the size of the region to record, a start/stop button, a button that chooses a
// region (whose own Start Recording button starts as the start button does), one that shows the
// recordings and one for the settings sheet. A recording starts after a count-down, runs with a
// status item to stop it where the desktop has a tray (else the window's own button stops it) and
// a frame around a region, and ends as a dated movie in the recordings folder, opened at once when
// so set and handed to the media list when the window closes.
//
// The main window makes the controller from the interface file "ScreenRecorder", flips over to
// its window and calls createCaptureRecorder; "DNScreenRecorderWillDisappear_" tells it to flip
// back and take fileListNeedToConvert. Main thread only; hold it by shared_ptr.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/AreaSelect/DNAreaSelectWindow.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Window.h"
#include "screenrecord/DNScreenRecorder.h"

class DNButton;
class DNCapturePreviewView;
class DNCountDown;
class DNRecordFrame;
class DNScreenRecorderSetting;

namespace platform {
class StatusItem;
}

inline constexpr const char* DNScreenRecorderWillDisappear = "DNScreenRecorderWillDisappear_";

class DNSRWindowController : public platform::NibOwner,
                             public DNScreenRecorderDelegate,
                             public DNAreaSelectWindowDelegate,
                             public platform::WindowDelegate,
                             public std::enable_shared_from_this<DNSRWindowController> {
public:
    enum RecorderState { Idle = 0, CountingDown = 1, Recording = 2 };

    // Builds the window from the interface file "ScreenRecorder"; null when it cannot be built.
    static std::shared_ptr<DNSRWindowController> create();
    ~DNSRWindowController() override;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    // Sets the title, the button pictures, the whole screen as the region and the close handling.
    void windowDidLoad();

    // --- called by the main window
    // Builds the capture engine; when the screen cannot be captured, says why in a sheet and then
    // has the window taken away.
    void createCaptureRecorder();
    // The last recording of this window when it is to go to the media list; empty otherwise.
    std::vector<std::string> fileListNeedToConvert() const;

    // --- actions of the window
    void onStartRecord(platform::Control* sender);
    void onSetRecordRegion(platform::Control* sender);
    void onKeepFullScreen(platform::Control* sender);
    void onOpenRecordLocation(platform::Control* sender);
    void onSettingClick(platform::Control* sender);
    void onStatusBarStopClicked(platform::Control* sender);
    void onCountdownFinished();
    void readyStartRecording();
    void timerCallback_updateDuration();
    void updateStartButtonImage();

    // --- settings sheet (DNSRWindowController+setting.cpp)
    void showSettingPannel();
    void initializeSettings();
    void buildAudioDeviceMenu();
    void onSesionPresetChanged(platform::Control* sender);
    void onMaxFramerateChanged(platform::Control* sender);
    void onAudioDeviceChanged(platform::Control* sender);
    void onBrowseOutputFolder(platform::Control* sender);
    void onCoutDownStepperChanged(platform::Control* sender);
    void onCapturemouseClicked(platform::Control* sender);
    void onOpenRecordMovieChanged(platform::Control* sender);
    void onAddToConvertListChanged(platform::Control* sender);
    void onSettingPannelOKClick(platform::Control* sender);
    void onSettingPannelCancelClick(platform::Control* sender);

    // --- delegates
    void onAreaSelectDidFinished(DNAreaSelectWindow* window) override;
    void screenRecorder_didFinishRecordingToOutputFile(DNScreenRecorder* recorder, const std::string& path,
                                                       const std::string& error) override;
    void screenRecorder_inputDidFail(DNScreenRecorder* recorder, const std::string& message) override;
    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;

    // The movie's name for a recording started at `date`, in the user's locale.
    static std::string recordingFileName(platform::Date date, const std::string& localeIdentifier = "");
    // The region's size as the window shows it: "1440x900".
    static std::string regionSizeText(const platform::Rect& region);

    RecorderState recorderState() const { return recorderState_; }
    // In points of the main screen from its own lower-left corner, as the area selector gives it.
    const platform::Rect& recordRegion() const { return recordRegion_; }
    // The whole main screen in those coordinates.
    static platform::Rect mainScreenBounds();
    const std::vector<std::string>& recordFiles() const { return recordFiles_; }
    const std::optional<std::string>& selectedAudioDevUniqueID() const { return selectedAudioDevUniqueID_; }
    const std::shared_ptr<DNScreenRecorder>& screenRecorder() const { return screenRecorder_; }
    const std::shared_ptr<DNRecordFrame>& recordFrame() const { return recordFrame_; }
    const std::shared_ptr<DNCountDown>& countDownWindow() const { return countDown_; }
    const std::shared_ptr<DNAreaSelectWindow>& screenAreaSelector() const { return screenAreaSelector_; }

    // --- outlets, set by the interface file
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<DNCapturePreviewView> captureView;
    std::shared_ptr<platform::TextField> recordDurationField;
    std::shared_ptr<platform::Panel> settingPannel;
    std::shared_ptr<platform::PopUpButton> sessionPreset;
    std::shared_ptr<platform::Slider> maxframerateSlider;
    std::shared_ptr<platform::TextField> maxframerateField;
    std::shared_ptr<platform::PopUpButton> audioDevices;
    std::shared_ptr<platform::TextField> targetFolder;
    std::shared_ptr<platform::TextField> countdownField;
    std::shared_ptr<platform::Slider> countStepper;
    std::shared_ptr<platform::Button> captureMouse;
    std::shared_ptr<platform::Button> openRecordMovie;
    std::shared_ptr<platform::Button> addToConvertList;
    std::shared_ptr<platform::TextField> recordRegionField;
    std::shared_ptr<platform::Button> fullscreen;
    std::shared_ptr<DNButton> cropButton;
    std::shared_ptr<DNButton> StartButton;
    std::shared_ptr<DNButton> openFolderButton;
    std::shared_ptr<DNButton> settingButton;

private:
    DNSRWindowController() = default;
    std::shared_ptr<DNScreenRecorderSetting> setting() const;
    void setRecorderState(RecorderState state);
    void showAlert(const std::string& message, const std::string& informative,
                   std::function<void()> afterwards = {});
    // False when the capture refused the region, which the user has then been told.
    bool applyRegion(const platform::Rect& region);
    void stopTimers();

    std::shared_ptr<DNScreenRecorder> screenRecorder_;
    std::shared_ptr<DNRecordFrame> recordFrame_;
    std::shared_ptr<DNCountDown> countDown_;
    std::unique_ptr<platform::StatusItem> statusBarItem_;
    platform::TimerId recordDurationUpdate_ = 0;
    platform::TimerId startDelay_ = 0;
    std::optional<platform::Date> dateOfStartRecording_;
    platform::Rect recordRegion_;
    std::optional<std::string> latestRecordMovie_;
    std::vector<std::string> recordFiles_;
    std::shared_ptr<DNAreaSelectWindow> screenAreaSelector_;
    std::optional<std::string> selectedAudioDevUniqueID_;
    RecorderState recorderState_ = Idle;
    platform::ObserverToken popUpObserver_{};
};

// Registers the interface file "ScreenRecorder"; once is enough.
void DNRegisterScreenRecorderNib();
