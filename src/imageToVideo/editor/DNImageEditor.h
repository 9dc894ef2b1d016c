// DNImageEditor: the sheet in which the user edits one photo slideshow before conversion: it
// browses the slideshow's photo folders and photos, removes, reorders and sorts them, adds
// folders, sets how long each photo shows (or fits that to the music), adds and removes music,
// chooses the transitions the slideshow may use and plays a live preview. Every change goes into
// the slideshow node and its setting at once; Done and Cancel both only close the sheet.
//
// The main window controller loads the interface file "DNImageEditor" once, keeps the editor for
// the whole run, and before each showing hands it the slideshow with setGraphicsNode. Bad input
// (music that is no sound, a folder without photos, a photo gone from its file) is named in a
// message and changes nothing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/TableView.h"
#include "imageToVideo/views/DNEffectPreview.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Nib.h"
#include "platform/kit/PhotoGridView.h"

class SlideshowView;
namespace platform {
class Button;
class ComboBox;
class Control;
class Panel;
class PopUpButton;
class ScrollView;
class TextField;
class Window;
}  // namespace platform

class DNImageEditor : public std::enable_shared_from_this<DNImageEditor>,
                      public platform::PhotoGridViewDataSource,
                      public platform::PhotoGridViewDelegate,
                      public controls::TableViewDataSource,
                      public DNEffectPreviewDelegate {
public:
    // The preview's thumbnails and the chooser's demonstration pictures.
    static constexpr double kPreviewWidth = 600, kPreviewHeight = 400;
    static constexpr double kDemoWidth = 100, kDemoHeight = 80;
    // Each preview step adds the transition's second to the photo's time, as the movie does.
    static constexpr double kTransitionSeconds = DNGraphicsNode::kTransitionSeconds;

    DNImageEditor();
    ~DNImageEditor() override;

    // --- DNImageEditor.cpp: set-up, closing and the photo browser
    // Takes the slideshow and shows its top level; null leaves the editor without one.
    void setGraphicsNode(std::shared_ptr<DNGraphicsNode> node);
    const std::shared_ptr<DNGraphicsNode>& graphicsNode() const { return graphicsNode_; }
    // Fills the sheet from the slideshow and shows it on the window (on its own without one).
    void displayOnWindow(const std::shared_ptr<platform::Window>& window);
    bool isShown() const { return shown_; }
    void onDone(platform::Control* sender);
    void onCancel(platform::Control* sender);

    // The level the browser shows: the slideshow's folder entries, or one folder's photos.
    const DNImageNodeDelegate::ImageNodes& displayedEntries() const;
    bool stateOfGoRoot() const { return displayedFolder_ != nullptr; }
    void onGoToRoot(platform::Control* sender);
    void onAddPhotoFolder(platform::Control* sender);
    // What the folder panel hands over: each folder with photos becomes a folder entry at the end;
    // the others are named in one message and change nothing.
    void appendPhotoFolders(const std::vector<std::string>& folders);
    // The remove button: the entries selected in the browser.
    void onRemove(platform::Control* sender);
    void removeEntriesAtIndexes(const std::set<std::size_t>& indexes);
    // The flat photo list of the preview and the chooser: every photo of every folder entry.
    std::vector<std::shared_ptr<DNImageNode>> flatPhotoList() const;

    std::size_t numberOfItemsInPhotoGrid(platform::PhotoGridView& grid) override;
    platform::PhotoGridItem photoGridItemAtIndex(platform::PhotoGridView& grid, std::size_t index) override;
    void photoGridRemoveItemsAtIndexes(platform::PhotoGridView& grid,
                                       const std::set<std::size_t>& indexes) override;
    // Entries move only at the top level: photos keep the order the sort controls give them.
    bool photoGridCanMoveItems(platform::PhotoGridView& grid) override;
    bool photoGridMoveItemsAtIndexes(platform::PhotoGridView& grid, const std::set<std::size_t>& indexes,
                                     std::size_t toIndex) override;
    // A folder opens; a photo changes nothing.
    void photoGridCellWasDoubleClicked(platform::PhotoGridView& grid, std::size_t index) override;

    // The sort controls: sorts the slideshow's photos by the chosen key and direction.
    void onSortImageTypeChanged(platform::Control* sender);

    // --- DNImageEditor+Duration.cpp: the display duration and the figures
    // A duration the editor does not take stores 2.0 s and the field shows that; either way the
    // preview restarts with the stored interval.
    void setValueOfDuration(const std::string& text);
    const std::string& valueOfDuration() const { return valueOfDuration_; }
    void onDurationChanged(platform::Control* sender);
    // The interval stored in the slideshow's setting.
    float slideshowInterval() const;
    // Fits the interval to the music and offers it before the fixed choices.
    void autoCalculate();
    const std::vector<std::string>& displayDurations() const { return display_durations_; }
    std::string totalVideoDuration() const;
    std::string totalAudioDuration() const;
    bool stateOfAutoCaltulate() const;

    // --- DNImageEditor+Music.cpp: the background music
    int numberOfRowsInTableView(controls::TableView& table) override;
    std::string objectValue(controls::TableView& table, const controls::TableColumn& column,
                            int row) override;
    void addMovieMusic(platform::Control* sender);
    // What the music panel hands over: each file that holds sound joins the music in order; the
    // others are named in one message.
    void appendMusicFiles(const std::vector<std::string>& files);
    // The remove button of the music table: the selected track.
    void buttonCellClick(platform::Control* sender);
    void removeMusicAtIndex(std::size_t index);

    // --- DNImageEditor+Preview.cpp: the preview and the transition chooser
    void onPlay(platform::Control* sender);
    void startSlideshowTimer();
    void stopSlideshowTimer();
    bool isPreviewPlaying() const { return slideshowTimer_ != 0; }
    // Seconds between two preview steps; 0 while the preview stands still.
    double previewStepSeconds() const { return slideshowTimer_ ? previewStep_ : 0; }
    void advanceSlideshow();
    const std::shared_ptr<DNImageNode>& slideshowCurrentAsset() const { return slideshowCurrentAsset_; }
    void onTransitionPressed(platform::Control* sender);
    void onEffectsSelectionChanged(const std::vector<std::int32_t>& codes) override;
    const std::shared_ptr<DNEffectPreview>& effectsView() const { return effectsView_; }

    // The last message shown to the user, for the status line and for tests.
    const std::string& lastMessage() const { return lastMessage_; }

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<SlideshowView> slideshowViewer;
    std::shared_ptr<platform::PhotoGridView> imageBrowserView;
    std::shared_ptr<platform::PopUpButton> sortType;
    std::shared_ptr<platform::PopUpButton> sortBy;
    std::shared_ptr<controls::TableView> audioList;
    std::shared_ptr<platform::Button> previewButton;
    std::shared_ptr<platform::Button> goRootButton;
    std::shared_ptr<platform::Button> addFolderButton;
    std::shared_ptr<platform::Button> removeButton;
    std::shared_ptr<platform::Button> transitionButton;
    std::shared_ptr<platform::Button> addMusicButton;
    std::shared_ptr<platform::Button> removeMusicButton;
    std::shared_ptr<platform::Button> doneButton;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::ComboBox> durationBox;
    std::shared_ptr<platform::TextField> videoDurationLabel;
    std::shared_ptr<platform::TextField> audioDurationLabel;
    std::shared_ptr<platform::TextField> statusLabel;

private:
    // DNImageEditor.cpp
    DNImageNodeDelegate& displayedLevel();
    void displayLevel(std::shared_ptr<DNImageNode> folder);
    void reloadBrowser();
    void photoListChanged();
    void showMessage(const std::string& message, const std::string& details);
    void setStatus(const std::string& text);
    void onLeaveEditor();
    void endSheet();
    void sheetDidEnd();
    void setSortControlsFromSetting();
    // DNImageEditor+Duration.cpp
    void storeInterval(float seconds);
    void refreshFigures();
    // DNImageEditor+Music.cpp
    void musicChanged();
    // DNImageEditor+Preview.cpp
    void showFirstPhoto();
    // The chooser's tiles play between the first two photos.
    void showChooserDemos(DNEffectPreview& chooser);
    // After the photos' order or content changed: the slideshow's thumbnail, a preview that has
    // not stepped yet and the chooser's tiles start with the first photos again.
    void followPhotoOrder();
    void openTransitionChooser();
    void closeTransitionChooser();
    void refreshPreviewButton();

    std::shared_ptr<DNGraphicsNode> graphicsNode_;
    std::shared_ptr<DNImageNode> displayedFolder_;
    std::shared_ptr<DNImageNode> slideshowCurrentAsset_;
    // The photos the preview started on and the chooser's tiles play, by path.
    std::string previewFirstPath_;
    std::vector<std::string> chooserDemoPaths_;
    platform::TimerId slideshowTimer_ = 0;
    double previewStep_ = 0;
    std::shared_ptr<DNEffectPreview> effectsView_;
    bool previewMovedForChooser_ = false;
    std::vector<std::string> display_durations_;
    std::string valueOfDuration_;
    std::string lastMessage_;
    bool shown_ = false;
};

// Who loads "DNImageEditor": the main window controller.
class DNImageEditorOwner : public platform::NibOwner {
public:
    virtual void setImageEditor(std::shared_ptr<DNImageEditor> editor) = 0;
};

// Registers the interface file "DNImageEditor"; once is enough.
void DNRegisterImageEditorNib();
