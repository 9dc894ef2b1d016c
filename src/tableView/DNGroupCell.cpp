// Building the group row, its background and hover, and what its controls ask of the list.
#include "tableView/DNGroupCell.h"

#include "controls/BundleImage.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellAction.h"
#include "tableView/DNCellOutputName.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

// The background picture keeps its rounded ends this wide; only its middle stretches.
constexpr double kBackgroundCapWidth = 20;

// The picture follows the state the row is in, not the one a click leads to: an open row shows
// expand.png, a closed one pick.png.
const char* openupImageName(bool open) {
    return open ? "expand.png" : "pick.png";
}

// Joins the parts of a toolbar picture's name: "rename" and "on" give "toolbar_rename_on". The
// looks used in this row are "nor", "down" and "on".
std::string toolbarImage(const char* what, const char* look) {
    return std::string("toolbar_") + what + "_" + look;
}

}  // namespace

DNGroupCell::DNGroupCell(const Rect& frame) : DNCell(frame) {}

// The callbacks hold the row weakly, so none can reach a destroyed row; removing the observers
// keeps dead registrations from piling up on the members and in the notification center.
DNGroupCell::~DNGroupCell() {
    stopFollowingMembers();
    NotificationCenter::defaultCenter().removeObserver(outputNameObserver_);
}

std::shared_ptr<DNGroupCell> DNGroupCell::cellWithFrame(const Rect& frame) {
    auto cell = std::make_shared<DNGroupCell>(frame);
    // Building has to wait until make_shared has returned: the build steps call self(), and
    // shared_from_this throws while no shared pointer owns the object.
    cell->buildRow();
    return cell;
}

std::shared_ptr<DNGroupCell> DNGroupCell::cellNormal() {
    return cellWithFrame(Rect(0, 0, 600, 115));
}

std::shared_ptr<DNGroupCell> DNGroupCell::self() {
    // The shared pointer comes back typed as a base class; the static cast is sound because this
    // object is a DNGroupCell.
    return std::static_pointer_cast<DNGroupCell>(shared_from_this());
}

void DNGroupCell::buildRow() {
    createCoverFlow();
    // The output column stands right of the strip, so it comes second.
    createOuputInfoColumn();
    // The last two steps place their views from bounds() alone and need nothing from the steps
    // before them.
    createProfileColum();
    createToolbar();
}

void DNGroupCell::createCoverFlow() {
    openupButton_ = DNCellImageButton();
    openupButton_->setFrame(Rect(9, 39, 34, 60));
    openupButton_->setImagePosition(ImagePosition::ImageOnly);
    openupButton_->setAction(self(), DNCellAction(self(), &DNGroupCell::onPickup));
    addSubview(openupButton_);
    // Passes the stored flag back in only to give the new button its first picture. The button
    // must exist by now, as setIsOpenup dereferences it.
    setIsOpenup(isOpenup_);

    iconsContainer_ = std::make_shared<NXCoverFlowView>(Rect(50, 34, 275, 77));
    iconsContainer_->setShowsScrollbar(false);
    iconsContainer_->setImageKeyPath("image");
    // The two keys must match what the row supplies: "stripContent" is the key that setEntries
    // announces, and "image" the dictionary entry that stripEntries fills with PNG data.
    iconsContainer_->bindContent(*stripContent_, "stripContent");
    addSubview(iconsContainer_);
}

void DNGroupCell::createOuputInfoColumn() {
    // The left edge follows from the strip: 50 + 275 + 18 = 343.
    outputColumn_ = std::make_shared<View>(Rect(iconsContainer_->frame().maxX() + 18, 30, 300, 70));
    outputColumn_->setAutoresizingMask(ViewWidthSizable);
    addSubview(outputColumn_);

    profileName_ = DNCellLabel();
    profileName_->setFrame(Rect(0, 52, 200, 30));
    // The label is fitted only to learn its height; the next line keeps that height and sets the
    // width to 180.
    profileName_->sizeToFit();
    profileName_->setFrame(Rect(0, 52, 180, profileName_->frame().height()));
    profileName_->setLineBreakMode(LineBreakMode::TruncateTail);
    profileName_->setAutoresizingMask(ViewWidthSizable);
    outputColumn_->addSubview(profileName_);

    auto outputLabel = DNCellLabel(localizedString("Output file:"));
    outputLabel->setFrameOrigin(Point(0, 33));
    outputColumn_->addSubview(outputLabel);

    trackName_output_ = DNCellOutputNameField(Rect(20, 12, 120, 0));
    outputColumn_->addSubview(trackName_output_);
    std::weak_ptr<DNGroupCell> weak = self();
    // Naming the field as the sender keeps the end of editing in other rows' fields from reaching
    // this row. The row is held weakly, since a strong capture would keep it alive for as long as
    // the observer is registered and the destructor that removes it would never run.
    outputNameObserver_ = NotificationCenter::defaultCenter().addObserver(
        ControlTextDidEndEditingNotification, trackName_output_.get(), [weak](const Notification&) {
            if (auto row = weak.lock()) row->onGroupOutputNameDidChanged();
        });
}

void DNGroupCell::createProfileColum() {
    const Rect b = bounds();
    // In a row 600 wide the icon runs from 510 to 590. The flexible left margin keeps the gap of
    // 10 at the right when the row is widened.
    profileIcon_ =
        std::make_shared<DNCellProfileImageView>(Rect(b.width() - 90, (b.height() - 30) / 2, 80, 60));
    profileIcon_->setAutoresizingMask(ViewMinXMargin);
    profileIcon_->setHostCell(self());
    addSubview(profileIcon_);
}

void DNGroupCell::createToolbar() {
    // The width of 390 is where the last button ends, 320 + 70. In a row 600 wide the container
    // starts at 105, and the two flexible margins keep it centred on resizing.
    toolbarContainer_ = std::make_shared<View>(Rect((bounds().width() - 390) / 2, 0, 390, 30));
    toolbarContainer_->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin);
    addSubview(toolbarContainer_);

    // As on the file row, the pictures are pills and the titles are drawn over them.
    const auto toolbarButton = [&](const char* what, const char* title, double x) {
        auto button = DNCellImageButton();
        button->setFrame(Rect(x, 8, 70, 20));
        button->setImage(controls::bundleImageNamed(toolbarImage(what, "nor")));
        button->setAlternateImage(controls::bundleImageNamed(toolbarImage(what, "down")));
        button->setTitle(localizedString(title));
        button->setImagePosition(ImagePosition::ImageOverlaps);
        button->setFont(Font::systemFont(10));
        button->setAutoresizingMask(ViewMinXMargin);
        toolbarContainer_->addSubview(button);
        return button;
    };
    // A group has no information or editor of its own: the members have.
    toolBarInfo_ = toolbarButton("info", "Info", 0);
    toolBarInfo_->setEnabled(false);
    toolBarEdit_ = toolbarButton("edit", "Edit", 160);
    toolBarEdit_->setEnabled(false);
    toolBarRename_ = toolbarButton("rename", "Rename", 320);
    toolBarRename_->setAction(self(), DNCellAction(self(), &DNGroupCell::renameRootCell));
    DNLayOutToolbarPills({toolBarInfo_.get(), toolBarEdit_.get(), toolBarRename_.get()});
}

// Changes only the flag and the picture. It does not ask the list to show or hide rows, so setData
// can call it to mirror the node; onPickup makes that request.
void DNGroupCell::setIsOpenup(bool open) {
    isOpenup_ = open;
    openupButton_->setImage(controls::bundleImageNamed(openupImageName(open)));
}

void DNGroupCell::setEditState(bool editing) {
    DNCellEditOutputName(*this, *trackName_output_, editing);
}

// The flag is flipped before the list is told, so the branch below reads the new state: a click on
// an open row sets it to false and asks the list to hide the members. Without a list the picture
// still changes. The node is not written here, and the next setData takes the state from the
// node's isHiddenChildren() again.
void DNGroupCell::onPickup() {
    const auto table = hostTable();
    if (table) table->cellSelected(self(), false);
    setIsOpenup(!isOpenup_);
    if (!table) return;
    if (isOpenup_)
        table->cellShowGroupChild(self());
    else
        table->cellHiddenGroupChild(self());
}

void DNGroupCell::renameRootCell() {
    onSetTag();
}

// The list carries out the change; the row only passes itself along, first as the selected row and
// then with the request. Without a host list nothing happens. The two profile handlers below keep
// the same order.
void DNGroupCell::onSetTag() {
    if (const auto table = hostTable()) {
        table->cellSelected(self(), false);
        table->cellChangeTagPressed(self());
    }
}

void DNGroupCell::onChangeCurProfileSetting() {
    if (const auto table = hostTable()) {
        table->cellSelected(self(), false);
        table->cellChangeCurProfilePressed(self());
    }
}

void DNGroupCell::onChangeProfileType() {
    if (const auto table = hostTable()) {
        table->cellSelected(self(), false);
        table->cellChangeProfilePressed(self());
    }
}

// Only the normal picture is swapped. The alternate one set in createToolbar stays, so a pressed
// button looks the same with or without hover.
void DNGroupCell::setToolBarButtonState(std::int32_t state) {
    if (state != 0 && state != 1) return;
    toolBarRename_->setImage(controls::bundleImageNamed(toolbarImage("rename", state == 1 ? "on" : "nor")));
    // setImage has just put in a new picture from the bundle, so the stretching is applied again
    // after each swap.
    DNStretchPillPictures(*toolBarRename_);
}

void DNGroupCell::hoverEntered(const Event* event) {
    setToolBarButtonState(1);
    profileIcon_->hoverEntered();
    DNCell::hoverEntered(event);
}

void DNGroupCell::hoverExited(const Event* event) {
    setToolBarButtonState(0);
    profileIcon_->hoverExited();
    DNCell::hoverExited(event);
}

// Ignores the dirty rectangle and draws the whole background on each call. The picture depends on
// two independent states, focus and selection, which gives four cases.
void DNGroupCell::drawRect(GraphicsContext& context, const Rect&) {
    const bool selected = state() == DNCellStateSelected;
    DNCellBackground which;
    if (isFocused())
        which = selected ? DNCellBackground::SelectedHover : DNCellBackground::NormalHover;
    else
        which = selected ? DNCellBackground::SelectedIdle : DNCellBackground::NormalIdle;
    const Image& picture = DNCell::backgroundImage(which);
    // Without a usable picture the row simply has no background; the slices below need the
    // picture's real size.
    if (!picture.isValid()) return;

    const Rect b = bounds();
    // Leaves 2 points free above and below, so a row 115 high gets a background 111 high.
    const Rect r(b.minX(), b.minY() + 2, b.width(), b.height() - 4);
    const double iw = picture.size().width;
    const double ih = picture.size().height;
    const double cap = kBackgroundCapWidth;
    // The picture is drawn in three slices, destination first and source second. A row 600 wide
    // gets ends of 20 and a middle of 560. The ends keep their width but are scaled to the row's
    // height. Both the row and the picture have to be wider than 40 for a middle to remain.
    context.drawImage(picture, Rect(r.minX(), r.minY(), cap, r.height()), Rect(0, 0, cap, ih));
    context.drawImage(picture, Rect(r.minX() + cap, r.minY(), r.width() - 2 * cap, r.height()),
                      Rect(cap, 0, iw - 2 * cap, ih));
    context.drawImage(picture, Rect(r.maxX() - cap, r.minY(), cap, r.height()), Rect(iw - cap, 0, cap, ih));
}
