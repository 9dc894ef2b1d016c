/*
 * Runs the camera recorder window from the choice of devices to the finished movie.
 * getReadyToRecord creates the capture session, whose handlers feed the picture, the level meter
 * and the alerts. A recording is written to a temporary file; stopping it only asks the session to
 * finish, and recordingDidFinish then moves the movie into the recordings folder. Between those
 * two moments finishing_ is set and no new recording can start. Observed values change between
 * willChangeValueForKey and didChangeValueForKey, which the window's bindings depend on.
 * endRecordingWhatever releases the session, timer and device watcher, both on closing and on
 * destruction.
 */
#include "camera/NXCameraRecorderController.h"

#include <cmath>
#include <filesystem>

#include "Utilities/DNLogger.h"
#include "Utilities/DNRecordingName.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXCameraRecorderSetting.h"
#include "Utilities/Utilities.h"
#include "camera/NXCameraTransformers.h"
#include "camera/NXTimerRemaidView.h"
#include "camera/NXWaveView.h"
#include "controls/DNButton.h"
#include "controls/DNFolderAlerts.h"
#include "platform/capture/CaptureSession.h"
#include "platform/capture/DeviceWatcher.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "screenrecord/DNCapturePreviewView.h"

using platform::localizedString;
using platform::capture::PixelSize;

namespace {

// The clock shows whole seconds, so looking twice a second keeps it no more than about half a
// second behind.
constexpr double kTimeDisplayInterval = 0.5;

bool listed(const std::vector<platform::capture::CaptureDevice>& devices, const std::string& uniqueId) {
    for (const auto& device : devices)
        if (device.uniqueId == uniqueId) return true;
    return false;
}

// Whether the file is larger than the room left on the folder's disk.
bool doesNotFitBeside(const std::string& file, const std::string& folder) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(file, failed);
    // A size or disk that cannot be read counts as fitting, so recordingDidFinish then reports the
    // failed move itself and does not claim that the disk is full.
    if (failed) return false;
    const auto room = std::filesystem::space(folder, failed);
    return !failed && room.available < size;
}

}  // namespace

// The controller is put into a shared_ptr before the interface is loaded, because building it
// calls shared_from_this. The result is null when loading fails or leaves no window. No capture
// device is opened here; that waits for getReadyToRecord.
std::shared_ptr<NXCameraRecorderController> NXCameraRecorderController::create() {
    NXRegisterCameraRecordNib();
    std::shared_ptr<NXCameraRecorderController> controller(new NXCameraRecorderController());
    if (!platform::Nib::loadNibNamed("NXCameraRecord", *controller) || !controller->window_) return nullptr;
    controller->windowDidLoad();
    return controller;
}

NXCameraRecorderController::~NXCameraRecorderController() {
    // The bindings refer to this object, so they go first, while it is still whole. By now the
    // weak references held by the session's handlers can no longer be locked.
    bindings.clear();
    endRecordingWhatever();
}

std::shared_ptr<NXCameraRecorderSetting> NXCameraRecorderController::setting() const {
    return DNSetting::shareSetting()->cameraSetting();
}

std::string NXCameraRecorderController::recordingFileName(platform::Date date,
                                                          const std::string& localeIdentifier) {
    return DNRecordingFileName("Kelo Camera Recorder", date, localeIdentifier);
}

void NXCameraRecorderController::windowDidLoad() {
    window_->setTitle(DNAppName() + localizedString(" - Video Recorder"));
    setStartButtonImages("blue");
    openRecorderTarget->setNormalImage(platform::Image::imageNamed("sr_open_folder_nor.png"));
    openRecorderTarget->setHighlightImage(platform::Image::imageNamed("sr_open_folder_on.png"));
    openRecorderTarget->setToolTip(localizedString("Open"));
    settingRecorder->setNormalImage(platform::Image::imageNamed("CR_setting_nor.png"));
    settingRecorder->setHighlightImage(platform::Image::imageNamed("CR_setting_on.png"));
    settingRecorder->setToolTip(localizedString("Setting"));
    timeRecordView->setBackgroundImageName("CR_timer_background.png");
    // The controller owns the window, so the window gets only a weak reference back; a shared one
    // could keep both alive for good.
    window_->setDelegate(weak_from_this());
    updateControls();
}

void NXCameraRecorderController::setStartButtonImages(const char* colour) {
    const std::string stem = std::string("CR_video_") + colour;
    startAndStop->setNormalImage(platform::Image::imageNamed(stem + "_nor.png"));
    startAndStop->setAlternateImage(platform::Image::imageNamed(stem + "_down.png"));
    startAndStop->setHighlightImage(platform::Image::imageNamed(stem + "_on.png"));
}

// The message is translated here, so callers pass the untranslated key. The informative text is
// shown as it comes and must be translated by the caller; an empty one is replaced by a space.
void NXCameraRecorderController::showAlert(const std::string& message, const std::string& informative) {
    auto alert = platform::Alert::alertWithMessageText(localizedString(message), localizedString("OK"), "",
                                                       "", informative.empty() ? " " : informative);
    alert->setAlertStyle(platform::AlertStyle::Critical);
    alert->beginSheetModalForWindow(window_.get(), [](platform::ModalResponse) {});
}

// --- capture

void NXCameraRecorderController::getReadyToRecord() {
    // Calling this again while a session exists changes nothing, so the timer and the watcher are
    // not made twice. After endRecordingWhatever has dropped the session, the next call prepares
    // everything afresh.
    if (!captureSession_) prepareForRecording();
}

// The handlers are installed before any device is chosen, so the first frames and an early failure
// already have somewhere to go. The device lists are read before the selection too, because
// choosing a camera calls updateControls, which looks at videoDevices_.
void NXCameraRecorderController::prepareForRecording() {
    captureSession_ = platform::capture::CaptureSession::create();
    captureSession_->setPreviewMirrored(true);
    captureSession_->setPlaybackVolume(setting()->volume());
    // The session belongs to the controller and keeps these handlers, so they hold the controller
    // and its views weakly; shared pointers would form a circle.
    std::weak_ptr<NXCameraRecorderController> weak = weak_from_this();
    std::weak_ptr<DNCapturePreviewView> preview = recodQTCaptureView;
    captureSession_->setPreviewHandler([preview](const platform::PixelImage& frame) {
        if (auto view = preview.lock()) view->setFrameImage(frame.toImage());
    });
    std::weak_ptr<NXWaveView> meter = audioLevelView;
    captureSession_->setLevelHandler([meter](float peak) {
        if (auto view = meter.lock()) view->setLevel(peak);
    });
    captureSession_->setInputFailedHandler([weak](const std::string& message) {
        if (auto self = weak.lock()) self->inputDidFail(message);
    });
    captureSession_->setFinishedHandler([weak](const std::string& path, const std::string& error) {
        if (auto self = weak.lock()) self->recordingDidFinish(path, error);
    });

    videoDevices_ = platform::capture::cameras();
    audioDevices_ = platform::capture::soundInputs();
    // The last device listed is the one taken at first: with cameras A and B, B is chosen. An
    // empty list selects nothing.
    if (!videoDevices_.empty()) setSelectedVideoDevice(videoDevices_.back().uniqueId);
    if (!audioDevices_.empty()) setSelectedAudioDevice(audioDevices_.back().uniqueId);
    watcher_ = std::make_unique<platform::capture::DeviceWatcher>([weak] {
        if (auto self = weak.lock()) self->refreshDevices();
    });
    audioLevelTimer_ = platform::RunLoop::main().scheduleRepeatingTimer(kTimeDisplayInterval, [weak] {
        if (auto self = weak.lock()) self->updateAudioLevelCallback();
    });
    // This change notice is what fills the size pop-up. Until then valueForKey gives an empty
    // value for the key, as the list has no sizes.
    willChangeValueForKey("videoResolutions");
    videoResolutions_.clear();
    for (const auto& row : NXCameraResolutions()) videoResolutions_.push_back(row.size);
    didChangeValueForKey("videoResolutions");
    audioLevelView->startRendering();
    buildDeviceMenus();
    updateControls();
}

// Runs when devices come or go and after an input has failed. A chosen device that is still listed
// is left untouched, one that has gone is deselected, and a new one only appears in the menu
// without being chosen.
void NXCameraRecorderController::refreshDevices() {
    if (!captureSession_) return;
    videoDevices_ = platform::capture::cameras();
    audioDevices_ = platform::capture::soundInputs();
    if (auto camera = selectedVideoDevice(); camera && !listed(videoDevices_, *camera)) {
        // What was recorded until the camera went is kept.
        if (isRecording()) setRecording();
        // setSelectedVideoDevice does nothing during a recording, which is why the recording is
        // stopped before this call.
        setSelectedVideoDevice({});
    }
    // The loss of a sound input alone does not stop a recording: while one is running,
    // setSelectedAudioDevice returns without touching the inputs.
    if (auto sound = selectedAudioDevice(); sound && !listed(audioDevices_, *sound))
        setSelectedAudioDevice({});
    buildDeviceMenus();
    updateControls();
}

// The choice is not stored separately but read from the session, so a camera that could not be
// opened reads as none.
std::optional<std::string> NXCameraRecorderController::selectedVideoDevice() const {
    if (!captureSession_ || !captureSession_->hasPictureInput()) return std::nullopt;
    return captureSession_->cameraId();
}

std::optional<std::string> NXCameraRecorderController::selectedAudioDevice() const {
    if (!captureSession_ || !captureSession_->hasSoundInput()) return std::nullopt;
    return captureSession_->soundInputId();
}

// The old camera is removed before the new one is tried, so a failure leaves no camera at all,
// with the reason in cameraFailure_ for updateControls to show. An empty identifier only removes.
// During a recording the call is ignored, as its picture must not change source.
void NXCameraRecorderController::setSelectedVideoDevice(const std::optional<std::string>& uniqueId) {
    if (!captureSession_ || isRecording()) return;
    willChangeValueForKey("hasRecordingDevice");
    captureSession_->removePictureInput();
    // Without this the last frame of the old camera would stay on screen behind the message.
    recodQTCaptureView->setFrameImage({});
    cameraFailure_.clear();
    std::string error;
    if (uniqueId && !captureSession_->setCameraInput(*uniqueId, error)) {
        DNLog("Camera recorder: the camera %s cannot be used: %s", uniqueId->c_str(), error.c_str());
        cameraFailure_ = error;
    }
    didChangeValueForKey("hasRecordingDevice");
    updateControls();
}

void NXCameraRecorderController::setSelectedAudioDevice(const std::optional<std::string>& uniqueId) {
    if (!captureSession_ || isRecording()) return;
    willChangeValueForKey("hasRecordingDevice");
    captureSession_->removeSoundInput();
    std::string error;
    if (uniqueId && !captureSession_->setSoundInput(*uniqueId, error))
        DNLog("Camera recorder: the sound input %s cannot be used: %s", uniqueId->c_str(), error.c_str());
    // With no sound input there are no further levels to bring the meter down, so it is set to
    // zero by hand.
    if (!captureSession_->hasSoundInput()) audioLevelView->setLevel(0);
    didChangeValueForKey("hasRecordingDevice");
}

// Either input is enough here, whereas the start button in updateControls asks for a picture
// input.
bool NXCameraRecorderController::hasRecordingDevice() const {
    return captureSession_ && (captureSession_->hasPictureInput() || captureSession_->hasSoundInput());
}

void NXCameraRecorderController::inputDidFail(const std::string& message) {
    DNLog("Camera recorder: %s", message.c_str());
    showAlert("The camera recorder lost an input.", message);
    refreshDevices();
}

// The first condition that holds decides the message, so its order matters: with no camera
// connected the user reads that, even if an earlier failure is still noted in cameraFailure_.
void NXCameraRecorderController::updateControls() {
    if (!captureSession_)
        previewMessage_.clear();
    else if (videoDevices_.empty())
        previewMessage_ = localizedString("No camera is connected.");
    else if (!cameraFailure_.empty())
        previewMessage_ = localizedString("The camera cannot be used.") + "\n" + cameraFailure_;
    else if (!captureSession_->hasPictureInput())
        previewMessage_ = localizedString("Choose a camera to see its picture.");
    else
        previewMessage_.clear();
    previewMessageField->setStringValue(previewMessage_);
    previewMessageField->setHidden(previewMessage_.empty());
    const bool busy = isRecording() || finishing_;
    // During a recording this button is the way to stop, so it stays enabled then even without a
    // picture input. It is off while the movie is being finished, when setRecording would ignore
    // it anyway.
    startAndStop->setEnabled(!finishing_ &&
                             (isRecording() || (captureSession_ && captureSession_->hasPictureInput())));
    // Devices and size are locked from the start of a recording until its movie is finished. The
    // volume slider is not in this list and can still be moved.
    for (const auto& control : {videoDevicePopUp, audioDevicePopUp, resolutionPopUp})
        control->setEnabled(!busy && captureSession_);
    settingRecorder->setEnabled(!busy);
}

// --- recording

bool NXCameraRecorderController::isRecording() const {
    return captureSession_ && captureSession_->isRecording();
}

void NXCameraRecorderController::onRecord(platform::Control*) {
    setRecording();
}

// The argument is not used: each call switches to the other state, starting when idle and stopping
// when recording. While a movie is being finished the call does nothing.
void NXCameraRecorderController::setRecording(bool) {
    if (!captureSession_ || finishing_) return;
    // The recording goes to a temporary file first: a recordings folder that takes no files would
    // otherwise show only once the whole recording had been made.
    if (!isRecording() && DNRefuseOutputFolderBeforeStart(setting()->defaultTargetPlace(), window_.get()))
        return;
    willChangeValueForKey("recording");
    if (isRecording()) {
        // The flag is set before the stop request. If the finish handler ran first,
        // recordingDidFinish would clear the flag and this line would then set it with nothing
        // left to clear it.
        finishing_ = true;
        captureSession_->stopRecording();
    } else {
        timeRecordView->setTimeSeconds(0);
        // Made and opened in one step, so no other program can take the name in between.
        const std::string temporary = platform::makeUniqueTemporaryFile("QTRecorder_", ".mov");
        std::string error;
        if (temporary.empty()) {
            error = localizedString("No temporary file can be made.");
        } else if (captureSession_->startRecording(temporary, error)) {
            setStartButtonImages("red");
        } else {
            // The temporary file already exists at this point, so a failed start has to delete it
            // or each attempt would leave one behind.
            platform::FileManager::removeItem(temporary);
        }
        // Both kinds of failure, no temporary file and a session that would not start, meet here.
        // The change notice below is still sent, and observers then read that nothing is being
        // recorded.
        if (!error.empty()) {
            DNLog("Camera recorder: cannot start recording: %s", error.c_str());
            showAlert("The recording could not be started.", error);
        }
    }
    didChangeValueForKey("recording");
    updateControls();
}

// This drives the clock; the sound level reaches the meter through the session's level handler.
// Rounding down shows only completed seconds, so 59.9 gives 59.
void NXCameraRecorderController::updateAudioLevelCallback() {
    if (!isRecording()) return;
    const double seconds = captureSession_->recordedSeconds();
    if (seconds > 0) timeRecordView->setTimeSeconds(static_cast<std::uint32_t>(std::floor(seconds)));
}

// The idle state is restored before the result is looked at, so the window is usable again
// whatever went wrong. Each failure returns before lastRecordedFile_ is set, which therefore still
// names the last recording that was moved successfully.
void NXCameraRecorderController::recordingDidFinish(const std::string& path, const std::string& error) {
    willChangeValueForKey("recording");
    finishing_ = false;
    timeRecordView->setTimeSeconds(0);
    setStartButtonImages("blue");
    didChangeValueForKey("recording");
    updateControls();
    if (!error.empty()) {
        // An incomplete movie stays where it was written and is neither opened nor listed.
        DNLog("Camera recorder: the recording %s failed: %s", path.c_str(), error.c_str());
        std::string where;
        if (std::filesystem::exists(path))
            where = "\n" + localizedString("What was recorded is kept in:") + "\n" + path;
        showAlert("The recording could not be completed.", error + where);
        return;
    }
    const std::string folder = setting()->defaultTargetPlace();
    std::string failure;
    if (!std::filesystem::is_directory(folder) && !DNCreateDirectory(folder))
        failure = localizedString("The recordings folder cannot be made:") + " " + folder;
    // The name is worked out even if the folder could not be made; the move below is then skipped
    // because failure already has text.
    const std::string destination = DNUniqueFilePath(folder, recordingFileName(platform::Date::now()));
    if (failure.empty() && !platform::FileManager::moveItem(path, destination, &failure) && failure.empty())
        failure = destination;
    // The text of failure is also the sign that something failed. That is why a move that gives no
    // reason gets the destination path as its text: left empty, it would pass for a success.
    if (!failure.empty()) {
        // The movie stays whole where it was recorded; nothing that does not exist is handed on.
        DNLog("Camera recorder: cannot move %s to %s: %s", path.c_str(), destination.c_str(),
              failure.c_str());
        const std::string kept = localizedString("What was recorded is kept in:") + "\n" + path;
        // A movie of 3 GB with 2 GB free in the recordings folder gets the message about the full
        // disk. Other causes show the reason given by the failed step.
        if (doesNotFitBeside(path, folder)) {
            showAlert("The disk of the recordings folder is full.",
                      folder + "\n\n" + kept + "\n\n" +
                          localizedString("Move it from there to a disk with room for it."));
        } else {
            showAlert("The recording could not be moved into the recordings folder.", failure + "\n" + kept);
        }
        return;
    }
    // The temporary file was made for its owner alone; the recording is the user's like any output.
    if (std::string why; !platform::FileManager::giveNewFilePermissions(destination, &why))
        DNLog("Camera recorder: %s", why.c_str());
    // Permissions that could not be set are only logged; the movie is already in place and counts
    // as finished.
    lastRecordedFile_ = destination;
    if (setting()->isFinishedOpenIt()) platform::Workspace::shared().openFile(destination);
    if (setting()->isShowInFinder()) platform::Workspace::shared().selectFile(destination);
}

// The list holds one file at most, since each successful recording replaces the one before it.
std::vector<std::string> NXCameraRecorderController::fileListNeedToConvert() const {
    if (!setting()->isAutoAdd2ConvertList() || !lastRecordedFile_) return {};
    return {*lastRecordedFile_};
}

void NXCameraRecorderController::openRecordTargetFolder(platform::Control*) {
    // If the last recording has since been deleted or moved away, the recordings folder is opened
    // in its place.
    if (lastRecordedFile_ && std::filesystem::exists(*lastRecordedFile_)) {
        platform::Workspace::shared().selectFile(*lastRecordedFile_);
        return;
    }
    platform::Workspace::shared().openFile(setting()->defaultTargetPlace());
}

// --- values for the bindings

PixelSize NXCameraRecorderController::resolution() const {
    return captureSession_ ? captureSession_->maximumSize() : PixelSize{};
}

void NXCameraRecorderController::setResolution(PixelSize size) {
    if (!captureSession_) return;
    // The key has to be "resolutions", the name the pop-up's binding listens to, although the
    // value is a single size.
    willChangeValueForKey("resolutions");
    captureSession_->setMaximumSize(size);
    didChangeValueForKey("resolutions");
}

float NXCameraRecorderController::audioPreviewVolume() const {
    return setting()->volume();
}

void NXCameraRecorderController::setAudioPreviewVolume(float volume) {
    willChangeValueForKey("audioPreviewVolume");
    // The finite test comes before the clamp because NaN compares false with both limits and would
    // pass through it. So 1.7 becomes 1, while NaN and infinity become 0.
    volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    // The volume is stored even when there is no session; prepareForRecording hands it to the next
    // one.
    setting()->setVolume(volume);
    if (captureSession_) captureSession_->setPlaybackVolume(volume);
    didChangeValueForKey("audioPreviewVolume");
}

// These values are worked out on request from the session and the settings, so the base class
// cannot supply them; other keys go to it. With no sizes loaded, "videoResolutions" gives an empty
// value and not an empty array.
platform::Value NXCameraRecorderController::valueForKey(const std::string& key) const {
    if (key == "videoResolutions") {
        if (videoResolutions_.empty()) return {};
        platform::Value sizes = platform::Value::array();
        for (const auto& size : videoResolutions_) sizes.append(NXSizeValue(size));
        return sizes;
    }
    if (key == "resolutions") return NXSizeValue(resolution());
    if (key == "audioPreviewVolume") return platform::Value(audioPreviewVolume());
    if (key == "recording") return platform::Value(isRecording());
    if (key == "hasRecordingDevice") return platform::Value(hasRecordingDevice());
    return ObservableObject::valueForKey(key);
}

void NXCameraRecorderController::setValueForKey(const platform::Value& value, const std::string& key) {
    if (key == "resolutions")
        setResolution(NXSizeFromValue(value));
    else if (key == "audioPreviewVolume")
        setAudioPreviewVolume(static_cast<float>(value.toReal()));
    else if (key == "recording")
        setRecording();
    else
        ObservableObject::setValueForKey(value, key);
}

// --- closing

bool NXCameraRecorderController::windowShouldClose(platform::Window&) {
    // Closing drops the finish handler, and without it the movie would stay in its temporary file
    // instead of being moved to the recordings folder. So closing is refused until
    // recordingDidFinish has run.
    if (!isRecording() && !finishing_) return true;
    showAlert("Please stop video recording before leaving the camera recorder.", " ");
    return false;
}

void NXCameraRecorderController::windowWillClose(platform::Window&) {
    // The devices are released before the notification goes out, so its observers find the session
    // already gone.
    endRecordingWhatever();
    platform::NotificationCenter::defaultCenter().post(NXCameraRecorderWindowWillCloseNotification);
}

// This runs when the window closes and again on destruction, so each step allows for having been
// done already: the timer is reset to 0 and an absent session ends the method. The meter is tested
// because the controller may be destroyed after its interface failed to load.
void NXCameraRecorderController::endRecordingWhatever() {
    if (audioLevelTimer_) platform::RunLoop::main().cancel(audioLevelTimer_);
    audioLevelTimer_ = 0;
    watcher_.reset();
    if (audioLevelView) audioLevelView->stopRendering();
    if (!captureSession_) return;
    // The handlers are taken off before the inputs are removed, so that nothing the session
    // reports while it is being taken apart reaches the window.
    captureSession_->setPreviewHandler({});
    captureSession_->setLevelHandler({});
    captureSession_->setInputFailedHandler({});
    captureSession_->setFinishedHandler({});
    captureSession_->removePictureInput();
    captureSession_->removeSoundInput();
    captureSession_.reset();
}
