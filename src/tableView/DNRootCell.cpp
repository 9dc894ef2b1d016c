// Building the file row and laying it out for its two types.
#include "tableView/DNRootCell.h"

#include "controls/BundleImage.h"
#include "model/DNFileNode.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellAction.h"

using namespace platform;

namespace {

// The row heights of the two types.
constexpr double kTopLevelHeight = 115;
// The 30 points less than a top-level row are the height of the toolbar strip, which layoutForType
// moves out below a group child.
constexpr double kGroupChildHeight = 85;

// Places a view at a new origin, keeping its size.
void moveTo(View& view, double x, double y) {
    view.setFrameOrigin(Point(x, y));
}

// A momentary-change button with its normal and pressed pictures, calling nothing yet.
std::shared_ptr<Button> imageButton(const Rect& frame, const std::string& image, const std::string& pressed) {
    auto button = DNCellImageButton();
    button->setFrame(frame);
    button->setImage(controls::bundleImageNamed(image));
    button->setAlternateImage(controls::bundleImageNamed(pressed));
    return button;
}

// The toolbar pictures are named "toolbar_<what>_<look>".
std::string toolbarImage(const char* what, const char* look) {
    // For example "info" and "nor" give "toolbar_info_nor". The looks in use are "nor", "down" and
    // "on", for normal, pressed and hover.
    return std::string("toolbar_") + what + "_" + look;
}

}  // namespace

DNRootCell::DNRootCell(const Rect& frame) : DNCell(frame) {}

// This works only once a shared pointer owns the row; in the constructor shared_from_this would
// throw. That is why the views are built in buildRow and not in the constructor.
std::shared_ptr<DNRootCell> DNRootCell::self() {
    return std::static_pointer_cast<DNRootCell>(shared_from_this());
}

// The callback holds a plain this, so it must not outlive the row. Keeping the tokens in the row
// ties the observation to the row's life.
void DNRootCell::observeControl(const char* name, const View* control, void (DNRootCell::*handler)()) {
    controlObservers_.push_back(NotificationCenter::defaultCenter().addObserver(
        name, control, [this, handler](const Notification&) { (this->*handler)(); }));
}

// The order matters. The background step dereferences a picture pointer that is null until
// chooseBackgroundImage has run, the context menu made with the content is attached to the
// background view, and the widgets can only be connected once they exist.
void DNRootCell::buildRow() {
    imageIndex_ = DNRootCellImageNone;
    chooseBackgroundImage(true);
    createBackground();
    createCellContent();
    connectWidgetsToRow();
}

// Here a row that is not yet owned is a quiet no-op, unlike in self(). The method runs from
// buildRow and again at each move to a superview, so it must tolerate views that are not built yet
// and being repeated.
void DNRootCell::connectWidgetsToRow() {
    const std::weak_ptr<DNCell> self = std::static_pointer_cast<DNCell>(weak_from_this().lock());
    if (self.expired()) return;
    if (thumbnailView_) thumbnailView_->setHostCell(self);
    if (profileView_) profileView_->setHostCell(self);
}

void DNRootCell::viewDidMoveToSuperview() {
    DNCell::viewDidMoveToSuperview();
    connectWidgetsToRow();
}

void DNRootCell::createBackground() {
    backgroundView_ = DNCellBackGroundImageView::addToRow(*this, *cell_hi_h);
}

void DNRootCell::createCellContent() {
    createPreviewColumn();
    createOrgInfoColumn();
    createOutputInfoColumn();
    createProfileIconColumn();
    createCellActionsColumn();
    // The menu step needs the background view, which buildRow has made before calling this method.
    createCellMenu();
    createToolbar();
}

void DNRootCell::createPreviewColumn() {
    // The origin is the one layoutForType gives a top-level row, so a change here has to be made
    // there too.
    thumbnailView_ = std::make_shared<DNCellTrackImageView>(Rect(1, 33, 100, 79));
    thumbnailView_->setDrawPlayIcon(true);
    addSubview(thumbnailView_);
}

void DNRootCell::createOrgInfoColumn() {
    // This origin also appears in layoutForType, which puts the column back to 110, 35 for a
    // top-level row.
    secondContainer_ = std::make_shared<View>(Rect(110, 35, 220, bounds().height()));
    secondContainer_->setAutoresizingMask(ViewWidthSizable | ViewMaxXMargin);
    addSubview(secondContainer_);

    trackName_original_ = DNCellLabel();
    trackName_original_->setLineBreakMode(LineBreakMode::TruncateTail);
    // The width is fixed here and only the fitted height is kept, so that a long file name is cut
    // at its tail and does not widen the label.
    trackName_original_->setFrame(Rect(0, 51, 200, trackName_original_->frame().height()));
    trackName_original_->setAutoresizingMask(ViewWidthSizable);
    secondContainer_->addSubview(trackName_original_);

    // Each track line is an icon with its pop-up starting at x 16, right where the 16-point icon
    // ends. Only the pop-up is returned and kept in a field; the icon lives on through the view
    // tree alone.
    const auto addTrackRow = [&](const char* icon, double iconY, double popUpY) {
        auto iconView = DNCellIconView(icon);
        moveTo(*iconView, 0, iconY);
        secondContainer_->addSubview(iconView);
        auto popUp = DNCellTrackPopUp();
        moveTo(*popUp, 16, popUpY);
        secondContainer_->addSubview(popUp);
        return popUp;
    };
    videoTracks_ = addTrackRow("video_icon.png", 34, 36);
    audioTracks_ = addTrackRow("audio_icon.png", 17, 19);
    subtitleTracks_ = addTrackRow("subtitle_icon.png", 0, 3);
    const auto row = self();
    videoTracks_->setAction(row, DNCellAction(row, &DNRootCell::onVideoTrackChanged));
    audioTracks_->setAction(row, DNCellAction(row, &DNRootCell::onAudioTrackChanged));
    subtitleTracks_->setAction(row, DNCellAction(row, &DNRootCell::onSubtitleTrackChanged));
    // The three pop-ups share one handler, which takes no argument and so is not told which of
    // them is opening.
    for (const auto& popUp : {videoTracks_, audioTracks_, subtitleTracks_})
        observeControl(PopUpButtonWillPopUpNotification, popUp.get(),
                       &DNRootCell::onNSPopUpButtonWillPopUpNotification);
}

void DNRootCell::createOutputInfoColumn() {
    thirdContainer_ = std::make_shared<View>(Rect(310, 35, 170, bounds().height()));
    thirdContainer_->setAutoresizingMask(ViewMinXMargin | ViewWidthSizable);
    addSubview(thirdContainer_);

    profileName_ = DNCellLabel(localizedString("Target format: "));
    profileName_->setLineBreakMode(LineBreakMode::TruncateTail);
    profileName_->setFrame(Rect(0, 52, 170, profileName_->frame().height()));
    profileName_->setAutoresizingMask(ViewWidthSizable);
    thirdContainer_->addSubview(profileName_);

    auto outputLabel = DNCellLabel(localizedString("Output file:"));
    moveTo(*outputLabel, 0, 35);
    thirdContainer_->addSubview(outputLabel);

    trackName_output_ = std::make_shared<DNTextField>(Rect());
    trackName_output_->setBordered(false);
    trackName_output_->setBezeled(false);
    trackName_output_->sizeToFit();
    trackName_output_->setBackgroundColor(Color::clear());
    trackName_output_->setDrawsBackground(false);
    trackName_output_->setFont(Font::systemFont(11));
    trackName_output_->setStringValue("");
    trackName_output_->setEditable(true);
    trackName_output_->setLineBreakMode(LineBreakMode::TruncateTail);
    // This second fit is the one that counts: it runs after the font is set, so the height kept
    // for the frame suits 11-point text.
    trackName_output_->sizeToFit();
    trackName_output_->setFrame(Rect(20, 18, 150, trackName_output_->frame().height()));
    trackName_output_->setAutoresizingMask(ViewWidthSizable);
    thirdContainer_->addSubview(trackName_output_);
    // The text field has no action here; the end of editing is what brings a typed name to the
    // row.
    observeControl(ControlTextDidEndEditingNotification, trackName_output_.get(),
                   &DNRootCell::onVideoOutputNameDidChanged);

    // The zeros give the label text to measure its height by, before a real range is shown.
    duration_output_ = DNCellLabel("00:00:00 - 00:00:00");
    duration_output_->setLineBreakMode(LineBreakMode::TruncateTail);
    duration_output_->setFrame(Rect(0, 4, 130, duration_output_->frame().height()));
    duration_output_->setAutoresizingMask(ViewWidthSizable);
    thirdContainer_->addSubview(duration_output_);
}

void DNRootCell::createProfileIconColumn() {
    const Rect b = bounds();
    // The icon is centred in the space above the 30-point toolbar: at a row height of 115 the y is
    // (115 - 60 + 30) * 0.5 = 42.5, which leaves 12.5 below and above it. In a row 600 wide it
    // spans 490 to 570, clear of the buttons starting at 580.
    profileView_ =
        std::make_shared<DNCellProfileImageView>(Rect(b.width() - 110, (b.height() - 60 + 30) * 0.5, 80, 60));
    profileView_->setAutoresizingMask(ViewMinXMargin);
    addSubview(profileView_);
}

void DNRootCell::createCellActionsColumn() {
    const Rect b = bounds();
    fourthContainer_ = std::make_shared<View>(Rect(b.width() - 20, 30, 15, b.height() - 30));
    fourthContainer_->setAutoresizingMask(ViewMinXMargin);
    addSubview(fourthContainer_);

    // In a row 115 high the container is 85 high, so the up button sits at 63 with its top 10
    // points below the container's. The down button at 48 ends at 60, leaving 3 points between
    // them.
    const double upY = fourthContainer_->frame().height() - 12 - 10;
    up_ = imageButton(Rect(0, upY, 14, 12), "cell_move_up.png", "cell_move_up_down.png");
    down_ = imageButton(Rect(0, upY - 15, 14, 12), "cell_move_down.png", "cell_move_down_down.png");
    remove_ = imageButton(Rect(0, 8, 15, 19), "cell_remove.png", "cell_remove_down.png");
    const auto row = self();
    up_->setAction(row, DNCellAction(row, &DNRootCell::onMoveUp));
    down_->setAction(row, DNCellAction(row, &DNRootCell::onMoveDown));
    remove_->setAction(row, DNCellAction(row, &DNRootCell::onRemoveCell));
    for (const auto& button : {up_, down_, remove_}) {
        // The buttons start hidden because they belong to the hover look; hoverEntered shows them.
        button->setHidden(true);
        fourthContainer_->addSubview(button);
    }
}

void DNRootCell::createToolbar() {
    // Both side margins are flexible, so the fixed 390-point strip stays centred as the row
    // widens. At 600 wide it starts at 105.
    toolbarContainer_ = std::make_shared<View>(Rect((bounds().width() - 390) * 0.5, 0, 390, 30));
    toolbarContainer_->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin);
    addSubview(toolbarContainer_);

    // The pictures are the buttons' pills; the titles are drawn over them in the user's language.
    const auto row = self();
    const auto toolbarButton = [&](const char* what, const char* title, double x,
                                   void (DNRootCell::*action)()) {
        auto button = imageButton(Rect(x, 8, 70, 20), toolbarImage(what, "nor"), toolbarImage(what, "down"));
        button->setAction(row, DNCellAction(row, action));
        button->setButtonType(ButtonType::MomentaryChange);
        button->setTitle(localizedString(title));
        button->setImagePosition(ImagePosition::ImageOverlaps);
        button->setFont(Font::systemFont(10));
        toolbarContainer_->addSubview(button);
        return button;
    };
    toolBarInfo_ = toolbarButton("info", "Info", 0, &DNRootCell::showInfoOfRootCell);
    toolBarEdit_ = toolbarButton("edit", "Edit", 160, &DNRootCell::editRootCell);
    toolBarRename_ = toolbarButton("rename", "Rename", 320, &DNRootCell::renameRootCell);
    // The x values given above are provisional. The final widths depend on the translated titles
    // and their font, so this runs once both are set and the buttons are in the container. Three
    // pills of 70 land on 0, 160 and 320 again. The list's order is the order from left to right.
    DNLayOutToolbarPills({toolBarInfo_.get(), toolBarEdit_.get(), toolBarRename_.get()});
}

// Only the four pointers change. The background view keeps its present picture until
// setNeedsDisplay(true) puts up another, which it does only if the index differs from imageIndex_.
void DNRootCell::chooseBackgroundImage(bool withLine) {
    const auto pick = [withLine](DNCellBackground line, DNCellBackground noLine) {
        return &DNCell::backgroundImage(withLine ? line : noLine);
    };
    cell_hi_h = pick(DNCellBackground::SelectedHover, DNCellBackground::SelectedHoverNoLine);
    cell_nor_h = pick(DNCellBackground::NormalHover, DNCellBackground::NormalHoverNoLine);
    cell_hi_d = pick(DNCellBackground::SelectedIdle, DNCellBackground::SelectedIdleNoLine);
    cell_nor_d = pick(DNCellBackground::NormalIdle, DNCellBackground::NormalIdleNoLine);
}

const Image& DNRootCell::backgroundImageFor(std::int32_t index) const {
    // Index 0 and unknown values give this empty image. It is static because the method returns a
    // reference, which must stay valid after the call.
    static const Image none;
    switch (index) {
        case DNRootCellImageSelectedHover:
            return *cell_hi_h;
        case DNRootCellImageNormalHover:
            return *cell_nor_h;
        case DNRootCellImageSelectedIdle:
            return *cell_hi_d;
        case DNRootCellImageNormalIdle:
            return *cell_nor_d;
        default:
            return none;
    }
}

void DNRootCell::setType(std::int32_t type) {
    // Types other than 0 and 1 skip the layout, so the views keep their places and the current
    // picture set stays.
    if (type == 0 || type == 1) layoutForType(type == 0);
    DNCell::setType(type);
    // The reset forces a new picture. An unselected idle row has index 4 before and after a change
    // of type, so without it setNeedsDisplay would see no difference and leave the picture of the
    // old set showing.
    imageIndex_ = DNRootCellImageNone;
    setNeedsDisplay(true);
}

// A group child has its thumbnail and source column 50 points further right and 30 lower: 1, 33
// becomes 51, 3 and 110, 35 becomes 160, 5. The positions are absolute, so repeated calls and
// switching back do not drift. The views must all exist by now.
void DNRootCell::layoutForType(bool topLevel) {
    thirdContainer_->setHidden(!topLevel);
    profileView_->setHidden(!topLevel);
    if (topLevel) {
        moveTo(*thumbnailView_, 1, 33);
        moveTo(*secondContainer_, 110, 35);
    } else {
        moveTo(*thumbnailView_, 51, 3);
        moveTo(*secondContainer_, 160, 5);
    }
    // The x is read back from the frame because resizing the row may have moved this right-hand
    // column since it was built; only the y depends on the type.
    moveTo(*fourthContainer_, fourthContainer_->frame().origin.x, topLevel ? 30 : 0);
    // The toolbar is not hidden in a group child. At y -30 its 30-point strip lies entirely below
    // the row's bottom edge.
    moveTo(*toolbarContainer_, toolbarContainer_->frame().origin.x, topLevel ? 0 : -30);
    chooseBackgroundImage(topLevel);
    // The height changes last. None of the resizing masks set in this file names the height or a
    // vertical margin, so the positions just given stand; the row's width is kept.
    setFrameSize(Size(frame().width(), topLevel ? kTopLevelHeight : kGroupChildHeight));
}

void DNRootCell::setNeedsDisplay(bool flag) {
    // The row draws nothing of its own, but a resized row must still be repainted by the kit.
    DNCell::setNeedsDisplay(flag);
    // The kit asks for redraws while the row is being made, before the background exists.
    if (!flag || !backgroundView_) return;
    const bool selected = state() == DNCellStateSelected;
    std::int32_t index;
    if (isFocused())
        index = selected ? DNRootCellImageSelectedHover : DNRootCellImageNormalHover;
    else
        index = selected ? DNRootCellImageSelectedIdle : DNRootCellImageNormalIdle;
    // Redraw requests come far more often than changes of look, so the picture is set only when
    // the index differs from the one showing.
    if (index == imageIndex_) return;
    imageIndex_ = index;
    backgroundView_->setImage(backgroundImageFor(index));
}

void DNRootCell::setActionsButtonState(bool hidden) {
    for (const auto& button : {up_, down_, remove_}) button->setHidden(hidden);
}

void DNRootCell::setToolBarButtonState(std::int32_t state) {
    // The check comes before any picture is touched, so an unknown state leaves all three buttons
    // as they were.
    if (state != 0 && state != 1) return;
    const char* look = state == 0 ? "nor" : "on";
    toolBarInfo_->setImage(controls::bundleImageNamed(toolbarImage("info", look)));
    toolBarEdit_->setImage(controls::bundleImageNamed(toolbarImage("edit", look)));
    toolBarRename_->setImage(controls::bundleImageNamed(toolbarImage("rename", look)));
    // The pictures just set come at their own width, while a pill may have been widened for its
    // title, so they are stretched again. The pill frames and their spacing stay as the toolbar
    // layout left them.
    for (const auto& pill : {toolBarInfo_, toolBarEdit_, toolBarRename_}) DNStretchPillPictures(*pill);
}
