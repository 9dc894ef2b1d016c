// NXAppController: the main window's controller and the owner of what the user works with: the
// list of sources (`mediaFiles`, the media list's data source), the preview player driver, the
// window's controls, and every sheet and panel the window opens, each built from its interface
// file the first time it is needed and kept. The application delegate calls it at launch and at
// quit. Its operations are split over several files by concern; the class lists them under the
// name of the file that defines them.
// The controls and the window come from the interface file "MainMenu" (MainWindowNib.cpp).
// Main thread only; hold it by shared_ptr.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/preferences/NXMainSettingController.h"
#include "assistants/DNFileLoader.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Nib.h"
#include "tableView/NXMediaTableViewDelegate.h"

namespace platform {
class Button;
class ComboBox;
class Control;
class ImageView;
class Menu;
class MenuItem;
class TextField;
class View;
class Window;
}  // namespace platform
class DNButton;
class DNSRWindowController;
class NXCameraRecorderController;
class NXYoutubeControlller;
class NXAboutInfoController;
class DNMenuButton;
class DNProfile;
class NXAction;
class NXBatchConverter;
class DNImageEditor;
class DNVideoEditorController;
class DNNodeTagEditor;
class NXDVDScanerPanel;
class NXMediaTableView;
class DNYTBUpdateController;
class NXOnOffSwitchControl;
class NXProfileController;
class NXQVPlayerControl;
class NXSlider;
class DNFileNode;

// The user-defaults key of the conflict question's "do not ask again"; the merge switch keeps
// the media list's NXMergeExistsMediaNodeKey.
inline constexpr const char* kNotPressentDiffType = "_NotPressentDiffType_";

class NXAppController : public NXMediaTableViewDelegate,
                        public NXMainSettingDelegate,
                        public platform::ObservableObject,
                        public std::enable_shared_from_this<NXAppController> {
public:
    using NodePtr = std::shared_ptr<NXBasicMediaNode>;
    // Kinds of an add request: files (video files and slideshows) or a DVD.
    enum MediaKind : std::int32_t { MediaKindFiles = 0, MediaKindDVD = 1 };

    // NXAppController.cpp: launch and quit work, the settings facade
    NXAppController();
    ~NXAppController() override;
    NXAppController(const NXAppController&) = delete;
    NXAppController& operator=(const NXAppController&) = delete;

    void onApplicationDidFinishLaunching();
    void onApplicationWillTerminate();
    // Whether quitting now would stop work in progress (a batch or a load): the delegate asks
    // the user first then.
    bool hasWorkInProgress() const;
    // Stops a running batch and load and waits for them (the quit path).
    void stopWorkInProgress();

    // The settings facade (keys "useHighQualityEngine", "deinterlacing", "safeMode",
    // "cpuCoresContents", "cpuCore").
    bool useHighQualityEngine() const;
    void setUseHighQualityEngine(bool on);
    bool deinterlacing() const;
    void setDeinterlacing(bool on);
    bool safeMode() const;
    void setSafeMode(bool on);
    std::vector<std::int32_t> cpuCoresContents() const;
    std::int32_t cpuCore() const;
    void setCpuCore(std::int32_t cores);
    platform::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const platform::Value& value, const std::string& key) override;
    // NO exactly while the player has been started and has not begun playing.
    bool isVideoLoading() const;
    void setPlayer(std::shared_ptr<NXQVPlayerControl> player);

    // NXAppController+ext_private.cpp: preview view placement and the playback timer
    void doPrepertyWork();
    void addPlaybackViewIfNeed();
    void trackWindowFrame();
    void playbackTimer();

    // NXAppController+independent_private.cpp: adding by path, the media-kind rule, conflicts
    void addFilesFromContentOfFilesWithDelay(const std::vector<std::string>& paths);
    // `replacingDisc`: the user agreed that the files take the place of the listed disc.
    void addFilesFromContentOfFiles(const std::vector<std::string>& paths, bool replacingDisc = false);
    void stopPlayingMovieAnyway();
    void updateTableView();
    void checkAppNewVersion();
    bool canAddMediaWithType(std::int32_t kind) const;
    // `adding` is the kind asked for. The question changes nothing: `action` asks for the sources,
    // and the listed ones go only once one of the new kind has loaded.
    void askForMakeSoure2ClearAdded(std::shared_ptr<NXAction> action, std::int32_t adding = MediaKindFiles);
    void askAlertDidEnd(int returnCode, bool suppressionTicked, const std::shared_ptr<NXAction>& action);
    void makeApply2All(const std::shared_ptr<DNProfile>& profile);
    // Every top-level source that can take the profile takes it, the others are named in one
    // warning, and every row shows again what it now converts with.
    void giveProfileToEveryEntry(const std::shared_ptr<DNProfile>& profile);
    void actionForDVDScaner(const NodePtr& node);
    void actionForDVDReplacingFiles(const NodePtr& node);
    // A file or slideshow loaded after the user agreed to give up the listed disc.
    void block_loadVideoNodeReplacingDisc(const NodePtr& node);
    void block_loadDragVideoNodeReplacingDisc(const NodePtr& node);
    void resetMainAppViewVideoOutputFolder() override;

    // NXAppController+IBActionExt.cpp: the window's buttons and menu items
    // Adding sources.
    void loadVideos(platform::Control* sender);
    void loadPhotos(platform::Control* sender);
    // `replacingDisc`: the user agreed that the chosen files take the place of the listed disc.
    void verificationBlockForAddVideo(bool replacingDisc = false);
    void verificationBlockForAddPhoto(bool replacingDisc = false);
    void block_loadVideoNode(const NodePtr& node);
    void block_loadPhotoNode(const NodePtr& node);
    void loadDVD(platform::Control* sender);
    void dvdLoad_Disc(platform::MenuItem* sender);
    void dvdLoad_Path(platform::MenuItem* sender);
    void dvdLoad_ISO(platform::MenuItem* sender);
    void verificationBlockForAddDVDTypeFile(std::int32_t kind);
    // `replacingFiles`: the user agreed that a loaded disc takes the place of the listed files.
    void showDVDChoosePanel(std::int32_t kind, bool replacingFiles = false);
    // Tools.
    void youtubeDownloader(platform::Control* sender);
    void cameraRecord(platform::Control* sender);
    void screenRecord(platform::Control* sender);
    // Flips over to the screen recorder unless one is open; flips back when it disappears and
    // lists its last recording when it asks for that.
    void showScreenRecordInterface();
    void onDNScreenRecorderWillDisappear();
    void showCameraRecordInterface();
    void onCameraRecorderWindowWillClose();
    // Flips over to the online-video downloader unless it is open; flips back when it closes and
    // lists the downloads it collected.
    void showYoutubeInterface();
    void onYoutubeWindowWillClose();
    // Flips back from a tool's window to the main window, centred where the tool was, and then
    // adds the files the tool hands over (none when the list takes no files now).
    void flipBackFromTool(const std::shared_ptr<platform::Window>& toolWindow,
                          const std::vector<std::string>& files);
    // Panels.
    void onAbout(platform::Control* sender);
    void setting(platform::Control* sender);
    void checkNewVersion(platform::Control* sender);
    // Preview.
    void playbackSelected(platform::Control* sender);
    void pausePlayback(platform::Control* sender);
    void makeFullScreen(platform::Control* sender);
    void getSnapshot(platform::Control* sender);
    void openSelectedFile(platform::Control* sender);
    void durationValueChanged(platform::Control* sender);
    void volumeValueChanged(platform::Control* sender);
    // Sources in the list.
    void mergerSelected(platform::Control* sender);
    void renameSelected(platform::Control* sender);
    void editSelected() override;
    void infoOfSelected() override;
    void removeSelected(platform::Control* sender);
    void clearAll(platform::Control* sender);
    // Output folder.
    void browseToSelectOutputFolder(platform::Control* sender);
    void openBrowseOutputPanelDidEnd(int returnCode, const std::string& chosenPath);
    void openOutputFolder(platform::Control* sender);
    // Merging all sources.
    void mergerExistNodeAction(platform::Control* sender);
    void autoEnableMergeButton();
    // Conversion.
    void onStartConvertClick(platform::Control* sender);
    // Whether the action behind an interface file or a row kind can run in this build: actions
    // whose sheet, tool or rows are not part of the program stay disabled.
    void validateActions();

    // NXAppController+Notifications.cpp: what the window does for each notification
    void setupAppNotifications();
    void qvplayerDidChangeStateNotification();
    void qvplayerExitFullScreenMode();
    void qvplayerWillStartNotification();
    void qvplayerDidStartNotification();
    void qvplayerEndedNotification();
    void qvplayerDurationAvailableNotification();
    void qvplayerDurationVolumeChangeNotification();
    void onCellWasClear();
    void onLoadMediaFinishedNotification(const platform::Notification& notification);
    // `stopsPreview` is the notification's flag: false only for the selection a play button makes.
    void selectionDidChangeNotification(bool stopsPreview);
    // The preview column's picture: the node's thumbnail, or the program's picture without one.
    void showPreviewPictureOf(const NodePtr& node);
    void stopFollowingPreviewNode();
    void onDNNotificationApplytoAllNodeInfo(const platform::Notification& notification);
    void onDNNotificationApplytoAllEditSetting(const platform::Notification& notification);
    void onDNNotificationApplytoAllProfileSetting(const platform::Notification& notification);

    // NXAppController+DelegateExt.cpp: the media list's delegate
    std::shared_ptr<DNCell> needNodeCellForNode(const NodePtr& node) override;
    double cellHeightForNodePath(const NodePtr& node) override;
    void movieViewCellRequestPlay() override;
    void movieViewCellRequestSetting(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestChangeCurrnetProfile(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>& path, int tabIndex) override;
    void movieViewCellUngroupBehavor() override;
    void movieViewDragedFilesEntered_ofType(const std::vector<std::string>& paths, int contentType) override;
    void movieViewWantAddFilms() override;
    // `replacing`: the user agreed that the dropped sources take the place of the listed ones.
    void movieViewDropped(const std::vector<std::string>& paths, int contentType, bool replacing);
    void startConvertProgressView();
    void block_loadDragVideoNode(const NodePtr& node);
    void block_loadDragPhotosNode(const NodePtr& node);
    // Whether the list has a row kind for the media type.
    static bool hasRowForMediaType(std::int32_t mediaType);

    // NXAppController+Convert.cpp: the conversion batch
    void startConvert();
    const std::shared_ptr<NXBatchConverter>& batch() const { return batch_; }

    // What the controller owns (inline).
    const std::shared_ptr<std::vector<NodePtr>>& mediaFiles() const { return mediaFiles_; }
    bool isNeedPreSelect() const { return private_flag.isNeedPreSelect; }
    const std::shared_ptr<NXQVPlayerControl>& player() const { return qvplayerControl; }
    platform::TimerId playbackTimerId() const { return time_recoder_; }

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Window> mainWindow;
    std::shared_ptr<platform::ImageView> subWindowTrackView;
    std::shared_ptr<NXMediaTableView> tableView;
    std::shared_ptr<platform::TextField> outputFolderField;
    std::shared_ptr<DNButton> videoLoadButton;
    std::shared_ptr<DNButton> photoLoadButton;
    std::shared_ptr<DNMenuButton> DVDLoadButton;
    std::shared_ptr<DNButton> youtubeDownloadButton;
    std::shared_ptr<DNButton> cameraButton;
    std::shared_ptr<DNButton> recordBUtton;
    std::shared_ptr<DNButton> settingButton;
    std::shared_ptr<DNButton> checkNewButton;
    std::shared_ptr<DNButton> cudaButton;
    std::shared_ptr<DNButton> clearAllButton;
    std::shared_ptr<DNButton> playAndStop;
    std::shared_ptr<DNButton> pauseAndGoon;
    std::shared_ptr<DNButton> capureSnap;
    std::shared_ptr<DNButton> openFile;
    std::shared_ptr<DNButton> fullScreen;
    std::shared_ptr<DNButton> right_run_btn;
    std::shared_ptr<NXOnOffSwitchControl> mergeAllButton;
    std::shared_ptr<platform::TextField> playedDuration;
    std::shared_ptr<platform::TextField> leftDuration;
    std::shared_ptr<platform::View> rightAreaBox;
    std::shared_ptr<NXSlider> durationSlider;
    std::shared_ptr<NXSlider> volumeSlider;
    std::shared_ptr<platform::ComboBox> CPUCores;
    // The menu items that follow the controller's actions (by action name), and the controls
    // bound to the settings facade.
    std::vector<std::pair<std::string, std::shared_ptr<platform::MenuItem>>> actionMenuItems;
    std::vector<std::shared_ptr<platform::Binding>> windowBindings;

    // Sub-controllers, loaded from their interface files on first use.
    std::shared_ptr<DNFileLoader> fileLoader;
    std::shared_ptr<NXProfileController> profileController;
    std::shared_ptr<NXProgressController> progressController;
    std::shared_ptr<DNNodeTagEditor> nodeTagEditor;
    std::shared_ptr<DNImageEditor> imageEditor;
    std::shared_ptr<DNVideoEditorController> videoEditorController;
    std::shared_ptr<NXDVDScanerPanel> dvdScanerPanel;
    std::shared_ptr<NXMainSettingController> mainSettingController;
    std::shared_ptr<DNYTBUpdateController> u2bUpdateController;
    std::shared_ptr<NXAboutInfoController> aboutInfoController;

private:
    struct Flags {
        bool isNeedPreSelect = false;
        // Set at quit: sources still on their way to the list are let go.
        bool terminated = false;
    };
    // Sources of the new kind that loaded while the listed ones of the other kind were going.
    struct Replacement {
        bool running = false;
        std::deque<std::pair<NodePtr, void (NXAppController::*)(const NodePtr&)>> waiting;
        std::optional<platform::Notification> loadFinished;
    };
    // Each interface file is loaded for an owner of its own kind; these hand what they get to
    // the controller.
    struct ProgressPanelOwner;
    struct FileLoaderOwner;
    struct NodeTagEditorOwner;
    struct ImageEditorOwner;
    struct VideoEditorOwner;
    struct DVDScanerOwner;

    // NXAppController.cpp
    bool loadFileLoader();
    bool loadProfileController();
    bool loadProgressController();
    bool loadNodeTagEditor();
    bool loadImageEditor();
    bool loadVideoEditor();
    bool loadDVDScanerPanel();
    bool loadMainSettingController();
    bool loadUpdateController();
    bool loadAboutInfoController();

    // The top-level node at the path's main index, or null.
    NodePtr topLevelNodeAtPath(const std::shared_ptr<NXMediaPath>& path) const;
    std::shared_ptr<NXAction> actionFor(void (NXAppController::*step)(const NodePtr&));
    std::shared_ptr<NXAction> actionFor(void (NXAppController::*step)());
    void showAlertSheet(const std::string& message, const std::string& informative, bool critical);
    void announceVideoLoading(const std::function<void()>& change);

    // NXAppController+independent_private.cpp
    void setMergeAllOff();
    // Empties the list for a source of the other kind.
    void clearForOtherKind();
    // Lists `node` with `add`, first emptying the list when it still holds the other kind than
    // `adding`. The clear spins the main loop: sources that load meanwhile wait and follow in the
    // order they came, and a load that ends meanwhile is taken up once they are listed.
    using AddStep = void (NXAppController::*)(const NodePtr&);
    void addReplacingOtherKind(const NodePtr& node, std::int32_t adding, AddStep add);
    void listWaitingReplacements();
    // A deferred request that calls back into this controller while it lives.
    std::shared_ptr<NXAction> replacingStep(std::function<void(NXAppController&)> step);

    // NXAppController+IBActionExt.cpp
    // A slideshow opens in its editor sheet; a file, file group or DVD (a title opens its DVD)
    // opens the video editor on the tab given.
    void openEditor(const NodePtr& node, int tabIndex);
    void setPreviewButtonImages(DNButton& button, const std::string& image, const std::string& pressedImage);

    std::shared_ptr<std::vector<NodePtr>> mediaFiles_;
    std::shared_ptr<NXQVPlayerControl> qvplayerControl;
    std::shared_ptr<NXBatchConverter> batch_;
    std::unique_ptr<ProgressPanelOwner> progressOwner_;
    std::unique_ptr<FileLoaderOwner> fileLoaderOwner_;
    std::unique_ptr<NodeTagEditorOwner> nodeTagEditorOwner_;
    std::unique_ptr<ImageEditorOwner> imageEditorOwner_;
    std::unique_ptr<VideoEditorOwner> videoEditorOwner_;
    std::unique_ptr<DVDScanerOwner> dvdScanerOwner_;
    platform::TimerId time_recoder_ = 0;
    Flags private_flag;
    Replacement replacement_;
    std::vector<platform::ObserverToken> observers_;
    // The node whose thumbnail the preview column shows, and the observer of that thumbnail.
    std::weak_ptr<NXBasicMediaNode> previewNode_;
    platform::ObserverToken previewNodeObserver_ = 0;
    std::shared_ptr<DNSRWindowController> screenRecorderController_;
    std::shared_ptr<NXCameraRecorderController> cameraRecorderController_;
    std::shared_ptr<NXYoutubeControlller> youtubeController_;
};
