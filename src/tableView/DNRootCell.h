// DNRootCell: the row of one media file, at the top of the list (type 0, 115 high) or inside a
// merged group (type 1, 85 high). From left to right: the thumbnail with its play button, the
// source column (file name and the video, audio and subtitle track pop-ups), the output column
// (target format, editable output name, the time range to convert), the profile icon, and the
// move and remove buttons; the toolbar sits along the bottom edge. The background picture follows
// selection and hover.
//
// What the user does with the row becomes a request to the host list (selection, play, profile,
// edit, info, tags, moves, removal), a track choice or output name stored in the node, or a
// subtitle file loaded through an open panel. The row follows its node's thumbnail and playing
// state while it is listed, and forgets the node's observation when it leaves the list.
//
// Make rows with cellNormal or cellWithFrame: they build the subviews (through the create steps,
// which the photo-slideshow row overrides) once the row is owned, and connect the controls that
// call back into it. The views are owned through the view tree; the row keeps plain references.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Menu.h"
#include "platform/kit/ModalResponse.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "tableView/DNCell.h"
#include "tableView/DNCellBackGroundImageView.h"
#include "tableView/DNCellHoverGate.h"
#include "tableView/DNCellProfileImageView.h"
#include "tableView/DNCellTrackImageView.h"
#include "tableView/DNCellWidgetHost.h"
#include "tableView/DNTextField.h"

class DNFileNode;
class DNImage;
class DNProfile;
namespace platform {
class OpenPanel;
}  // namespace platform

// Tags of the track pop-up items: tracks count up from the first, the others name a command.
enum DNTrackMenuTag : int {
    DNTrackMenuTagFirstTrack = 101,
    DNTrackMenuTagDisableSubtitle = 777,
    DNTrackMenuTagLoadSubtitle = 888,
    DNTrackMenuTagNone = 999,
};

// The background picture a row shows: none chosen yet, then selected or not, under the pointer
// or not.
enum DNRootCellImageIndex : std::int32_t {
    DNRootCellImageNone = 0,
    DNRootCellImageSelectedHover = 1,
    DNRootCellImageNormalHover = 2,
    DNRootCellImageSelectedIdle = 3,
    DNRootCellImageNormalIdle = 4,
};

// The context-menu item that is enabled on top-level rows only.
inline constexpr int DNRootCellMenuTagEdit = 100;

class DNRootCell : public DNCell, public DNCellWidgetHost, public platform::MenuDelegate {
public:
    // Builds nothing yet: the subviews come from the factories below.
    explicit DNRootCell(const platform::Rect& frame);

    template <class Cell = DNRootCell>
    static std::shared_ptr<Cell> cellWithFrame(const platform::Rect& frame) {
        auto cell = std::make_shared<Cell>(frame);
        cell->buildRow();
        return cell;
    }
    // A new row of 600 x 115 at the origin.
    template <class Cell = DNRootCell>
    static std::shared_ptr<Cell> cellNormal() {
        return cellWithFrame<Cell>(platform::Rect(0, 0, 600, 115));
    }

    // True takes the background pictures with the bottom line, false those without. Shows
    // nothing by itself.
    void chooseBackgroundImage(bool withLine);
    // Lays the row out for type 0 (top level) or 1 (in a group); any other value is only
    // recorded. The background is chosen afresh in every case.
    void setType(std::int32_t type) override;
    // Puts up the background picture for the current selection and hover (true); false does
    // nothing. The row draws nothing itself.
    void setNeedsDisplay(bool flag = true) override;
    // Refreshes every view from the node; nothing happens without a node.
    void updateCellContent() override;
    // Follows the node's thumbnail and playing state from now on (no longer those of the node
    // shown before) and fills the row; a row taken out of the list stops following them.
    void setData(const std::shared_ptr<NXBasicMediaNode>& node) override;
    void removeFromSuperview() override;
    ~DNRootCell() override;

    // --- what the user does (DNRootCell+Interaction.cpp). Requests that select first make the
    // row the only selected one, then ask the host list.
    void mouseDoubleClick(const platform::Event& event) override;
    // The hover look: move and remove buttons, toolbar hover pictures, the play button unless the
    // node plays, the profile icon's frame and the hover background. On a row wider than 800
    // points an entry within 0.5 s of the last one taken is ignored, and so is its exit.
    void hoverEntered(const platform::Event* event) override;
    void hoverExited(const platform::Event* event) override;
    void onPlayClicked() override;
    void onChangeCurProfileSetting() override;
    void onChangeProfileType() override;
    void showInfoOfRootCell();
    void editRootCell();
    void renameRootCell();
    void onSetTag();
    // Moves act on the next pass of the run loop, removal 0.1 s later (the button's own click
    // ends first); nothing happens when the row is gone by then.
    void onMoveUp();
    void onMoveDown() override;
    void onRemoveCell();
    // Shows the source in the file manager; a source that is gone is only logged.
    virtual void showRootCellDataInFinder();
    // True starts the editing of the output name, false ends it.
    void setEditState(bool editing) override;
    std::shared_ptr<platform::Menu> createCellMenu() override;
    // The Edit item acts on top-level rows only.
    void menuWillOpen(platform::Menu& menu) override;
    // A right click anywhere on the row offers the row's menu.
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event) override;

    // --- track choices, subtitle files and the output name (DNRootCell+Choices.cpp)
    void onVideoTrackChanged();
    void onAudioTrackChanged();
    void onSubtitleTrackChanged();
    // Asks for a subtitle file with an open panel, as a sheet on the row's window.
    void loadExtSubtitle();
    // A readable file chosen with OK becomes the node's last subtitle track, chosen and on; an
    // unreadable one is named in an alert and changes nothing. The row is refreshed either way.
    void openSubtitlePanelDidEnd(const platform::OpenPanel& panel, platform::ModalResponse returnCode);
    // The end of editing of the output name: a usable name gets the profile's suffix and is
    // stored; an empty or blank one is dropped and the stored name shows again.
    void onVideoOutputNameDidChanged();
    // A track pop-up is about to open.
    void onNSPopUpButtonWillPopUpNotification();
    // Hides (true) or shows the move and remove buttons together.
    void setActionsButtonState(bool hidden);
    // 0 gives the toolbar buttons their normal pictures, 1 their hover pictures; other values
    // change nothing.
    void setToolBarButtonState(std::int32_t state);

    std::shared_ptr<DNFileNode> fileNode() const;
    std::int32_t imageIndex() const { return imageIndex_; }

    // The row's views, for the interaction code, subclasses and tests.
    const std::shared_ptr<DNCellBackGroundImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<DNCellTrackImageView>& thumbnailView() const { return thumbnailView_; }
    const std::shared_ptr<DNCellProfileImageView>& profileView() const { return profileView_; }
    const std::shared_ptr<platform::View>& secondContainer() const { return secondContainer_; }
    const std::shared_ptr<platform::TextField>& trackName_original() const { return trackName_original_; }
    const std::shared_ptr<platform::PopUpButton>& videoTracks() const { return videoTracks_; }
    const std::shared_ptr<platform::PopUpButton>& audioTracks() const { return audioTracks_; }
    const std::shared_ptr<platform::PopUpButton>& subtitleTracks() const { return subtitleTracks_; }
    const std::shared_ptr<platform::View>& thirdContainer() const { return thirdContainer_; }
    const std::shared_ptr<platform::TextField>& profileName() const { return profileName_; }
    const std::shared_ptr<DNTextField>& trackName_output() const { return trackName_output_; }
    const std::shared_ptr<platform::TextField>& duration_output() const { return duration_output_; }
    const std::shared_ptr<platform::View>& fourthContainer() const { return fourthContainer_; }
    const std::shared_ptr<platform::Button>& up() const { return up_; }
    const std::shared_ptr<platform::Button>& down() const { return down_; }
    const std::shared_ptr<platform::Button>& remove() const { return remove_; }
    const std::shared_ptr<platform::View>& toolbarContainer() const { return toolbarContainer_; }
    const std::shared_ptr<platform::Button>& toolBarEdit() const { return toolBarEdit_; }
    const std::shared_ptr<platform::Button>& toolBarRename() const { return toolBarRename_; }
    const std::shared_ptr<platform::Button>& toolBarInfo() const { return toolBarInfo_; }
    // The background picture showing for an index (1 to 4) with the current picture set.
    const platform::Image& backgroundImageFor(std::int32_t imageIndex) const;

    // Hover bookkeeping of the pointer entering and leaving the row.
    const DNCellHoverGate& hoverGate() const { return hoverGate_; }

    void viewDidMoveToSuperview() override;

protected:
    // The construction steps, in the order createCellContent runs them.
    void createBackground();
    virtual void createCellContent();
    virtual void createPreviewColumn();
    virtual void createOrgInfoColumn();
    virtual void createOutputInfoColumn();
    virtual void createProfileIconColumn();
    virtual void createCellActionsColumn();
    virtual void createToolbar();

    // The node's keys the row follows, and what a change of one of them does.
    virtual std::vector<std::string> observedNodeKeys() const { return {"thumbnail", "isPlaying"}; }
    virtual void observeValueForKeyPath(const std::string& keyPath);
    // The node's thumbnail, null while it has none.
    virtual std::shared_ptr<DNImage> nodeThumbnail() const;
    // "Target format: " with the profile's title, and the profile's icon.
    void showProfile(const std::shared_ptr<DNProfile>& profile);
    // Shows the path selected in the file manager; `what` names it in the log when it is gone.
    static void revealInFileManager(const std::string& path, const char* what);
    std::shared_ptr<DNRootCell> self();

    // Subclasses that build their own thumbnail box or source column keep them here.
    std::shared_ptr<DNCellTrackImageView> thumbnailView_;
    std::shared_ptr<platform::View> secondContainer_;

private:
    void buildRow();
    // Lets the thumbnail box and the profile icon call back into the row, once it is owned.
    void connectWidgetsToRow();
    void layoutForType(bool topLevel);

    // updateCellContent's steps (DNRootCell+Content.cpp).
    void showSourceName(const DNFileNode& node);
    void fillVideoTracks(const DNFileNode& node);
    void fillAudioTracks(const DNFileNode& node);
    void fillSubtitleTracks(const DNFileNode& node);
    void showTimeRange(const DNFileNode& node);
    void showOutputName(const DNFileNode& node);
    void stopObservingNode();
    // Sends a request to the host list after the delay, while the row lives.
    void sendLater(double delay, void (NXMediaTableView::*request)(const std::shared_ptr<DNCell>&));
    // Makes the row the only selected one, then sends the request.
    void selectThenSend(void (NXMediaTableView::*request)(const std::shared_ptr<DNCell>&));
    // Observes a notification of one of the row's controls for the row's life.
    void observeControl(const char* name, const platform::View* control, void (DNRootCell::*handler)());

    std::weak_ptr<NXBasicMediaNode> observedNode_;
    std::vector<platform::ObserverToken> nodeObservers_;
    std::vector<platform::ObserverToken> controlObservers_;
    std::shared_ptr<DNCellBackGroundImageView> backgroundView_;
    std::int32_t imageIndex_ = DNRootCellImageNone;
    std::shared_ptr<DNCellProfileImageView> profileView_;
    std::shared_ptr<platform::TextField> trackName_original_;
    std::shared_ptr<platform::PopUpButton> videoTracks_;
    std::shared_ptr<platform::PopUpButton> audioTracks_;
    std::shared_ptr<platform::PopUpButton> subtitleTracks_;
    std::shared_ptr<platform::View> thirdContainer_;
    std::shared_ptr<platform::TextField> profileName_;
    std::shared_ptr<DNTextField> trackName_output_;
    std::shared_ptr<platform::TextField> duration_output_;
    std::shared_ptr<platform::View> fourthContainer_;
    std::shared_ptr<platform::Button> down_;
    std::shared_ptr<platform::Button> up_;
    std::shared_ptr<platform::Button> remove_;
    DNCellHoverGate hoverGate_;
    std::shared_ptr<platform::View> toolbarContainer_;
    std::shared_ptr<platform::Button> toolBarEdit_;
    std::shared_ptr<platform::Button> toolBarRename_;
    std::shared_ptr<platform::Button> toolBarInfo_;
    // The four pictures of the current set, in image-index order; the class keeps them.
    const platform::Image* cell_hi_h = nullptr;
    const platform::Image* cell_nor_h = nullptr;
    const platform::Image* cell_hi_d = nullptr;
    const platform::Image* cell_nor_d = nullptr;
};

// The row's small building blocks, shared with the photo-slideshow row.
// A borderless, non-editable label without background in the 11-point system font, sized to fit
// its text.
std::shared_ptr<platform::TextField> DNCellLabel(const std::string& text = {});
// A 16 x 16 picture of the named bundle image, without frame.
std::shared_ptr<platform::ImageView> DNCellIconView(const std::string& imageName);
// A 180 x 15 mini pop-up in the 11-point system font, width-sizable.
std::shared_ptr<platform::PopUpButton> DNCellTrackPopUp();
// A 14 x 12 borderless momentary-change button without title; the caller gives the pictures.
std::shared_ptr<platform::Button> DNCellImageButton();
// Lays out the pill buttons of a row's toolbar across the view that holds them: each as wide as its
// title needs in the language shown, with room for the pill's round ends (never narrower than its
// picture), its pictures stretched to it; the first at the left edge, the last at the right.
void DNLayOutToolbarPills(const std::vector<platform::Button*>& pills);
// Stretches a toolbar pill's pictures to its width, after they were set anew.
void DNStretchPillPictures(platform::Button& pill);
