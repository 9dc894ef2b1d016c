// DNRootCell: the row of one media file, at the top of the list (type 0, 115 high) or inside a
// merged group (type 1, 85 high). From left to right: the thumbnail with its play button, the
// source column (file name and the video, audio and subtitle track pop-ups), the output column
// (target format, editable output name, the time range to convert), the profile icon, and the
// move and remove buttons; the toolbar sits along the bottom edge. The background picture follows
// selection and hover.
//
// Make rows with cellNormal or cellWithFrame: they build the subviews (through the create steps,
// which the photo-slideshow row overrides) once the row is owned, and connect the widgets that
// call back into it. The views are owned through the view tree; the row keeps plain references.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "tableView/DNCell.h"
#include "tableView/DNCellBackGroundImageView.h"
#include "tableView/DNCellProfileImageView.h"
#include "tableView/DNCellTrackImageView.h"
#include "tableView/DNCellWidgetHost.h"
#include "tableView/DNTextField.h"

class DNFileNode;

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

class DNRootCell : public DNCell, public DNCellWidgetHost {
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
    // Follows the node's thumbnail from now on (the box shows it when it arrives); a row taken out
    // of the list stops following it.
    void setData(const std::shared_ptr<NXBasicMediaNode>& node) override;
    void removeFromSuperview() override;
    ~DNRootCell() override;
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
    std::chrono::steady_clock::time_point mouseEnterDate() const { return mouseEnterDate_; }
    void setMouseEnterDate(std::chrono::steady_clock::time_point date) { mouseEnterDate_ = date; }
    std::int32_t mouseEnterCounter() const { return mouseEnterCounter_; }
    void setMouseEnterCounter(std::int32_t counter) { mouseEnterCounter_ = counter; }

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
    void showProfile(const DNFileNode& node);
    void stopObservingNode();

    std::weak_ptr<NXBasicMediaNode> observedNode_;
    platform::ObserverToken thumbnailObserver_ = 0;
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
    std::chrono::steady_clock::time_point mouseEnterDate_{};
    std::int32_t mouseEnterCounter_ = 0;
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
