/*
 * Runs the recorder window through Idle, CountingDown and Recording and back to Idle. A start
 * request checks the folder, makes the recorder if there is none and shows the count-down, whose
 * action leads through a short delay to readyStartRecording(). Stopping puts the window back,
 * while the finished movie arrives separately through the recorder's delegate call. Timers, alerts
 * and the count-down hold the controller weakly, so each callback first checks that it still
 * exists.
 */
#include "screenrecord/DNSRWindowController.h"

#include <cmath>
#include <filesystem>

#include "Utilities/DNLogger.h"
#include "Utilities/DNRecordingName.h"
#include "Utilities/DNScreenRecorderSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "controls/DNButton.h"
#include "controls/DNFolderAlerts.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Screen.h"
#include "platform/kit/StatusItem.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "screenrecord/DNCapturePreviewView.h"
#include "screenrecord/DNCountDown.h"
#include "screenrecord/DNRecordFrame.h"

using platform::localizedString;
using platform::Rect;

namespace {

// How long after the count-down's last number the recording starts.
constexpr double kStartDelay = 1.5;

// A stem such as "sr_crop" stands for sr_crop_nor.png and sr_crop_on.png; the _down picture is
// optional and is set only if it loads.
void setButtonImages(DNButton& button, const std::string& stem) {
    button.setNormalImage(platform::Image::imageNamed(stem + "_nor.png"));
    button.setHighlightImage(platform::Image::imageNamed(stem + "_on.png"));
    if (auto down = platform::Image::imageNamed(stem + "_down.png")) button.setAlternateImage(down);
}

}  // namespace

// Loading and set-up happen here and not in the constructor, because weak_from_this() gives a
// usable pointer only once a shared_ptr owns the controller. Returns null if the nib does not load
// or leaves window_ unset.
std::shared_ptr<DNSRWindowController> DNSRWindowController::create() {
    DNRegisterScreenRecorderNib();
    std::shared_ptr<DNSRWindowController> controller(new DNSRWindowController());
    if (!platform::Nib::loadNibNamed("ScreenRecorder", *controller) || !controller->window_) return nullptr;
    controller->windowDidLoad();
    return controller;
}

DNSRWindowController::~DNSRWindowController() {
    stopTimers();
    if (popUpObserver_) platform::NotificationCenter::defaultCenter().removeObserver(popUpObserver_);
    // A running count-down keeps itself alive and may outlast the controller, so its action is
    // taken away.
    if (countDown_) countDown_->setAction({});
    if (recordFrame_) recordFrame_->destroyFrame();
    if (screenRecorder_) screenRecorder_->setDelegate({});
}

std::shared_ptr<DNScreenRecorderSetting> DNSRWindowController::setting() const {
    return DNSetting::shareSetting()->screenRecordSetting();
}

// Regions are measured from the main screen's own corner, hence the zero origin. A recordRegion_
// equal to this rectangle means the full screen throughout the class.
Rect DNSRWindowController::mainScreenBounds() {
    return Rect(platform::ZeroPoint, platform::Screen::mainScreen().frame().size);
}

// Rounded to the nearest whole number, so 640.6 by 480.2 reads "641x480".
std::string DNSRWindowController::regionSizeText(const Rect& region) {
    return std::to_string(std::lround(region.width())) + "x" + std::to_string(std::lround(region.height()));
}

std::string DNSRWindowController::recordingFileName(platform::Date date,
                                                    const std::string& localeIdentifier) {
    return DNRecordingFileName("Kelo Screen Recorder", date, localeIdentifier);
}

void DNSRWindowController::windowDidLoad() {
    window_->setTitle(DNAppName() + localizedString(" - Screen Recorder"));
    setButtonImages(*cropButton, "sr_crop");
    cropButton->setToolTip(localizedString("Crop Region"));
    setButtonImages(*openFolderButton, "sr_open_folder");
    openFolderButton->setToolTip(localizedString("Open"));
    setButtonImages(*settingButton, "sr_setting");
    settingButton->setToolTip(localizedString("Setting"));
    updateStartButtonImage();
    recordRegion_ = mainScreenBounds();
    recordRegionField->setStringValue(regionSizeText(recordRegion_));
    fullscreen->setState(1);
    // Done last, when the controls the delegate methods rely on are set up.
    window_->setDelegate(weak_from_this());
}

void DNSRWindowController::updateStartButtonImage() {
    setButtonImages(*StartButton, recorderState_ == Idle ? "sr_video_record" : "sr_stop_record");
}

// The state and the controls change together here, so go through this method rather than assigning
// recorderState_. The start button is disabled only during the count-down, as it serves as the
// stop button while recording; the region and the settings stay locked until Idle.
void DNSRWindowController::setRecorderState(RecorderState state) {
    recorderState_ = state;
    StartButton->setEnabled(state != CountingDown);
    cropButton->setEnabled(state == Idle);
    settingButton->setEnabled(state == Idle);
    fullscreen->setEnabled(state == Idle);
    updateStartButtonImage();
}

// Takes the untranslated message, which is looked up here, while the informative text is shown as
// given. The sheet does not block: code after a call runs at once, and whatever must wait for the
// user belongs in `afterwards`.
void DNSRWindowController::showAlert(const std::string& message, const std::string& informative,
                                     std::function<void()> afterwards) {
    auto alert = platform::Alert::alertWithMessageText(localizedString(message), localizedString("OK"), "",
                                                       "", informative.empty() ? " " : informative);
    alert->setAlertStyle(platform::AlertStyle::Critical);
    alert->beginSheetModalForWindow(window_.get(),
                                    [afterwards = std::move(afterwards)](platform::ModalResponse) {
                                        if (afterwards) afterwards();
                                    });
}

// Leaves screenRecorder_ unset on failure, which is how onStartRecord() learns of it; the alert
// has been raised here by then.
void DNSRWindowController::createCaptureRecorder() {
    std::string error;
    auto recorder = DNScreenRecorder::create(error);
    if (!recorder) {
        DNLog("Screen recorder: %s", error.c_str());
        std::weak_ptr<DNSRWindowController> weak = weak_from_this();
        showAlert("Screen Record Unavailable!", error, [weak] {
            // The window closes shortly after the alert is dismissed, not from within the alert's
            // own handler.
            platform::RunLoop::main().performAfterDelay(0.3, [weak] {
                if (auto self = weak.lock()) self->window_->close();
            });
        });
        return;
    }
    recorder->setDelegate(weak_from_this());
    recorder->addCaptureVideoPreview(captureView);
    recorder->setSessionPreset(setting()->sessionPresetIndex());
    recorder->setMaxScreenInputFramerate(setting()->maxFramerate());
    recorder->setCaptureMouseClicks(setting()->captureMouse());
    // Stored last, so that other methods never find a recorder that is only half set up.
    screenRecorder_ = recorder;
}

// Offers the newest completed recording only, though recordFiles_ keeps the earlier ones too.
// Failed recordings are never in that list.
std::vector<std::string> DNSRWindowController::fileListNeedToConvert() const {
    if (!setting()->addToConvertList() || recordFiles_.empty()) return {};
    return {recordFiles_.back()};
}

// --- region

void DNSRWindowController::onSetRecordRegion(platform::Control*) {
    if (recorderState_ != Idle) return;
    screenAreaSelector_ = std::make_shared<DNAreaSelectWindow>();
    // A region chosen before is where the next choice starts.
    if (recordRegion_ != mainScreenBounds()) {
        screenAreaSelector_->selectView()->setSelectionArea(recordRegion_);
        screenAreaSelector_->selectView()->refresh();
    }
    // The selector reports back through onAreaSelectDidFinished().
    screenAreaSelector_->setDelegate(weak_from_this());
    screenAreaSelector_->makeKeyAndOrderFront();
}

// False means the recorder refused the region and the user has been told, so the caller must not
// go on to record.
bool DNSRWindowController::applyRegion(const Rect& region) {
    recordRegion_ = region;
    recordRegionField->setStringValue(regionSizeText(recordRegion_));
    if (!screenRecorder_) return true;
    // The recorder is given an empty rectangle for the full screen.
    const Rect crop = recordRegion_ == mainScreenBounds() ? Rect() : recordRegion_;
    std::string error;
    if (screenRecorder_->addDislayInputTocaptureSession_cropRect(crop, error)) return true;
    showAlert("The screen cannot be recorded.", error);
    return false;
}

void DNSRWindowController::onAreaSelectDidFinished(DNAreaSelectWindow* selector) {
    const Rect screen = mainScreenBounds();
    // Cut to the screen: on 1920x1080 a 300x300 selection at (1800, 900) becomes 120x180. An empty
    // result counts as the full screen rather than as a recording of nothing.
    Rect region = selector->selectionArea().intersection(screen);
    const bool whole = region.isEmpty() || region == screen;
    if (whole) region = screen;
    fullscreen->setState(whole ? 1 : 0);
    // The selector's button says "Start Recording": the region is taken and the recording starts.
    if (applyRegion(region)) onStartRecord(nullptr);
}

void DNSRWindowController::onKeepFullScreen(platform::Control*) {
    if (recorderState_ != Idle) return;
    if (fullscreen->state() == 0) {
        // Unticking the box alone chooses no region: the next choice does.
        fullscreen->setState(recordRegion_ == mainScreenBounds() ? 1 : 0);
        return;
    }
    // With the full screen already chosen there is nothing to hand to the recorder.
    if (recordRegion_ == mainScreenBounds()) return;
    applyRegion(mainScreenBounds());
}

// --- recording

void DNSRWindowController::onStartRecord(platform::Control*) {
    // The same button starts and stops, so a click while recording is a request to stop.
    if (recorderState_ == Recording) {
        onStatusBarStopClicked(nullptr);
        return;
    }
    // Anything else but Idle is the count-down, during which another start must not begin a second
    // one.
    if (recorderState_ != Idle) return;
    // Said now rather than after the count-down, when the recording would fail to start.
    if (DNRefuseOutputFolderBeforeStart(setting()->targetFolder(), window_.get())) return;
    // The recorder is made at the first start and kept for later recordings.
    if (!screenRecorder_) {
        createCaptureRecorder();
        if (!screenRecorder_) return;
    }
    countDown_ = DNCountDown::countDown();
    countDown_->setCountDownNumber(static_cast<int>(setting()->countDown()));
    // Without a tray to stop from, the window stays where its button can stop the recording.
    if (platform::StatusItem::isAvailable()) window_->miniaturize();
    // Set before the count starts, so the region and the settings cannot change under it.
    setRecorderState(CountingDown);
    std::weak_ptr<DNSRWindowController> weak = weak_from_this();
    // countDown_ is owned by this controller, so a strong pointer in its action would make a cycle
    // and neither would be freed.
    countDown_->setAction([weak] {
        if (auto self = weak.lock()) self->onCountdownFinished();
    });
    countDown_->displayCountdown();
}

void DNSRWindowController::onCountdownFinished() {
    std::weak_ptr<DNSRWindowController> weak = weak_from_this();
    // The state stays CountingDown through this delay: a count of 3 ends after 3 seconds and
    // recording is attempted at about 4.5. The id is kept so that the destructor can cancel the
    // wait.
    startDelay_ = platform::RunLoop::main().performAfterDelay(kStartDelay, [weak] {
        if (auto self = weak.lock()) {
            // The call has fired, so stopTimers() must not cancel its id any more.
            self->startDelay_ = 0;
            self->readyStartRecording();
        }
    });
}

void DNSRWindowController::readyStartRecording() {
    if (!screenRecorder_) {
        setRecorderState(Idle);
        return;
    }
    auto options = setting();
    // Applied again at each start, because the recorder may date from an earlier recording and the
    // settings may have changed since.
    screenRecorder_->setSessionPreset(options->sessionPresetIndex());
    screenRecorder_->setMaxScreenInputFramerate(options->maxFramerate());
    screenRecorder_->setCaptureMouseClicks(options->captureMouse());
    std::string error;
    // "None" leaves the recording without sound; a device that has gone is left out.
    if (!screenRecorder_->setAudioDevice(selectedAudioDevUniqueID_.value_or(""), error)) {
        DNLog("Screen recorder: %s", error.c_str());
    }
    const std::string folder = options->targetFolder();
    const std::string path = DNUniqueFilePath(folder, recordingFileName(platform::Date::now()));
    // The frame, the tray item and the duration timer are made only after this succeeds, so a
    // failure has just the state and the minimized window to restore.
    if (!screenRecorder_->startRecord(path, error)) {
        DNLog("Screen recorder: cannot record into %s: %s", path.c_str(), error.c_str());
        setRecorderState(Idle);
        window_->deminiaturize();
        showAlert("The recording could not be started.", error);
        return;
    }
    // A full-screen recording has nothing outside the region to mark.
    if (recordRegion_ != mainScreenBounds()) {
        recordFrame_ = std::make_shared<DNRecordFrame>(recordRegion_);
        recordFrame_->displayFrame();
    }
    if (platform::StatusItem::isAvailable()) {
        statusBarItem_ = std::make_unique<platform::StatusItem>(
            platform::Image::imageNamed("sr_stop_record_nor.png"), localizedString("ScreenRecorder"));
        std::weak_ptr<DNSRWindowController> weak = weak_from_this();
        statusBarItem_->setAction([weak] {
            if (auto self = weak.lock()) self->onStatusBarStopClicked(nullptr);
        });
    }
    setRecorderState(Recording);
    // Set before the first update, which does nothing without a start date.
    dateOfStartRecording_ = platform::Date::now();
    std::weak_ptr<DNSRWindowController> weak = weak_from_this();
    recordDurationUpdate_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0, [weak] {
        if (auto self = weak.lock()) self->timerCallback_updateDuration();
    });
    // Called once by hand, or the field would show the previous recording's length until the first
    // tick.
    timerCallback_updateDuration();
}

void DNSRWindowController::timerCallback_updateDuration() {
    if (!dateOfStartRecording_) return;
    // Measured from the start date rather than by counting ticks, so late ticks add no error. The
    // cast drops the fraction: 61.9 seconds are shown as 61.
    const double seconds = platform::Date::now().timeIntervalSince(*dateOfStartRecording_);
    recordDurationField->setStringValue(DNTimeStringFromSeconds(static_cast<int>(seconds)));
}

// An id of 0 means no timer. Clearing both ids makes a second call harmless, as when the
// controller is destroyed after a stop.
void DNSRWindowController::stopTimers() {
    if (recordDurationUpdate_) platform::RunLoop::main().cancel(recordDurationUpdate_);
    if (startDelay_) platform::RunLoop::main().cancel(startDelay_);
    recordDurationUpdate_ = startDelay_ = 0;
}

void DNSRWindowController::onStatusBarStopClicked(platform::Control*) {
    // Reached from the tray item, the start button and the recorder's delegate call; outside
    // Recording there is nothing to stop.
    if (recorderState_ != Recording) return;
    stopTimers();
    // Without a start date, timerCallback_updateDuration() leaves the last duration standing in
    // the field.
    dateOfStartRecording_.reset();
    statusBarItem_.reset();
    screenRecorder_->stopRecord();
    if (recordFrame_) recordFrame_->destroyFrame();
    setRecorderState(Idle);
    window_->deminiaturize();
    window_->makeKeyAndOrderFront();
}

void DNSRWindowController::screenRecorder_didFinishRecordingToOutputFile(DNScreenRecorder*,
                                                                         const std::string& path,
                                                                         const std::string& error) {
    // If the state is still Recording, the timers, tray item, frame and window are put back the
    // same way as when the user stops.
    if (recorderState_ == Recording) onStatusBarStopClicked(nullptr);
    if (!error.empty()) {
        // A movie that could not be written whole is neither opened nor listed.
        DNLog("Screen recorder: the recording %s failed: %s", path.c_str(), error.c_str());
        std::string where;
        // The path is mentioned only if a partial file is really there.
        if (std::filesystem::exists(path))
            where = "\n" + localizedString("What was recorded is kept in:") + "\n" + path;
        showAlert("The recording could not be completed.", error + where);
        return;
    }
    if (setting()->openRecordMovie()) platform::Workspace::shared().openFile(path);
    // Remembered for onOpenRecordLocation(); the list below feeds fileListNeedToConvert().
    latestRecordMovie_ = path;
    recordFiles_.push_back(path);
}

// Only reports the loss: the state is untouched, so the user still decides when to stop.
void DNSRWindowController::screenRecorder_inputDidFail(DNScreenRecorder*, const std::string& message) {
    DNLog("Screen recorder: %s", message.c_str());
    showAlert("The screen recorder lost an input.", message);
}

void DNSRWindowController::onOpenRecordLocation(platform::Control*) {
    // The movie may have been moved or deleted since it was recorded; then, as before the first
    // recording, the output folder is opened instead.
    if (latestRecordMovie_ && std::filesystem::exists(*latestRecordMovie_)) {
        platform::Workspace::shared().selectFile(*latestRecordMovie_);
        return;
    }
    platform::Workspace::shared().openFile(setting()->targetFolder());
}

// --- closing

bool DNSRWindowController::windowShouldClose(platform::Window&) {
    // The count-down blocks closing as well as the recording itself, since both are states other
    // than Idle.
    if (recorderState_ == Idle) return true;
    showAlert("Please stop video recording before leaving screen recorder.", " ");
    return false;
}

void DNSRWindowController::windowWillClose(platform::Window&) {
    platform::NotificationCenter::defaultCenter().post(DNScreenRecorderWillDisappear);
}
