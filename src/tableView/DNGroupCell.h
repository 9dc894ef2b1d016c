// DNGroupCell: the row of a file group (media type 5), 600 x 115, shown above the rows of the
// group's files while it is open. From left to right: the button that opens and closes the member
// rows, a cover-flow strip of the members' thumbnails, the output column (target format, editable
// output name), the profile icon, and a toolbar along the bottom edge of which only Rename acts.
// A group row has no context menu and no move or remove buttons. It draws its own background.
//
// The strip follows the members' thumbnails by observing each member's "thumbnail" for as long as
// the row is listed, and shows them through its content binding; it shows nothing below two
// members with thumbnails. Strip updates go to the
// strip on a later pass of the run loop, and only the latest one of a row still listed arrives.
//
// Make rows with cellNormal: the controls call back into the row, so they are made once the row
// is owned. The node and the host list are not kept. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Utilities/Image/DNImage.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/kit/Button.h"
#include "platform/kit/TextField.h"
#include "tableView/DNCell.h"
#include "tableView/DNCellProfileImageView.h"
#include "tableView/DNCellWidgetHost.h"
#include "tableView/DNTextField.h"
#include "tableView/NXCoverFlowView.h"

class DNFileGroupNode;

// What the strip shows of one member: its thumbnail, with the member's file name carried along.
// The member's node number tells members apart, so that a member keeps its item in the strip.
struct DNGroupPreviewEntry {
    std::shared_ptr<DNImage> image;
    std::string name;
    std::int32_t memberID = 0;

    friend bool operator==(const DNGroupPreviewEntry&, const DNGroupPreviewEntry&) = default;
};

// What the row's strip is bound to: under "stripContent" an array with a dictionary per member
// shown: "image" (its picture, PNG data), "name" (its file name) and "memberID" (its node number).
class DNGroupStripContent : public platform::ObservableObject {
public:
    platform::Value valueForKey(const std::string& key) const override;
    void setEntries(platform::Value entries);

private:
    platform::Value entries_ = platform::Value::array();
};

class DNGroupCell : public DNCell, public DNCellWidgetHost {
public:
    // Builds nothing yet: see cellWithFrame.
    explicit DNGroupCell(const platform::Rect& frame);
    ~DNGroupCell() override;

    static std::shared_ptr<DNGroupCell> cellWithFrame(const platform::Rect& frame);
    // A new row of 600 x 115 at the origin, open.
    static std::shared_ptr<DNGroupCell> cellNormal();

    std::shared_ptr<DNFileGroupNode> groupNode() const;
    // Shows the group and follows its members' thumbnails from now on.
    void setData(const std::shared_ptr<NXBasicMediaNode>& node) override;
    // The output name as stored, and "Target format: " with the profile's title (or "No
    // Profile"); nothing happens without a node.
    void updateCellContent() override;
    // Rebuilds the strip's entries from the members that have a thumbnail and a path, and follows
    // the thumbnails of the members there are now.
    void updateGroupIcons() override;
    // Leaving the list ends the row's observation of the members and drops a queued strip update.
    void removeFromSuperview() override;
    void viewDidMoveToSuperview() override;

    // The entries last handed to the strip; the strip gets them on a later pass of the run loop.
    const std::vector<DNGroupPreviewEntry>& previewIcons() const { return previewIcons_; }
    void setPreviewIcons(std::vector<DNGroupPreviewEntry> entries);

    bool isOpenup() const { return isOpenup_; }
    // Records whether the member rows show and gives the disclosure button the matching picture.
    void setIsOpenup(bool open) override;
    // True moves the keyboard focus into the output-name field, false to the row.
    void setEditState(bool editing) override;
    // A group row offers no context menu.
    std::shared_ptr<platform::Menu> createCellMenu() override { return nullptr; }
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event&) override { return nullptr; }

    // What the controls do.
    void onPickup();
    void renameRootCell();
    void onSetTag();
    void onChangeCurProfileSetting() override;
    void onChangeProfileType() override;
    // The end of editing of the output name: a usable name gets the profile's suffix and is
    // stored; an empty or blank one is dropped and the stored name shows again.
    void onGroupOutputNameDidChanged();
    // 1 gives the rename button its hover picture, 0 its normal one; other values change nothing.
    void setToolBarButtonState(std::int32_t state);

    void hoverEntered(const platform::Event* event) override;
    void hoverExited(const platform::Event* event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    bool isOpaque() const override { return false; }

    // The row's views, for tests.
    const std::shared_ptr<platform::Button>& openupButton() const { return openupButton_; }
    const std::shared_ptr<NXCoverFlowView>& iconsContainer() const { return iconsContainer_; }
    const std::shared_ptr<platform::View>& outputColumn() const { return outputColumn_; }
    const std::shared_ptr<platform::TextField>& profileName() const { return profileName_; }
    const std::shared_ptr<DNTextField>& trackName_output() const { return trackName_output_; }
    const std::shared_ptr<DNCellProfileImageView>& profileIcon() const { return profileIcon_; }
    const std::shared_ptr<platform::View>& toolbarContainer() const { return toolbarContainer_; }
    const std::shared_ptr<platform::Button>& toolBarInfo() const { return toolBarInfo_; }
    const std::shared_ptr<platform::Button>& toolBarEdit() const { return toolBarEdit_; }
    const std::shared_ptr<platform::Button>& toolBarRename() const { return toolBarRename_; }
    // How many members' thumbnails the row observes now.
    std::size_t observedMemberCount() const { return memberObservers_.size(); }

private:
    // A member's thumbnail and the smaller picture the strip shows of it, encoded.
    struct StripPicture {
        std::shared_ptr<DNImage> thumbnail;
        platform::Data picture;
    };
    struct MemberObservation {
        std::weak_ptr<NXBasicMediaNode> member;
        platform::ObserverToken token;
    };

    void buildRow();
    // The construction steps, in order.
    void createCoverFlow();
    void createOuputInfoColumn();
    void createProfileColum();
    void createToolbar();

    // The strip's content for the preview entries.
    platform::Value stripEntries();
    // Observes "thumbnail" of exactly the current members.
    void followMembers();
    void stopFollowingMembers();
    std::string profileSuffix() const;
    std::shared_ptr<DNGroupCell> self();

    std::shared_ptr<DNGroupStripContent> stripContent_ = std::make_shared<DNGroupStripContent>();
    std::shared_ptr<NXCoverFlowView> iconsContainer_;
    std::shared_ptr<DNCellProfileImageView> profileIcon_;
    std::vector<DNGroupPreviewEntry> previewIcons_;
    std::map<std::int32_t, StripPicture> stripPictures_;
    bool isOpenup_ = true;
    std::shared_ptr<platform::Button> openupButton_;
    std::shared_ptr<platform::View> outputColumn_;
    std::shared_ptr<platform::TextField> profileName_;
    std::shared_ptr<DNTextField> trackName_output_;
    std::shared_ptr<platform::View> toolbarContainer_;
    std::shared_ptr<platform::Button> toolBarEdit_;
    std::shared_ptr<platform::Button> toolBarRename_;
    std::shared_ptr<platform::Button> toolBarInfo_;

    std::vector<MemberObservation> memberObservers_;
    // Counts strip updates: a queued one carries its number and is dropped when a later one was
    // made or the row left the list.
    std::uint64_t stripUpdate_ = 0;
    platform::ObserverToken outputNameObserver_ = 0;
};
