// Building the DVD source row, its background and hover, and what its controls ask of the list.
#include "tableView/DNDVDRootCell.h"

#include "controls/BundleImage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Window.h"
#include "tableView/DNCellAction.h"
#include "tableView/DNCellOutputName.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

constexpr double EditFocusDelay = 0.1;
// The profile icon and, right of it, the move and remove buttons.
constexpr double ProfileColumnRoom = 120;

const char* openupImageName(bool open) {
    return open ? "expand.png" : "pick.png";
}

// The flexible left margin keeps the button at its distance from the right edge when the row
// widens. The frame must therefore be measured from the row's current width.
std::shared_ptr<Button> pictureButton(const Rect& frame, const char* image, const char* pressed) {
    auto button = DNCellImageButton();
    button->setFrame(frame);
    button->setImage(controls::bundleImageNamed(image));
    button->setAlternateImage(controls::bundleImageNamed(pressed));
    button->setAutoresizingMask(ViewMinXMargin);
    return button;
}

}  // namespace

DNDVDRootCell::DNDVDRootCell(const Rect& frame) : DNCell(frame) {}

// Both kinds of observer hold the row weakly, so they would not keep it alive, but their
// registrations would outlast it. Stopping twice is harmless: after removeFromSuperview the token
// list is already empty.
DNDVDRootCell::~DNDVDRootCell() {
    stopObservingNode();
    NotificationCenter::defaultCenter().removeObserver(outputNameObserver_);
}

std::shared_ptr<DNDVDRootCell> DNDVDRootCell::cellWithFrame(const Rect& frame) {
    auto cell = std::make_shared<DNDVDRootCell>(frame);
    // Must follow make_shared: the build steps call self(), which needs a shared owner and would
    // fail inside the constructor.
    cell->buildRow();
    return cell;
}

std::shared_ptr<DNDVDRootCell> DNDVDRootCell::DVDRootCell() {
    return cellWithFrame(Rect(0, 0, 585, 85));
}

// Needs a shared_ptr that already owns the row, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<DNDVDRootCell> DNDVDRootCell::self() {
    return std::static_pointer_cast<DNDVDRootCell>(shared_from_this());
}

// The order matters: createDVDOutInfo starts where the summary column ends, so
// createDVDTrackColumn has to run before it.
void DNDVDRootCell::buildRow() {
    createBackground();
    createExpandButton();
    createPreviewColumn();
    createDVDTrackColumn();
    createDVDOutInfo();
    createActionsButton();
    createProfileIconColumn();
    // On the row rather than the background, so that a right click over a label opens it too.
    setMenu(createCellMenu());
}

void DNDVDRootCell::createBackground() {
    // This picture is only a start. imageIndex_ stays at DNDVDRootCellImageNone, so the first
    // setNeedsDisplay(true) after this replaces it whatever the row's state is.
    backgroundView_ = DNCellBackGroundImageView::addToRow(
        *this, DNCell::backgroundImage(DNCellBackground::SelectedHoverNoLine));
}

void DNDVDRootCell::createExpandButton() {
    openupButton_ = std::make_shared<Button>(Rect(9, 9, 34, 60));
    openupButton_->setButtonType(ButtonType::MomentaryChange);
    openupButton_->setTitle("");
    openupButton_->setBordered(false);
    openupButton_->setImagePosition(ImagePosition::ImageOnly);
    openupButton_->setAction(self(), DNCellAction(self(), &DNDVDRootCell::onPickup));
    addSubview(openupButton_);
    // Gives the new button the picture for the default open state. It has to come after the button
    // is made, as setIsOpenup uses it without a null check.
    setIsOpenup(isOpenup_);
}

void DNDVDRootCell::createPreviewColumn() {
    thumbnailView_ = std::make_shared<DNCellTrackImageView>(Rect(50, 3, 100, 79));
    thumbnailView_->setDrawPlayIcon(true);
    // The thumbnail reports a click on its play button through the host, which ends in
    // onPlayClicked.
    thumbnailView_->setHostCell(self());
    addSubview(thumbnailView_);
}

void DNDVDRootCell::createDVDTrackColumn() {
    // Fixed, so that a narrow row cuts the output column's long texts rather than the summary.
    secondContainer_ = std::make_shared<View>(Rect(150, 5, 130, bounds().height()));
    addSubview(secondContainer_);

    // Makes one line of the summary at height y, cut at the tail when too long. The label keeps
    // its own height and takes the full 130 of the column. Higher y is further up, so the main
    // titles (51) stand above the chosen ones (28).
    const auto summaryLine = [&](double y) {
        auto label = DNCellLabel();
        label->setLineBreakMode(LineBreakMode::TruncateTail);
        label->setFrame(Rect(0, y, 130, label->frame().height()));
        label->setAutoresizingMask(ViewWidthSizable);
        secondContainer_->addSubview(label);
        return label;
    };
    mainTitle_ = summaryLine(51);
    titlesSelected_ = summaryLine(28);

    mergeLabel_ = DNCellLabel(localizedString("Merge titles:"));
    mergeLabel_->setFrameOrigin(Point(1, 4));
    mergeLabel_->setAutoresizingMask(ViewMaxXMargin);
    secondContainer_->addSubview(mergeLabel_);

    const Rect label = mergeLabel_->frame();
    // Placed from the label's right edge, since the label's width depends on the translation: a
    // label 80 wide at x 1 ends at 81, and the switch starts at 83.
    mergeSwitch_ = std::make_shared<NXSwitch>(Rect(label.maxX() + 2, 2, 45, 18), 0);
    mergeSwitch_->setTarget(self(), &DNDVDRootCell::onMergeSwitchChanged);
    secondContainer_->addSubview(mergeSwitch_);
}

void DNDVDRootCell::createDVDOutInfo() {
    // Up to the profile icon, with whatever width the row has beyond the other columns.
    const double x = secondContainer_->frame().maxX();
    // The summary column ends at 150 + 130 = 280, so a row 585 wide leaves 585 - 120 - 280 = 185
    // here. The width is flexible, and this column takes up what the row gains.
    thirdContainer_ =
        std::make_shared<View>(Rect(x, 5, bounds().width() - ProfileColumnRoom - x, bounds().height()));
    thirdContainer_->setAutoresizingMask(ViewWidthSizable);
    addSubview(thirdContainer_);

    profileName_ = DNCellLabel(localizedString("Target: "));
    profileName_->setLineBreakMode(LineBreakMode::TruncateTail);
    profileName_->setFrame(Rect(0, 52, thirdContainer_->frame().width(), profileName_->frame().height()));
    profileName_->setAutoresizingMask(ViewWidthSizable);
    thirdContainer_->addSubview(profileName_);

    auto outputLabel = DNCellLabel(localizedString("Output file:"));
    outputLabel->setFrameOrigin(Point(0, 34));
    outputLabel->setAutoresizingMask(ViewMaxXMargin);
    thirdContainer_->addSubview(outputLabel);

    // Indented by 15 under its label and 18 narrower than the column, which leaves 3 free on the
    // right.
    trackName_output_ = DNCellOutputNameField(Rect(15, 18, thirdContainer_->frame().width() - 18, 0));
    thirdContainer_->addSubview(trackName_output_);
    std::weak_ptr<DNDVDRootCell> weak = self();
    // Listens to this one field only. The end of editing is the moment the typed name is committed
    // to the node, through onDVDOutputNameDidChanged. The weak pointer keeps the notification
    // center from owning the row.
    outputNameObserver_ = NotificationCenter::defaultCenter().addObserver(
        ControlTextDidEndEditingNotification, trackName_output_.get(), [weak](const Notification&) {
            if (auto row = weak.lock()) row->onDVDOutputNameDidChanged();
        });

    // The picture is the button's pill; the title is drawn over it in the user's language.
    setTagButton_ = std::make_shared<Button>(Rect(0, 1, 69, 16));
    setTagButton_->setControlSize(ControlSize::Mini);
    setTagButton_->setButtonType(ButtonType::MomentaryChange);
    setTagButton_->setBordered(false);
    setTagButton_->setImage(controls::bundleImageNamed("set_tag_on.png"));
    setTagButton_->setAlternateImage(controls::bundleImageNamed("set_tag_down.png"));
    setTagButton_->setImagePosition(ImagePosition::ImageOverlaps);
    setTagButton_->setTitle(localizedString("Tags"));
    setTagButton_->setFont(Font::systemFont(10));
    setTagButton_->setAction(self(), DNCellAction(self(), &DNDVDRootCell::onSetTag));
    thirdContainer_->addSubview(setTagButton_);
}

void DNDVDRootCell::createActionsButton() {
    const Rect b = bounds();
    // In a row 85 high the up button sits at 63, the down button at 48 and the remove button at 8.
    const double upY = b.height() - 22;
    up_ = pictureButton(Rect(b.width() - 21, upY, 14, 12), "cell_move_up.png", "cell_move_up_down.png");
    down_ = pictureButton(Rect(b.width() - 21, upY - 15, 14, 12), "cell_move_down.png",
                          "cell_move_down_down.png");
    remove_ = pictureButton(Rect(b.width() - 22, 8, 15, 19), "cell_remove.png", "cell_remove_down.png");
    up_->setAction(self(), DNCellAction(self(), &DNDVDRootCell::onMoveUp));
    down_->setAction(self(), DNCellAction(self(), &DNDVDRootCell::onMoveDown));
    remove_->setAction(self(), DNCellAction(self(), &DNDVDRootCell::onRemoveCell));
    for (const auto& button : {up_, down_, remove_}) {
        // Hidden until hoverEntered shows them; hoverExited hides them again.
        button->setHidden(true);
        addSubview(button);
    }
}

void DNDVDRootCell::createProfileIconColumn() {
    const Rect b = bounds();
    // Centered in height: (85 - 60) * 0.5 = 12.5. In a row 585 wide the icon runs from 465 to 545,
    // clear of the buttons that begin at 563.
    profileView_ = std::make_shared<DNCellProfileImageView>(
        Rect(b.width() - ProfileColumnRoom, (b.height() - 60) * 0.5, 80, 60));
    profileView_->setAutoresizingMask(ViewMinXMargin);
    profileView_->setHostCell(self());
    addSubview(profileView_);
}

std::shared_ptr<Menu> DNDVDRootCell::createCellMenu() {
    auto menu = std::make_shared<Menu>("");
    // The English title is also the lookup key for its translation, so changing one here needs the
    // same change in the localized strings.
    const auto item = [&](const char* title, void (DNDVDRootCell::*operation)()) {
        menu->addItem(DNCellMenuItem(localizedString(title), self(), DNCellAction(self(), operation)));
    };
    item("Output Profile", &DNDVDRootCell::onChangeCurProfileSetting);
    item("Edit Profile", &DNDVDRootCell::onChangeProfileType);
    item("Target File Name", &DNDVDRootCell::renameDVDRootCell);
    menu->addItem(MenuItem::separatorItem());
    item("Remove", &DNDVDRootCell::onRemoveCell);
    item("Move Up", &DNDVDRootCell::onMoveUp);
    item("Move Down", &DNDVDRootCell::onMoveDown);
    return menu;
}

// Changes only the row's own record and button. The title rows are not touched: onPickup and
// closeTitleRowsSoon ask the table for that, and setData calls this to match what the list already
// shows.
void DNDVDRootCell::setIsOpenup(bool open) {
    isOpenup_ = open;
    openupButton_->setImage(controls::bundleImageNamed(openupImageName(open)));
    openupButton_->setState(open ? OnState : OffState);
}

void DNDVDRootCell::setActionsButtonState(bool hidden) {
    for (const auto& button : {up_, down_, remove_}) button->setHidden(hidden);
}

void DNDVDRootCell::setEditState(bool editing) {
    std::weak_ptr<DNDVDRootCell> weak = self();
    RunLoop::main().performAfterDelay(EditFocusDelay, [weak, editing] {
        const auto row = weak.lock();
        // The row may have been released or taken out of its window during the delay.
        if (!row || !row->window()) return;
        // The cast gives both branches one type, as the field and the row are different classes.
        Responder* focus = editing ? static_cast<Responder*>(row->trackName_output_.get()) : row.get();
        row->window()->makeFirstResponder(focus);
    });
}

void DNDVDRootCell::setNeedsDisplay(bool flag) {
    DNCell::setNeedsDisplay(flag);
    // The kit asks for redraws while the row is being made, before the background exists.
    if (!flag || !backgroundView_) return;
    // Selection and hover together choose one of four pictures. A selected row without the
    // pointer, for example, gets index 3 and SelectedIdleNoLine.
    const bool selected = state() == DNCellStateSelected;
    std::int32_t index;
    DNCellBackground picture;
    if (isFocused()) {
        index = selected ? DNDVDRootCellImageSelectedHover : DNDVDRootCellImageNormalHover;
        picture = selected ? DNCellBackground::SelectedHoverNoLine : DNCellBackground::NormalHoverNoLine;
    } else {
        index = selected ? DNDVDRootCellImageSelectedIdle : DNDVDRootCellImageNormalIdle;
        picture = selected ? DNCellBackground::SelectedIdleNoLine : DNCellBackground::NormalIdleNoLine;
    }
    // Redraw requests that change neither selection nor hover stop here, without loading and
    // setting the same picture again.
    if (index == imageIndex_) return;
    imageIndex_ = index;
    backgroundView_->setImage(DNCell::backgroundImage(picture));
}

void DNDVDRootCell::hoverEntered(const Event* event) {
    // When the gate refuses the entry, nothing changes, and the base class does not hear of it
    // either.
    if (!hoverGate_.takeEntry(frame().width())) return;
    setActionsButtonState(false);
    const auto node = dvdNode();
    // A disc that is playing keeps its play button hidden. While the pointer stays, the
    // "isPlaying" observer made in setData shows or hides the button as playback stops or starts.
    if (!node || !node->isPlaying()) thumbnailView_->setPlayIconHidden(false);
    profileView_->hoverEntered();
    DNCell::hoverEntered(event);
}

void DNDVDRootCell::hoverExited(const Event* event) {
    if (!hoverGate_.takeExit()) return;
    setActionsButtonState(true);
    // Hidden whether or not the disc is playing, as the button belongs to the hover state.
    thumbnailView_->setPlayIconHidden(true);
    profileView_->hoverExited();
    DNCell::hoverExited(event);
}

// The row flips its own state first and then has the table show or hide the title rows. Without a
// table the button still changes, but no rows do.
void DNDVDRootCell::onPickup() {
    const bool open = !isOpenup_;
    setIsOpenup(open);
    auto table = hostTable();
    if (!table) return;
    if (open)
        table->cellShowGroupChild(self());
    else
        table->cellHiddenGroupChild(self());
}

void DNDVDRootCell::onMergeSwitchChanged(NXSwitch* sender) {
    // Only the node is changed here. Its "mergeIntoOne" observer then refills the row, and
    // applyProfileRules may turn the merge off again if the profile forbids it.
    if (auto node = dvdNode()) node->setMergeIntoOne(sender->isOn());
}

void DNDVDRootCell::onSetTag() {
    if (auto table = hostTable()) {
        // The row is selected before the tag request goes out, as in the two profile actions
        // below.
        table->cellSelected(self(), false);
        table->cellChangeTagPressed(self());
    }
}

void DNDVDRootCell::onMoveUp() {
    if (auto table = hostTable()) table->cellMoveUp(self());
}

void DNDVDRootCell::onMoveDown() {
    // Left to the base class, while onMoveUp goes to the table directly.
    DNCell::onMoveDown();
}

void DNDVDRootCell::onRemoveCell() {
    // The temporary from self() holds the row until the call returns, even if the list lets go of
    // it meanwhile.
    if (auto table = hostTable()) table->cellRemove(self());
}

void DNDVDRootCell::renameDVDRootCell() {
    // The field gets the focus a little later, not on return. The new name reaches the node once
    // editing ends.
    setEditState(true);
}

void DNDVDRootCell::onPlayClicked() {
    // Unlike the tag and profile actions, this does not select the row first.
    if (auto table = hostTable()) table->cellPlayPressed(self());
}

// Reached both from the left half of the profile icon and from the "Output Profile" menu item.
// Without a host table it does nothing.
void DNDVDRootCell::onChangeCurProfileSetting() {
    if (auto table = hostTable()) {
        table->cellSelected(self(), false);
        table->cellChangeCurProfilePressed(self());
    }
}

// Counterpart for the icon's right half and the "Edit Profile" item; it differs only in the final
// request to the table.
void DNDVDRootCell::onChangeProfileType() {
    if (auto table = hostTable()) {
        table->cellSelected(self(), false);
        table->cellChangeProfilePressed(self());
    }
}
