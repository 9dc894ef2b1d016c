// Launch and quit work, the interface files the controller loads, and the settings facade.
#include "app/NXAppController.h"

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXAction.h"
#include "Utilities/Utilities.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/NXAppControllerSteps.h"
#include "app/about/NXAboutInfoController.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/loaderPanel/DNFileLoaderPanel.h"
#include "app/tagEditor/DNNodeTagEditor.h"
#include "app/updates/DNYTBUpdateController.h"
#include "controls/DNButton.h"
#include "controls/DNMenuButton.h"
#include "controls/NXSlider.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "playerModel/NXQVPlayerControl.h"
#include "playerModel/NXQVPlayerProcessControl.h"
#include "tableView/NXMediaTableView.h"

using platform::Value;

// Builds the controller's lasting parts, loads each panel from its interface file on first use,
// prepares the window at launch, and passes settings through by key. The small owner structs
// receive what an interface file creates and move it into the controller's fields, which is why
// their loaders test the field again after loading. Launch fills in buttons, menu and sliders
// before it sets up the list and the player's view, and quitting marks the controller as
// terminated before settings are saved. The settings methods keep no copy here but read and write
// the shared setting object each time.
struct NXAppController::ProgressPanelOwner : NXProgressPanelOwner {
    explicit ProgressPanelOwner(NXAppController& c) : controller(c) {}
    void setProgressController(std::shared_ptr<NXProgressController> sheet) override {
        controller.progressController = std::move(sheet);
    }
    // A plain reference is enough: the controller holds this owner through a unique_ptr, so the
    // owner goes when the controller does.
    NXAppController& controller;
};

struct NXAppController::FileLoaderOwner : DNFileLoaderOwner {
    explicit FileLoaderOwner(NXAppController& c) : controller(c) {}
    void setFileLoader(std::shared_ptr<DNFileLoader> loader) override {
        controller.fileLoader = std::move(loader);
    }
    NXAppController& controller;
};

struct NXAppController::NodeTagEditorOwner : DNNodeTagEditorOwner {
    explicit NodeTagEditorOwner(NXAppController& c) : controller(c) {}
    void setNodeTagEditor(std::shared_ptr<DNNodeTagEditor> editor) override {
        controller.nodeTagEditor = std::move(editor);
    }
    NXAppController& controller;
};

struct NXAppController::ImageEditorOwner : DNImageEditorOwner {
    explicit ImageEditorOwner(NXAppController& c) : controller(c) {}
    void setImageEditor(std::shared_ptr<DNImageEditor> editor) override {
        controller.imageEditor = std::move(editor);
    }
    NXAppController& controller;
};

struct NXAppController::VideoEditorOwner : DNVideoEditorControllerOwner {
    explicit VideoEditorOwner(NXAppController& c) : controller(c) {}
    void setVideoEditorController(std::shared_ptr<DNVideoEditorController> editor) override {
        controller.videoEditorController = std::move(editor);
    }
    NXAppController& controller;
};

struct NXAppController::DVDScanerOwner : NXDVDScanerOwner {
    explicit DVDScanerOwner(NXAppController& c) : controller(c) {}
    void setDVDScanerPanel(std::shared_ptr<NXDVDScanerPanel> panel) override {
        controller.dvdScanerPanel = std::move(panel);
    }
    NXAppController& controller;
};

// The list and a default player exist from the start, so other methods use both without null
// checks. The owners receive *this while it is still under construction, so they may only store
// the reference. Anything that needs weak_from_this or shared_from_this waits for launch, when a
// shared_ptr holds the controller.
NXAppController::NXAppController()
    : mediaFiles_(std::make_shared<std::vector<NodePtr>>()),
      qvplayerControl(std::make_shared<NXQVPlayerProcessControl>()),
      progressOwner_(std::make_unique<ProgressPanelOwner>(*this)),
      fileLoaderOwner_(std::make_unique<FileLoaderOwner>(*this)),
      nodeTagEditorOwner_(std::make_unique<NodeTagEditorOwner>(*this)),
      imageEditorOwner_(std::make_unique<ImageEditorOwner>(*this)),
      videoEditorOwner_(std::make_unique<VideoEditorOwner>(*this)),
      dvdScanerOwner_(std::make_unique<DVDScanerOwner>(*this)) {}

NXAppController::~NXAppController() {
    stopFollowingPreviewNode();
    // The notification center outlives this object. The blocks registered by doPrepertyWork would
    // find their weak pointer expired, but their registrations would stay behind without this
    // loop.
    for (platform::ObserverToken token : observers_)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    // An id of 0 means that no timer was stored.
    if (time_recoder_) platform::RunLoop::main().cancel(time_recoder_);
}

// A null player is ignored, which keeps qvplayerControl non-null for the code that uses it
// unchecked. The call only swaps the pointer: launch is what adds the player's view and reads its
// volume, so a replacement belongs before launch.
void NXAppController::setPlayer(std::shared_ptr<NXQVPlayerControl> player) {
    if (player) qvplayerControl = std::move(player);
}

// --- interface files

bool NXAppController::loadFileLoader() {
    if (fileLoader) return true;
    // Success takes both a loaded file and a loader delivered through the owner's setter. On
    // failure the field stays null, so the next request tries again.
    return platform::Nib::loadNibNamed("DNFileLoader", *fileLoaderOwner_) && fileLoader;
}

// Here the panel itself is the owner the file is loaded for. It is stored only after the load
// succeeds, so a failed attempt leaves no half-connected panel to be taken for a ready one.
bool NXAppController::loadProfileController() {
    if (profileController) return true;
    auto panel = std::make_shared<NXProfileController>();
    if (!platform::Nib::loadNibNamed("ProfilePanel", *panel)) return false;
    profileController = std::move(panel);
    return true;
}

bool NXAppController::loadProgressController() {
    if (progressController) return true;
    return platform::Nib::loadNibNamed("NXProgressPanel", *progressOwner_) && progressController;
}

bool NXAppController::loadNodeTagEditor() {
    if (nodeTagEditor) return true;
    return platform::Nib::loadNibNamed("NodeTagEditor", *nodeTagEditorOwner_) && nodeTagEditor;
}

bool NXAppController::loadImageEditor() {
    if (imageEditor) return true;
    return platform::Nib::loadNibNamed("DNImageEditor", *imageEditorOwner_) && imageEditor;
}

bool NXAppController::loadVideoEditor() {
    if (videoEditorController) return true;
    return platform::Nib::loadNibNamed("VideoEditor", *videoEditorOwner_) && videoEditorController;
}

bool NXAppController::loadDVDScanerPanel() {
    if (dvdScanerPanel) return true;
    return platform::Nib::loadNibNamed("NXDVDScaner", *dvdScanerOwner_) && dvdScanerPanel;
}

bool NXAppController::loadMainSettingController() {
    if (mainSettingController) return true;
    // This owner lives only for the call; the controller is moved out of it before it goes, and a
    // file that delivers none counts as a failed load.
    NXMainSettingOwner owner;
    if (!platform::Nib::loadNibNamed("MainSetting", owner) || !owner.controller) return false;
    mainSettingController = std::move(owner.controller);
    return true;
}

bool NXAppController::loadUpdateController() {
    if (u2bUpdateController) return true;
    DNYTBUpdateOwner owner;
    if (!platform::Nib::loadNibNamed("TYTBUpdateForm", owner) || !owner.controller) return false;
    u2bUpdateController = std::move(owner.controller);
    return true;
}

bool NXAppController::loadAboutInfoController() {
    if (aboutInfoController) return true;
    auto about = std::make_shared<NXAboutInfoController>();
    if (!platform::Nib::loadNibNamed("NXAboutPanel", *about)) return false;
    // The two macros give the time at which this source file was compiled, so a build that does
    // not recompile it keeps the earlier stamp.
    about->buildStamp = KeloVideoZadodededAppDelegate::buildStamp(__DATE__, __TIME__);
    aboutInfoController = std::move(about);
    return true;
}

// --- launch and quit

void NXAppController::onApplicationDidFinishLaunching() {
    setupAppNotifications();
    // Merging starts switched off at every launch, whatever the last run stored; setMergeAllOff
    // clears the same key.
    platform::UserDefaults::standard().setBool(false, NXMergeExistsMediaNodeKey);
    resetMainAppViewVideoOutputFolder();

    const std::pair<std::shared_ptr<DNButton>, const char*> hoverImages[] = {
        {videoLoadButton, "load_video_clip_on.png"},
        {photoLoadButton, "load_photo_folder_on.png"},
        {youtubeDownloadButton, "you_tube_download_on.png"},
        {cameraButton, "camera_on.png"},
        {recordBUtton, "record_desktop_on.png"},
        {settingButton, "setting_on.png"},
        {checkNewButton, "check_new_version_on.png"},
        {cudaButton, "main_contact_on.png"},
        {right_run_btn, "right_run_on.png"},
        {capureSnap, "right_snapshot_on.png"},
        {openFile, "right_open_video_on.png"},
        {clearAllButton, "yt_clear_all_on.png"},
    };
    for (const auto& [button, image] : hoverImages) {
        // Buttons are outlets, and one that the interface file does not supply is skipped.
        if (button) button->setHighlightImageName(image);
    }

    if (DVDLoadButton) {
        auto menu = std::make_shared<platform::Menu>("DVDLoadMenu");
        const std::tuple<const char*, void (NXAppController::*)(platform::MenuItem*), const char*> items[] = {
            {"DVD Disc", &NXAppController::dvdLoad_Disc, "dvd_disc_nor.png"},
            {"DVD Path", &NXAppController::dvdLoad_Path, "dvd_path_nor.png"},
            {"ISO", &NXAppController::dvdLoad_ISO, "iso_nor.png"},
        };
        for (const auto& [title, action, image] : items) {
            auto item = menu->addItemWithTitle(platform::localizedString(title));
            item->setImage(platform::Image::imageNamed(image));
            // shared_from_this requires that a shared_ptr already holds the controller, so this
            // launch step cannot move into the constructor.
            item->setTarget(shared_from_this(), action);
        }
        DVDLoadButton->setMenu(menu);
    }

    // Without the box neither slider is made here, which is why playbackTimer tests durationSlider
    // before using it.
    if (rightAreaBox) {
        durationSlider = std::make_shared<NXSlider>(platform::Rect(65, 55, 183, 10));
        durationSlider->setEnabled(false);
        durationSlider->setValue(0);
        durationSlider->setTarget(shared_from_this(), &NXAppController::durationValueChanged);
        rightAreaBox->addSubview(durationSlider);
        volumeSlider = std::make_shared<NXSlider>(platform::Rect(252, 20, 76, 10));
        // The volume is read once from the player in place at this moment, so the knob starts
        // where that player stands.
        volumeSlider->setValue(qvplayerControl->currentQVPlayerVolume());
        volumeSlider->setTarget(shared_from_this(), &NXAppController::volumeValueChanged);
        rightAreaBox->addSubview(volumeSlider);
    }

    // This clears mediaFiles_, so sources must not be listed before it. It also has to come after
    // the steps that build the window's parts only in so far as they use them; the player's view
    // added next places itself once and then follows the resize observer registered here.
    doPrepertyWork();
    addPlaybackViewIfNeed();
    validateActions();
}

void NXAppController::onApplicationWillTerminate() {
    // Set before anything is saved: from here on addReplacingOtherKind drops arriving sources,
    // listWaitingReplacements lists no more, and the answer of the update check is ignored.
    private_flag.terminated = true;
    DNSetting::shareSetting()->save();
    DNProfileManager::profileManager().synchronize();
}

bool NXAppController::hasWorkInProgress() const {
    // A panel that was never loaded counts as idle, so asking does not load one.
    return (progressController && progressController->isRunning()) || (fileLoader && fileLoader->isLoading());
}

void NXAppController::stopWorkInProgress() {
    // The same tests as in hasWorkInProgress, so an idle or unloaded panel is left alone. The load
    // is cancelled before the wait for the batch begins.
    if (fileLoader && fileLoader->isLoading()) fileLoader->onCancel();
    if (progressController && progressController->isRunning()) progressController->stopAndWaitForEnd();
}

// --- settings facade

bool NXAppController::useHighQualityEngine() const {
    return DNSetting::shareSetting()->mainWindowSetting()->highQuality();
}
void NXAppController::setUseHighQualityEngine(bool on) {
    // Sends no change notice itself; setValueForKey adds the notices when the change comes by key.
    // The other setters here work the same way.
    DNSetting::shareSetting()->mainWindowSetting()->setHighQuality(on);
}
bool NXAppController::deinterlacing() const {
    return DNSetting::shareSetting()->mainWindowSetting()->deinterlacing();
}
void NXAppController::setDeinterlacing(bool on) {
    DNSetting::shareSetting()->mainWindowSetting()->setDeinterlacing(on);
}
bool NXAppController::safeMode() const {
    return DNSetting::shareSetting()->mainWindowSetting()->safemode();
}
void NXAppController::setSafeMode(bool on) {
    DNSetting::shareSetting()->mainWindowSetting()->setSafemode(on);
}

std::vector<std::int32_t> NXAppController::cpuCoresContents() const {
    std::vector<std::int32_t> cores;
    // Counts from 1 up to and including the core count: a machine with 4 cores gives 1, 2, 3, 4.
    for (int n = 1; n <= DNCPUCoreCount(); ++n) cores.push_back(n);
    return cores;
}

std::int32_t NXAppController::cpuCore() const {
    const std::int32_t stored = DNSetting::shareSetting()->mainWindowSetting()->cpuCore();
    // A stored 0 stands for all cores: with 8 cores, 0 reads as 8 while a stored 3 stays 3.
    return stored == 0 ? DNCPUCoreCount() : stored;
}

void NXAppController::setCpuCore(std::int32_t cores) {
    DNSetting::shareSetting()->mainWindowSetting()->setCpuCore(cores);
}

// Keys of this class are answered first and the rest go to the base class. A new setting needs a
// branch here and another in setValueForKey; isVideoLoading and cpuCoresContents have one only
// here because they are computed.
Value NXAppController::valueForKey(const std::string& key) const {
    if (key == "useHighQualityEngine") return useHighQualityEngine();
    if (key == "deinterlacing") return deinterlacing();
    if (key == "safeMode") return safeMode();
    if (key == "cpuCore") return cpuCore();
    if (key == "isVideoLoading") return isVideoLoading();
    if (key == "cpuCoresContents") {
        platform::Array cores;
        for (std::int32_t n : cpuCoresContents()) cores.emplace_back(n);
        return Value(std::move(cores));
    }
    return ObservableObject::valueForKey(key);
}

void NXAppController::setValueForKey(const Value& value, const std::string& key) {
    if (key == "useHighQualityEngine") {
        setUseHighQualityEngine(value.toBool());
    } else if (key == "deinterlacing") {
        setDeinterlacing(value.toBool());
    } else if (key == "safeMode") {
        setSafeMode(value.toBool());
    } else if (key == "cpuCore") {
        setCpuCore(static_cast<std::int32_t>(value.toInteger()));
    } else {
        ObservableObject::setValueForKey(value, key);
        // Leaves before the notices below, so a key handled by the base class gets none from this
        // method.
        return;
    }
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

bool NXAppController::isVideoLoading() const {
    // False only between the player's start and its first playing. An idle player gives !(false &&
    // ...), which is true, and a playing one gives !(true && false), also true; a started player
    // that is not yet playing gives !(true && true), which is false.
    return !(qvplayerControl->isPlayerBegin() && !qvplayerControl->isPlayerStartedPlaying());
}

// The value is computed from the player's state and not stored, so the step that alters that state
// runs between the two notices. An empty function is allowed and sends just the pair.
void NXAppController::announceVideoLoading(const std::function<void()>& change) {
    willChangeValueForKey("isVideoLoading");
    if (change) change();
    didChangeValueForKey("isVideoLoading");
}

// --- shared steps

NXAppController::NodePtr NXAppController::topLevelNodeAtPath(const std::shared_ptr<NXMediaPath>& path) const {
    // The sign is tested before the index becomes unsigned. With 3 sources, index 2 gives the last
    // one, while 3 or -1 gives null, as does any index into an empty list.
    if (!path || path->mainIndex() < 0 ||
        static_cast<std::size_t>(path->mainIndex()) >= mediaFiles_->size()) {
        return nullptr;
    }
    return (*mediaFiles_)[static_cast<std::size_t>(path->mainIndex())];
}

std::shared_ptr<NXAction> NXAppController::actionFor(void (NXAppController::*step)(const NodePtr&)) {
    // The target gets a weak pointer, so handing the action to a loader does not by itself extend
    // the controller's life.
    auto target = std::make_shared<NXAppControllerObjectStep<NXBasicMediaNode>>(weak_from_this(), step);
    return NXAction::actionWithTarget(target, &NXAppControllerObjectStep<NXBasicMediaNode>::run);
}

std::shared_ptr<NXAction> NXAppController::actionFor(void (NXAppController::*step)()) {
    std::weak_ptr<NXAppController> weak = weak_from_this();
    auto target = std::make_shared<NXAppControllerStep>([weak, step] {
        // The locked pointer keeps the controller alive until the step returns; if the controller
        // is already gone, the action does nothing.
        if (auto controller = weak.lock()) ((*controller).*step)();
    });
    return NXAction::actionWithTarget(target, &NXAppControllerStep::run);
}

void NXAppController::showAlertSheet(const std::string& message, const std::string& informative,
                                     bool critical) {
    // The log keeps what the user was told, in English whatever the interface language.
    DNLog("Alert: %s %s", message.c_str(), informative.c_str());
    // Callers pass the English text, which also serves as the lookup key, so it must not be
    // translated beforehand.
    auto alert = platform::Alert::alertWithMessageText(platform::localizedString(message),
                                                       platform::localizedString("OK"), {}, {},
                                                       platform::localizedString(informative));
    if (critical) alert->setAlertStyle(platform::AlertStyle::Critical);
    // The answer is not used, as OK is the only button. The capture keeps the alert alive for as
    // long as the callback is held.
    alert->beginSheetModalForWindow(mainWindow.get(), [alert](platform::ModalResponse) {});
}
