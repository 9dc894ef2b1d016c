// DNDVDRootCell: the row of one DVD source (85 high), shown above the rows of its titles while it
// is open. From left to right: the button that opens and closes the title rows, the disc picture
// with its play button, the summary column (main titles, titles chosen for conversion, the switch
// that merges the chosen titles into one output), the output column (target format, editable
// output name, tag button), the profile icon, and the move and remove buttons that show while the
// pointer is over the row. The row follows its node's picture, playing state, chosen title and
// merge switch for as long as it is listed.
//
// Make rows with DVDRootCell or cellWithFrame: the controls call back into the row, so they are
// made once the row is owned. The node and the host list are not kept. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/NXSwitch.h"
#include "model/DNDVDNode.h"
#include "platform/kit/Button.h"
#include "platform/kit/TextField.h"
#include "tableView/DNCell.h"
#include "tableView/DNCellBackGroundImageView.h"
#include "tableView/DNCellHoverGate.h"
#include "tableView/DNCellProfileImageView.h"
#include "tableView/DNCellTrackImageView.h"
#include "tableView/DNCellWidgetHost.h"
#include "tableView/DNTextField.h"

// The background picture a DVD source row shows: none chosen yet, then selected or not, under the
// pointer or not.
enum DNDVDRootCellImageIndex : std::int32_t {
    DNDVDRootCellImageNone = 0,
    DNDVDRootCellImageSelectedHover = 1,
    DNDVDRootCellImageNormalHover = 2,
    DNDVDRootCellImageSelectedIdle = 3,
    DNDVDRootCellImageNormalIdle = 4,
};

class DNDVDRootCell : public DNCell, public DNCellWidgetHost {
public:
    // Builds nothing yet: see cellWithFrame.
    explicit DNDVDRootCell(const platform::Rect& frame);
    ~DNDVDRootCell() override;

    static std::shared_ptr<DNDVDRootCell> cellWithFrame(const platform::Rect& frame);
    // A new row of 585 x 85 at the origin, open.
    static std::shared_ptr<DNDVDRootCell> DVDRootCell();

    std::shared_ptr<DNDVDNode> dvdNode() const;
    // Follows the node's "thumbnail", "isPlaying", "titleSelected" and "mergeIntoOne" from now on
    // (no longer those of the node shown before) and fills the row.
    void setData(const std::shared_ptr<NXBasicMediaNode>& node) override;
    // Fills every view from the node; nothing happens without one. A profile that forbids merging
    // turns the node's merge switch off and says why; a profile that converts the whole disc hides the open
    // button and, when it comes into effect, closes the title rows.
    void updateCellContent() override;
    // Leaving the list ends the row's observation of its node.
    void removeFromSuperview() override;

    bool isOpenup() const { return isOpenup_; }
    // Records whether the title rows show and gives the open button the matching picture.
    void setIsOpenup(bool open) override;
    // Hides (true) or shows the move and remove buttons together.
    void setActionsButtonState(bool hidden);
    // Shortly after, the output-name field (true) or the row (false) takes the keyboard focus.
    void setEditState(bool editing) override;
    // Puts up the background picture for the current selection and hover (true); false does
    // nothing.
    void setNeedsDisplay(bool flag = true) override;
    std::shared_ptr<platform::Menu> createCellMenu() override;

    void hoverEntered(const platform::Event* event) override;
    void hoverExited(const platform::Event* event) override;

    // What the controls and menu items do.
    void onPickup();
    void onMergeSwitchChanged(NXSwitch* sender);
    void onDVDOutputNameDidChanged();
    void onSetTag();
    void onMoveUp();
    void onMoveDown() override;
    void onRemoveCell();
    void renameDVDRootCell();
    void onPlayClicked() override;
    void onChangeCurProfileSetting() override;
    void onChangeProfileType() override;

    std::int32_t imageIndex() const { return imageIndex_; }

    // The row's views, for tests.
    const std::shared_ptr<DNCellBackGroundImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<platform::Button>& openupButton() const { return openupButton_; }
    const std::shared_ptr<DNCellTrackImageView>& thumbnailView() const { return thumbnailView_; }
    const std::shared_ptr<platform::View>& secondContainer() const { return secondContainer_; }
    const std::shared_ptr<platform::TextField>& mainTitle() const { return mainTitle_; }
    const std::shared_ptr<platform::TextField>& titlesSelected() const { return titlesSelected_; }
    const std::shared_ptr<platform::TextField>& mergeLabel() const { return mergeLabel_; }
    const std::shared_ptr<NXSwitch>& mergeSwitch() const { return mergeSwitch_; }
    const std::shared_ptr<platform::View>& thirdContainer() const { return thirdContainer_; }
    const std::shared_ptr<platform::TextField>& profileName() const { return profileName_; }
    const std::shared_ptr<DNTextField>& trackName_output() const { return trackName_output_; }
    const std::shared_ptr<platform::Button>& setTagButton() const { return setTagButton_; }
    const std::shared_ptr<DNCellProfileImageView>& profileView() const { return profileView_; }
    const std::shared_ptr<platform::Button>& up() const { return up_; }
    const std::shared_ptr<platform::Button>& down() const { return down_; }
    const std::shared_ptr<platform::Button>& remove() const { return remove_; }

private:
    void buildRow();
    // The construction steps, in order.
    void createBackground();
    void createExpandButton();
    void createPreviewColumn();
    void createDVDTrackColumn();
    void createDVDOutInfo();
    void createActionsButton();
    void createProfileIconColumn();

    // updateCellContent's steps (DNDVDRootCell+Content.cpp).
    void showTitleLists(const DNDVDNode& node);
    void showOutputName(const DNDVDNode& node);
    void applyProfileRules(DNDVDNode& node);
    void closeTitleRowsSoon();
    void stopObservingNode();
    std::string profileSuffix() const;

    std::shared_ptr<DNDVDRootCell> self();

    std::shared_ptr<DNCellBackGroundImageView> backgroundView_;
    bool isOpenup_ = true;
    std::int32_t imageIndex_ = DNDVDRootCellImageNone;
    std::shared_ptr<DNCellTrackImageView> thumbnailView_;
    std::shared_ptr<DNCellProfileImageView> profileView_;
    std::shared_ptr<platform::Button> openupButton_;
    std::shared_ptr<platform::View> secondContainer_;
    std::shared_ptr<platform::TextField> mainTitle_;
    std::shared_ptr<platform::TextField> titlesSelected_;
    std::shared_ptr<platform::TextField> mergeLabel_;
    std::shared_ptr<NXSwitch> mergeSwitch_;
    std::shared_ptr<platform::View> thirdContainer_;
    std::shared_ptr<platform::TextField> profileName_;
    std::shared_ptr<DNTextField> trackName_output_;
    std::shared_ptr<platform::Button> setTagButton_;
    std::shared_ptr<platform::Button> down_;
    std::shared_ptr<platform::Button> up_;
    std::shared_ptr<platform::Button> remove_;
    DNCellHoverGate hoverGate_;
    // Whether the last fill found a profile that converts the whole disc, so that the title rows
    // are closed once when such a profile comes into effect rather than after every fill.
    bool convertsWholeDisc_ = false;
    std::size_t chosenTitleCount_ = 0;

    std::weak_ptr<NXBasicMediaNode> observedNode_;
    std::vector<platform::ObserverToken> nodeObservers_;
    platform::ObserverToken outputNameObserver_ = 0;
};
