// NXCameraRecorderController: the camera recorder as the user sees it. Its window shows the
// chosen camera's live picture mirrored left to right, a level meter of the chosen sound input,
// the elapsed time, a record/stop button, a button that shows the recordings and one for the
// settings sheet, with pop-ups for the camera, the sound input and the largest recorded size and
// a slider for the volume at which the captured sound is played back. Cameras plugged in or
// pulled out show up at once; without one the window says so.
//
// A recording goes to a fresh temporary file first and, once complete, is moved into the
// recordings folder under a dated name that no other file has. It may then be opened or shown
// and, when the window closes, handed to the media list.
//
// The main window makes the controller from the interface file "NXCameraRecord", flips over to
// its window and calls getReadyToRecord; "NXCameraRecorderWindowWillCloseNotification" tells it to
// flip back and take fileListNeedToConvert. Main thread only; hold it by shared_ptr.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CaptureDevices.h"
#include "platform/capture/CapturePresets.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Forward.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Window.h"

class DNButton;
class DNCapturePreviewView;
class NXCameraRecorderSetting;
class NXTimerRemaidView;
class NXWaveView;

namespace platform::capture {
class CaptureSession;
class DeviceWatcher;
}  // namespace platform::capture

inline constexpr const char* NXCameraRecorderWindowWillCloseNotification =
    "NXCameraRecorderWindowWillCloseNotification";

class NXCameraRecorderController : public platform::NibOwner,
                                   public platform::ObservableObject,
                                   public platform::WindowDelegate,
                                   public std::enable_shared_from_this<NXCameraRecorderController> {
public:
    // Builds the window from the interface file "NXCameraRecord"; null when it cannot be built.
    static std::shared_ptr<NXCameraRecorderController> create();
    ~NXCameraRecorderController() override;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    void windowDidLoad();

    // --- called by the main window
    // Starts capture: the last camera and the last sound input listed are chosen.
    void getReadyToRecord();
    // The last recording moved into the folder when it is to go to the media list; else empty.
    std::vector<std::string> fileListNeedToConvert() const;

    // --- devices
    const std::vector<platform::capture::CaptureDevice>& videoDevices() const { return videoDevices_; }
    const std::vector<platform::capture::CaptureDevice>& audioDevices() const { return audioDevices_; }
    std::optional<std::string> selectedVideoDevice() const;
    std::optional<std::string> selectedAudioDevice() const;
    // None removes the input. A device that cannot be opened stays unchosen and the window says why.
    void setSelectedVideoDevice(const std::optional<std::string>& uniqueId);
    void setSelectedAudioDevice(const std::optional<std::string>& uniqueId);
    bool hasRecordingDevice() const;
    // Reads the lists again; a chosen device no longer listed is given up, a new one not chosen.
    void refreshDevices();
    // What the preview says instead of a picture; empty while a camera is chosen.
    const std::string& previewMessage() const { return previewMessage_; }

    // --- recording
    bool isRecording() const;
    // Starts a recording, or ends the running one; the argument is not looked at.
    void setRecording(bool ignored = true);
    // Whether a stopped recording is still being finished.
    bool isFinishing() const { return finishing_; }
    // The movie's name for a recording finished at `date`, in the user's locale.
    static std::string recordingFileName(platform::Date date, const std::string& localeIdentifier = "");
    // Where a complete recording went; empty when none has been moved into the folder.
    const std::optional<std::string>& lastRecordedFile() const { return lastRecordedFile_; }
    // The recording at `path` has ended; `error` says why it is incomplete.
    void recordingDidFinish(const std::string& path, const std::string& error);
    // The whole seconds recorded go to the time display (the 0.5 s timer calls it).
    void updateAudioLevelCallback();
    // The largest size recorded; zero for no limit.
    platform::capture::PixelSize resolution() const;
    void setResolution(platform::capture::PixelSize size);
    float audioPreviewVolume() const;
    void setAudioPreviewVolume(float volume);

    // Keys for the interface file's bindings: "videoResolutions", "resolutions",
    // "audioPreviewVolume", "recording", "hasRecordingDevice".
    platform::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const platform::Value& value, const std::string& key) override;

    // --- actions of the window and its sheet
    void onRecord(platform::Control* sender);
    void openRecordTargetFolder(platform::Control* sender);
    void recorderRequestSetting(platform::Control* sender);
    void endRecorderSettingSheet(platform::Control* sender);
    void chooseRecordTargetFolder(platform::Control* sender);
    void onVideoDeviceChosen(platform::Control* sender);
    void onAudioDeviceChosen(platform::Control* sender);
    void onFinishedOpenItChanged(platform::Control* sender);
    void onShowInFinderChanged(platform::Control* sender);
    void onAutoAddChanged(platform::Control* sender);

    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;

    // --- outlets, set by the interface file
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<DNCapturePreviewView> recodQTCaptureView;
    std::shared_ptr<platform::TextField> previewMessageField;
    std::shared_ptr<NXWaveView> audioLevelView;
    std::shared_ptr<platform::Panel> settingPanel;
    std::shared_ptr<NXTimerRemaidView> timeRecordView;
    std::shared_ptr<DNButton> startAndStop;
    std::shared_ptr<DNButton> openRecorderTarget;
    std::shared_ptr<DNButton> settingRecorder;
    std::shared_ptr<platform::PopUpButton> videoDevicePopUp;
    std::shared_ptr<platform::PopUpButton> audioDevicePopUp;
    std::shared_ptr<platform::PopUpButton> resolutionPopUp;
    std::shared_ptr<platform::Slider> volumeSlider;
    std::shared_ptr<platform::TextField> targetFolderField;
    std::shared_ptr<platform::Button> finishedOpenItBox;
    std::shared_ptr<platform::Button> showInFinderBox;
    std::shared_ptr<platform::Button> autoAddBox;
    std::vector<std::shared_ptr<platform::Binding>> bindings;

private:
    NXCameraRecorderController() = default;
    std::shared_ptr<NXCameraRecorderSetting> setting() const;
    void prepareForRecording();
    void endRecordingWhatever();
    void inputDidFail(const std::string& message);
    void buildDeviceMenus();
    void updateControls();
    void setStartButtonImages(const char* colour);
    void showAlert(const std::string& message, const std::string& informative);

    std::shared_ptr<platform::capture::CaptureSession> captureSession_;
    std::unique_ptr<platform::capture::DeviceWatcher> watcher_;
    std::vector<platform::capture::CaptureDevice> videoDevices_;
    std::vector<platform::capture::CaptureDevice> audioDevices_;
    std::vector<platform::capture::PixelSize> videoResolutions_;
    platform::TimerId audioLevelTimer_ = 0;
    std::optional<std::string> lastRecordedFile_;
    std::string previewMessage_;
    std::string cameraFailure_;  // why the chosen camera could not be opened
    bool finishing_ = false;
};

// Registers the interface file "NXCameraRecord" and the size transformers; once is enough.
void NXRegisterCameraRecordNib();
