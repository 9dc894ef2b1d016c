// DNDVDTitleCell: the row of one DVD title (30 high), under its DVD source row while that is open.
// From left to right: the check box that chooses the title for conversion, the title number, the
// time range to convert, the picture size, the audio and subtitle pop-ups, and the edit button
// whose picture shows whether the title has edits. The pop-ups share what the row's width leaves
// them by what their choices need; a choice cut short shows whole in its pop-up's tool tip. A track choice is
// written to the title's setting at once; everything else is asked of the host list. The row has no hover
// look; its check box follows the title's "isSelected" while the row is listed.
//
// Make rows with DVDTitleCell or cellWithFrame: the controls call back into the row, so they are
// made once the row is owned. The title (whose parent DVD's profile decides which pop-ups may be
// used) and the host list are not kept. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/DNButton.h"
#include "controls/DNCheckBox.h"
#include "model/DNDVDTitle.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "tableView/DNCell.h"
#include "tableView/DNCellBackGroundImageView.h"

// The tag of the subtitle pop-up's "Forced Subtitle" item; tracks are tagged with their position
// and the other commands as in the file row (DNTrackMenuTag).
inline constexpr int DNDVDTitleMenuTagForcedSubtitle = 666;

// The background picture a title row shows.
enum DNDVDTitleCellImageIndex : std::int32_t {
    DNDVDTitleCellImageMainTitle = -1,
    DNDVDTitleCellImageNone = 0,
    DNDVDTitleCellImageSelected = 3,
    DNDVDTitleCellImageNormal = 4,
};

class DNDVDTitleCell : public DNCell {
public:
    // Builds nothing yet: see cellWithFrame.
    explicit DNDVDTitleCell(const platform::Rect& frame);
    ~DNDVDTitleCell() override;

    static std::shared_ptr<DNDVDTitleCell> cellWithFrame(const platform::Rect& frame);
    // A new row of 585 x 30 at the origin.
    static std::shared_ptr<DNDVDTitleCell> DVDTitleCell();

    std::shared_ptr<DNDVDTitle> titleNode() const;
    // Follows the title's "isSelected" from now on (no longer that of the title shown before) and
    // fills the row.
    void setData(const std::shared_ptr<NXBasicMediaNode>& node) override;
    // Fills every view from the title; nothing happens without one. Track choices that name no
    // track show and select nothing.
    void updateCellContent() override;
    // Leaving the list ends the row's observation of its title.
    void removeFromSuperview() override;
    // The track pop-ups take the width the row gains or loses.
    void setFrameSize(platform::Size size) override;
    // Puts up the background picture for the selection, or the main-title picture (true); false
    // does nothing.
    void setNeedsDisplay(bool flag = true) override;
    std::shared_ptr<platform::Menu> createCellMenu() override;

    // A title row has no hover look.
    void hoverEntered(const platform::Event* event) override { (void)event; }
    void hoverExited(const platform::Event* event) override { (void)event; }
    // Any click selects the row alone (modifier keys never extend the selection from a title
    // row); a double click also opens the editor.
    void mouseDown(const platform::Event& event) override;

    // What the controls and menu items do.
    void onCheckTitle();
    void onAudioTrackDidChanged();
    void onSubtitleTrackDidChanged();
    void onNSPopUpButtonWillPopUpNotification();
    void onCellEdit();
    void onRightMenu_EditAudioVolume();
    void onRightMenu_EditSubtitle();
    void onRightMenu_EditTrim();
    void onRightMenu_EditCropExpand();
    void onRightMenu_DeselectAll();

    std::int32_t imageIndex() const { return imageIndex_; }

    // The row's views, for tests.
    const std::shared_ptr<DNCellBackGroundImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<DNCheckBox>& check() const { return check_; }
    const std::shared_ptr<DNButton>& edit() const { return edit_; }
    const std::shared_ptr<platform::TextField>& titleName() const { return titleName_; }
    const std::shared_ptr<platform::TextField>& titleDuration() const { return titleDuration_; }
    const std::shared_ptr<platform::TextField>& titleResolution() const { return titleResolution_; }
    const std::shared_ptr<platform::PopUpButton>& audioTracks() const { return audioTracks_; }
    const std::shared_ptr<platform::PopUpButton>& subtitleTracks() const { return subtitleTracks_; }

private:
    void buildRow();
    // The construction steps, in order.
    void createBackgrounds();
    void createTitleCellContent();
    // An icon and its pop-up, added to the track strip; layoutTrackPopUps places them.
    std::shared_ptr<platform::PopUpButton> addPopUpGroup(const char* icon, void (DNDVDTitleCell::*action)());
    // Shares the track strip between the audio and subtitle pop-ups by what their choices need.
    void layoutTrackPopUps();

    // updateCellContent's steps (DNDVDTitleCell+Content.cpp).
    void showTimeRange(const DNDVDTitle& title);
    void showResolution(const DNDVDTitle& title);
    void fillAudioTracks(const DNDVDTitle& title);
    void fillSubtitleTracks(const DNDVDTitle& title);
    void showEditState(const DNDVDTitle& title);
    // The edit button's pictures for a title with edits (true) or without.
    void showEditImages(bool edited);
    void enablePopUpsForProfile(const DNDVDTitle& title);
    void stopObservingNode();
    // Sends the row to one of the list's requests, when the row has a list.
    void sendToList(void (NXMediaTableView::*request)(const std::shared_ptr<DNCell>&));
    void selectAlone();

    std::shared_ptr<DNDVDTitleCell> self();

    std::shared_ptr<DNCellBackGroundImageView> backgroundView_;
    std::shared_ptr<DNCheckBox> check_;
    std::shared_ptr<DNButton> edit_;
    std::shared_ptr<platform::TextField> titleName_;
    std::shared_ptr<platform::TextField> titleDuration_;
    std::shared_ptr<platform::TextField> titleResolution_;
    std::shared_ptr<platform::View> trackStrip_;
    std::shared_ptr<platform::PopUpButton> audioTracks_;
    std::shared_ptr<platform::PopUpButton> subtitleTracks_;
    std::int32_t imageIndex_ = DNDVDTitleCellImageNone;

    std::weak_ptr<NXBasicMediaNode> observedNode_;
    platform::ObserverToken selectionObserver_ = 0;
    std::vector<platform::ObserverToken> popUpObservers_;
};
