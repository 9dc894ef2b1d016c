// DNVideoEditorController: the video editor sheet, in which the user edits one entry of the media
// list (a file, a file group or a DVD, whose selected title is edited): volume, trimming, crop,
// turn and mirror, a text or picture watermark, and subtitles. It plays the entry in its preview
// player (NXViewRenderControl) and shows every frame twice: as it comes, under the crop selector,
// and with the edits, under the watermark placement. Switches, volume, trim times, presets,
// watermark and subtitle choices go into the node the moment they change; the crop and watermark
// rectangles, the turn and the mirror live in the views while the sheet is open and reach the
// node at Done (and, but for the watermark rectangle, at Apply to All). There is no cancel.
//
// The main window controller loads the interface file "VideoEditor" once and keeps the controller.
// It ends only the player processes it started. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/AreaSelect/DNAreaSelectorDelegate.h"
#include "VideoEditor/NXViewRenderControl.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Nib.h"

class DNAreaSelectView;
class DNProgressIndicator;
class DNTabViewItem;
class DNVideoEditProtocol;
class DNWatermarkView;
class NXBasicMediaNode;
class NXEditMovieView;
class NXSegmentSlider;
class NXTimePicker;
namespace controls {
class TabView;
class TabViewItem;
}  // namespace controls
namespace platform {
class Button;
class Control;
class Image;
class Panel;
class PopUpButton;
class Slider;
class TextField;
class TextFieldDelegate;
class Window;
}  // namespace platform

// The editor's tabs by identifier, in the order the sheet shows them. The Effect tab is never
// shown: the program has no colour effects to convert.
inline constexpr const char* DNVideoEditorTabGeneral = "tabGeneral";
inline constexpr const char* DNVideoEditorTabSubtitle = "tabSubtile";
inline constexpr const char* DNVideoEditorTabTrimming = "tabTrimming";
inline constexpr const char* DNVideoEditorTabCrop = "tabCrop";
inline constexpr const char* DNVideoEditorTabWatermark = "tavWatermark";

// The tab indexes the entry points open: Edit and Audio Volume the general tab, Subtitle and Load
// Subtitle the subtitles, Trim the trimming, Crop & Expand the crop.
enum DNVideoEditorTabIndex : int {
    DNVideoEditorTabIndexGeneral = 0,
    DNVideoEditorTabIndexSubtitle = 1,
    DNVideoEditorTabIndexTrimming = 2,
    DNVideoEditorTabIndexCrop = 3,
    DNVideoEditorTabIndexWatermark = 4,
};

// Posted by Apply to All with the edited node's edit setting as object: every entry of the list
// takes a copy of its own.
inline constexpr const char* DNNotificationApplytoAllEditSetting = "DNNotificationApplytoAllEditSetting";

// A language an external subtitle file can be marked with: its name in the user's language and
// its code, which picks the font the subtitles are drawn with.
struct DNSubtitleLanguage {
    std::string languageName;
    std::string languageCode;
};

class DNVideoEditorController : public std::enable_shared_from_this<DNVideoEditorController>,
                                public NXViewRenderControlListener,
                                public DNAreaSelectorDelegate {
public:
    // The player restarts after a failure until a playback has started this many times.
    static constexpr int kMostPlayerStarts = 4;

    DNVideoEditorController();
    ~DNVideoEditorController() override;

    // --- DNVideoEditorController.cpp: the sheet's life
    void makeInit();
    void setTabViewAppearItemIndex(int index) { tabViewItemIndex_ = index; }
    int tabViewAppearItemIndex() const { return tabViewItemIndex_; }
    void setMediaNode(const std::shared_ptr<NXBasicMediaNode>& node);
    const std::shared_ptr<NXBasicMediaNode>& mediaNode() const { return mediaNode_; }
    void displayVideoEditorPanel(const std::shared_ptr<platform::Window>& window);
    bool isShown() const { return shown_; }
    // The identifier of the tab on show; empty when none.
    std::string selectedTabIdentifier() const;
    std::vector<std::string> shownTabIdentifiers() const;
    void selectTabWithIdentifier(const std::string& identifier);

    void onEditorDone(platform::Control* sender);
    void onApplytoAll(platform::Control* sender);
    // Shows the shared media-information window for the edited entry.
    void infoButtonClicked(platform::Control* sender);
    void startPlayAction(platform::Control* sender);
    void stopPlayAction(platform::Control* sender);
    // Pauses or continues the preview; a stopped preview starts again.
    void pauseAndContinesEditVideo(platform::Control* sender);
    // The play button's picture: "edit_play_video.png" while the preview is paused or stopped,
    // else "edit_pause_video.png".
    std::string playButtonStateImage() const;
    void rotateLeftAction(platform::Control* sender);
    void mirrorAction(platform::Control* sender);

    // The preview picture's size in points and source pixels per point.
    platform::Size videoSize() const { return videoSize_; }
    float videoScale() const { return videoScale_; }
    int timeOfLoop() const { return timeOfLoop_; }
    const std::shared_ptr<NXViewRenderControl>& renderControl() const { return renderControl_; }
    // The last message shown to the user (bad input), for the status line and for tests.
    const std::string& lastMessage() const { return lastMessage_; }

    void videoWillStartAction(NXViewRenderControl* control) override;
    void videoStarted() override;
    void videoStopped() override;
    void videoPaused() override;
    void videoContinus() override;
    void update_UI_timer_callback();

    // The node's colour-effect switch; the effect preview follows it when the sheet opens.
    bool enableVideoEffect() const;

    // --- DNVideoEditorController+General.cpp: general, trimming, subtitles
    bool enableGeneral() const;
    void setEnableGeneral(bool enable);
    float editVideoVolume() const;
    void setEditVideoVolume(float volume);
    // Whether the edited entry has sound to change the volume of (for a group: any member).
    bool sourceHasSound() const;

    bool editEnableTrimming() const;
    void setEditEnableTrimming(bool enable);
    // The least trimmed length: the length in whole seconds, held to 0 ... 20.
    int limitation() const;
    void timePickerAction(platform::Control* sender);
    void taggeDurationSlider(platform::Control* sender);
    void updateWithTraggeDurationSlider();
    void resetTimeTrimming(platform::Control* sender);

    bool enableVideoSubtitle() const;
    void setEnableVideoSubtitle(bool enable);
    // 0 an embedded track, 1 the external file; applied to the node at Done and Apply to All.
    int subtitleMode() const { return indexOfSubtitleMode_; }
    void setSubtitleMode(int mode);
    int innerSubtitleSelectIndex() const { return indexOfInnerSubtitle_; }
    void setInnerSubtitleSelectIndex(int index);
    std::vector<std::string> innerSubtitile() const;
    // The language of the source's stream chosen in innerSubtitile(), named as that menu names it;
    // empty when the source has no stream.
    std::string innerSubtitleLanguage() const;
    std::string extraSRTFilePath() const;
    // A readable subtitle file becomes the node's external subtitle and the subtitle choice; any
    // other file is named in a message and changes nothing.
    void chooseExtraSubtitleFile(const std::string& path);
    void openPanelForChooseSRTFile(platform::Control* sender);
    static std::vector<std::string> allSubtitlePosition();
    std::string subtitlePosition() const;
    void setSubtitlePosition(const std::string& position);
    // The languages an external subtitle can be marked with, and the node's ("en" when it has
    // none); setting one writes its code into the node.
    static std::vector<DNSubtitleLanguage> extSubtitleLanguageDics();
    DNSubtitleLanguage curLanguageDic() const;
    void setCurLanguageDic(const DNSubtitleLanguage& language);
    // The language sheet over the editor, in which the user marks the subtitle file just added to
    // a DVD title: it shows the node's language, and its Done button ends it.
    void forceUserChooseLanguagePanel();
    void doneForceLanguageChoose(platform::Control* sender);

    // --- DNVideoEditorController+Crop.cpp: crop
    bool editorEnableCrop() const;
    void setEditorEnableCrop(bool enable);
    int indexOfCropMode() const;
    void setIndexOfCropMode(int mode);
    // In source pixels: the selection times videoScale, rounded to even; bottom is not rounded.
    float videoCropOriginLeft() const;
    float videoCropOriginTop() const;
    float videoCropOriginBottom() const;
    float videoCropWidth() const;
    float videoCropHeight() const;
    void setVideoCropOriginLeft(float pixels);
    void setVideoCropOriginTop(float pixels);
    void setVideoCropWidth(float pixels);
    void setVideoCropHeight(float pixels);
    float videoMaxCropLeft() const;
    float videoMaxCropTop() const;
    float videoMaxCropWidth() const;
    float videoMaxCropHeight() const;
    float videoMinCropWidth() const;
    float videoMinCropHeight() const;
    bool canExpand() const;
    void setCanExpand(bool expand);
    // The output size the entry's profile asks for (what padding pads to), in the user's language;
    // empty when the profile has no size.
    std::string videoResolutionStringValue() const;
    // The preview player's picture in source pixels: its frames' size times their scale.
    float videoWidth() const;
    float videoHeight() const;
    void resetVideoCrop(platform::Control* sender);
    void onAreaSelectDidChanged(DNAreaSelector* selector) override;
    bool canCropBlackRegion() override;
    std::optional<platform::Rect> rectByCoppingBlackRegion() override;

    // --- DNVideoEditorController+Watermark.cpp: the watermark
    bool canEnableWaterMark() const;
    bool enableWaterMark() const;
    void setEnableWaterMark(bool enable);
    // 0 a picture, 1 a text.
    int watermarkTypeIndex() const;
    void setWatermarkTypeIndex(int type);
    float wmTransparency() const;
    void setWmTransparency(float percent);
    float watermarkOriginLeft() const;
    float watermarkOriginTop() const;
    float watermarkOriginBottom() const;
    float watermarkWidth() const;
    float watermarkHeight() const;
    // Setting one member moves or sizes the placement as the crop setters do (source pixels).
    void setWatermarkOriginLeft(float pixels);
    void setWatermarkOriginTop(float pixels);
    void setWatermarkWidth(float pixels);
    void setWatermarkHeight(float pixels);
    // The most each member may be with the others as they are: the placement stays in the picture.
    float watermarkMaxLeft() const;
    float watermarkMaxTop() const;
    float watermarkMaxWidth() const;
    float watermarkMaxHeight() const;
    // Lays the placement view over the edited picture after a crop, turn or mirror.
    void updateWatermarkFrame();
    // The text field's end (Return or leaving it): the text as typed, and the box is the user's.
    void textWatermarkNewInput(platform::Control* sender);
    // Each change of the text field while it is typed in.
    void textWatermarkTyped();
    // A readable picture becomes the watermark; any other file is named in a message and changes
    // nothing.
    void chooseWatermarkImage(const std::string& path);
    void openImageForWatermark(platform::Control* sender);
    // The font and colour choosers, opened as sheets on the editor; their choice goes to the text
    // watermark (only while the text type is chosen and the Subtitles tab is not on show).
    void openFontSetPanel(platform::Control* sender);
    void openColorPanel(platform::Control* sender);
    void changeFont(const platform::Font& font);
    void changeFontColor(const platform::Color& colour);

    // --- DNVideoEditorController+Controls.cpp: the controls shown from the node
    // Sets every control of the sheet from the properties above.
    void refreshControls();
    void connectControls();

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<NXEditMovieView> originalView;
    std::shared_ptr<NXEditMovieView> effectView;
    std::shared_ptr<NXSegmentSlider> editDurationSlider;
    std::shared_ptr<platform::TextField> editPlayTime;
    std::shared_ptr<platform::TextField> editLeftTime;
    std::shared_ptr<platform::Button> playButton;
    std::shared_ptr<platform::Button> stopButton;
    std::shared_ptr<controls::TabView> editorTabView;
    std::shared_ptr<DNAreaSelectView> selectionView;
    std::shared_ptr<DNWatermarkView> watermark;
    std::shared_ptr<DNProgressIndicator> progressIndicatorONE;
    std::shared_ptr<DNProgressIndicator> progressIndicatorTWO;
    std::shared_ptr<platform::Button> doneButton;
    std::shared_ptr<platform::Button> apply2AllButton;
    std::shared_ptr<platform::Button> infoButton;
    std::shared_ptr<platform::TextField> statusLabel;
    // General
    std::shared_ptr<platform::Button> generalSwitch;
    std::shared_ptr<platform::Slider> volumeSlider;
    std::shared_ptr<platform::TextField> volumeValue;
    std::shared_ptr<platform::Button> rotateButton;
    std::shared_ptr<platform::Button> mirrorButton;
    // Subtitles
    std::shared_ptr<platform::Button> subtitleSwitch;
    std::shared_ptr<platform::PopUpButton> subtitleModePopUp;
    std::shared_ptr<platform::PopUpButton> innerSubtitlePopUp;
    std::shared_ptr<platform::TextField> subtitlePathField;
    std::shared_ptr<platform::Button> chooseSubtitleButton;
    std::shared_ptr<platform::PopUpButton> subtitlePositionPopUp;
    std::shared_ptr<platform::PopUpButton> subtitleLanguagePopUp;
    // The language sheet
    std::shared_ptr<platform::Panel> languageChoosePanel;
    std::shared_ptr<platform::PopUpButton> languageChoosePopUp;
    std::shared_ptr<platform::Button> languageChooseDoneButton;
    // Trimming
    std::shared_ptr<platform::Button> trimSwitch;
    std::shared_ptr<NXTimePicker> startTrimTime;
    std::shared_ptr<NXTimePicker> endTrimTime;
    std::shared_ptr<platform::TextField> gernalTimeTrimDuration;
    std::shared_ptr<platform::Button> resetTrimButton;
    // Crop
    std::shared_ptr<platform::Button> cropSwitch;
    std::shared_ptr<platform::PopUpButton> cropPresetPopUp;
    std::shared_ptr<platform::TextField> cropLeftField;
    std::shared_ptr<platform::TextField> cropTopField;
    std::shared_ptr<platform::TextField> cropWidthField;
    std::shared_ptr<platform::TextField> cropHeightField;
    std::shared_ptr<platform::Button> expandSwitch;
    std::shared_ptr<platform::TextField> profileResolutionValue;
    std::shared_ptr<platform::Button> resetCropButton;
    // Watermark
    std::shared_ptr<platform::Button> watermarkSwitch;
    std::shared_ptr<platform::PopUpButton> watermarkTypePopUp;
    std::shared_ptr<platform::TextField> watermarkImageAddress;
    std::shared_ptr<platform::Button> chooseWatermarkButton;
    std::shared_ptr<platform::TextField> watermarkTextInput;
    std::shared_ptr<platform::Button> fontButton;
    std::shared_ptr<platform::Button> colorButton;
    std::shared_ptr<platform::Slider> transparencySlider;
    std::shared_ptr<platform::TextField> watermarkLeftField;
    std::shared_ptr<platform::TextField> watermarkTopField;
    std::shared_ptr<platform::TextField> watermarkWidthField;
    std::shared_ptr<platform::TextField> watermarkHeightField;

private:
    DNVideoEditProtocol* edit() const;
    bool isDVDNode() const { return isDVDNode_; }
    void updateVideoEditConfigureOnEnter();
    void updateVideoEditConfigureOnVideoStart();
    void updateVideoEditConfigureOnExit();
    void saveMediaNodeInfomation(bool withWatermark);
    void layoutTabsForNode();
    void setTabImageState(const char* identifier, bool on);
    DNTabViewItem* tabItem(const std::string& identifier) const;
    void playbackCountChecker();
    void stopSpinners();
    void enableButtons(bool enable);
    void videoEditorDidEnd();
    enum class MessageTopic { Preview, WatermarkPicture, SubtitleFile };
    void showMessage(MessageTopic topic, const std::string& message);
    // Clears the message when it is still the one shown about the topic: a good choice answers a
    // bad one.
    void withdrawMessage(MessageTopic topic);
    void showTrimLength(int seconds);
    // Stores a trim of whole seconds in the node and shows it in the pickers, each limited by the
    // other end and the least length.
    void storeAndShowTrim(int start, int end);
    // The place of the node's subtitle language in extSubtitleLanguageDics().
    int indexOfCurLanguage() const;
    // The language field: with a stream of the source as the subtitle, that stream's language
    // alone (greyed); with a file, the languages a file can be marked with, the node's chosen.
    void showSubtitleLanguage();
    void refreshPlayButton();
    // The position, the time left and the slider's playhead as the player stands.
    void showPlaybackPosition();
    // The picture as the previews show it, in pixels: a DVD title's stored frame stretched to its
    // display aspect (16:9 or 4:3), a file's frame as the node gives it (already as shown).
    platform::Size shownSourceSize() const;
    // Stored pixels per preview point across; videoScale_ is the same upwards. The two differ for a
    // DVD title, whose crop is given in the pixels it stores.
    double horizontalPixelsPerPoint() const;
    // The node's crop in preview points.
    platform::Rect selectionOfNodeCrop() const;
    // The picture the crop values are counted in (the node's pixels); unbounded when unknown.
    platform::Size cropPictureSize() const;
    void cropSelectionChanged();
    void setCropSelectionMember(int member, float pixels);
    platform::Size watermarkPixelsPerPoint() const;
    void setWatermarkMember(int member, float pixels);
    void fitWatermarkBoxToPicture(const platform::Image& picture);

    std::shared_ptr<NXViewRenderControl> renderControl_;
    std::shared_ptr<NXBasicMediaNode> mediaNode_;
    std::shared_ptr<controls::TabViewItem> watermarkTabItemBackup_;
    std::weak_ptr<platform::Window> sheetParent_;
    platform::TimerId edit_time_remaind_ = 0;
    platform::TimerId pendingRestart_ = 0;
    platform::TimerId pendingEnable_ = 0;
    platform::TimerId pendingLanguageSheet_ = 0;

    int timeOfLoop_ = 0;
    platform::Size videoSize_;
    float videoScale_ = 1;
    int indexOfSubtitleMode_ = 0;
    int indexOfInnerSubtitle_ = 0;
    int tabViewItemIndex_ = 0;
    int tryPlaybackCount_ = 0;
    bool isUserWantExit_ = false;
    // Set by Stop: the preview stays stopped, without restarts, until the user plays it again.
    bool isUserStopped_ = false;
    int skipFlagCount_ = 0;
    bool isDVDNode_ = false;
    bool shown_ = false;
    bool refreshing_ = false;
    // The box the first text's typing sized, while that typing lasts.
    std::optional<platform::Rect> typedBox_;
    std::string lastMessage_;
    MessageTopic messageTopic_ = MessageTopic::Preview;
    std::vector<std::shared_ptr<platform::TextFieldDelegate>> fieldWatchers_;
};

// Who loads "VideoEditor": the main window controller.
class DNVideoEditorControllerOwner : public platform::NibOwner {
public:
    virtual void setVideoEditorController(std::shared_ptr<DNVideoEditorController> controller) = 0;
};

// Registers the interface file "VideoEditor"; once is enough.
void DNRegisterVideoEditorNib();
