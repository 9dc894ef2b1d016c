// Building the DVD title row, its background, clicks and menu, and what it asks of the list.
#include "tableView/DNDVDTitleCell.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Utilities/Utilities.h"
#include "controls/BundleImage.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellAction.h"
#include "tableView/DNCellTrackMenu.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

// Loaded on the first use of the class and kept for the life of the process.
const Image& titleBackground(std::int32_t imageIndex) {
    static const Image normal = controls::bundleImageNamed("title_cell_background_nor.png");
    static const Image selected = controls::bundleImageNamed("title_cell_background_on.png");
    static const Image mainTitle = controls::bundleImageNamed("title_cell_sp_background.png");
    switch (imageIndex) {
        case DNDVDTitleCellImageSelected:
            return selected;
        case DNDVDTitleCellImageMainTitle:
            return mainTitle;
        default:
            return normal;
    }
}

constexpr double TimeColumnX = 95;
constexpr double ColumnGap = 2;
constexpr double TimeToSizeGap = 5;
constexpr double EditRightMargin = 2;
constexpr double TrackIconWidth = 16;
constexpr double TrackGroupGap = 2;
constexpr double TrackGroupHeight = 15;
constexpr double TrackStripHeight = 20;

// Whole-point widths for two pop-ups sharing `room`, from the widths at which each shows its
// choice whole. When both fit, what is left is shared equally; when they do not, the narrower
// choice shows whole if it needs no more than half, and the other takes the rest.
std::pair<double, double> shareTrackRoom(double room, double first, double second) {
    room = std::floor(std::max(0.0, room));
    first = std::ceil(first);
    second = std::ceil(second);
    if (first + second <= room) {
        const double spare = std::floor((room - first - second) / 2);
        return {first + spare, room - first - spare};
    }
    const double half = std::floor(room / 2);
    if (first <= half) return {first, room - first};
    if (second <= half) return {room - second, second};
    return {half, room - half};
}

// A label of the time and picture-size columns: a point smaller than the other labels, so that
// both fit beside the title name in the system's font.
std::shared_ptr<TextField> rowDetailLabel(const char* placeholder) {
    auto label = DNCellLabel(placeholder);
    label->setFont(Font::systemFont(10));
    label->sizeToFit();
    return label;
}

// Places a view at (x, centred in the height) inside its container.
void centreVertically(View& view, double x, double containerHeight) {
    view.setFrameOrigin(Point(x, (containerHeight - view.frame().height()) * 0.5));
}

}  // namespace

DNDVDTitleCell::DNDVDTitleCell(const Rect& frame) : DNCell(frame) {
    (void)titleBackground(DNDVDTitleCellImageNormal);
}

DNDVDTitleCell::~DNDVDTitleCell() {
    stopObservingNode();
    for (const auto token : popUpObservers_) NotificationCenter::defaultCenter().removeObserver(token);
}

std::shared_ptr<DNDVDTitleCell> DNDVDTitleCell::cellWithFrame(const Rect& frame) {
    auto cell = std::make_shared<DNDVDTitleCell>(frame);
    cell->buildRow();
    return cell;
}

std::shared_ptr<DNDVDTitleCell> DNDVDTitleCell::DVDTitleCell() {
    return cellWithFrame(Rect(0, 0, 585, 30));
}

std::shared_ptr<DNDVDTitleCell> DNDVDTitleCell::self() {
    return std::static_pointer_cast<DNDVDTitleCell>(shared_from_this());
}

void DNDVDTitleCell::buildRow() {
    createBackgrounds();
    createTitleCellContent();
    // On the row rather than the background, so that a right click over a label opens it too.
    setMenu(createCellMenu());
}

void DNDVDTitleCell::createBackgrounds() {
    backgroundView_ = DNCellBackGroundImageView::addToRow(*this, titleBackground(DNDVDTitleCellImageNormal));
}

void DNDVDTitleCell::createTitleCellContent() {
    const double height = bounds().height();

    check_ = std::make_shared<DNCheckBox>(Rect(10, 10, 18, 18));
    check_->setButtonType(ButtonType::Switch);
    check_->setTitle("");
    check_->setBordered(false);
    check_->setImage(controls::bundleImageNamed("title_cell_uncheck.png"));
    check_->setAlternateImage(controls::bundleImageNamed("title_cell_check.png"));
    check_->sizeToFit();
    centreVertically(*check_, 10, height);
    check_->setAction(self(), DNCellAction(self(), &DNDVDTitleCell::onCheckTitle));
    addSubview(check_);

    titleName_ = DNCellLabel(DNFilledFormat(localizedString("title %d"), {"00"}));
    centreVertically(*titleName_, check_->frame().maxX() + 1, height);
    addSubview(titleName_);

    // The times and the picture size keep their places whatever the row's width: the track
    // pop-ups take what the row has beyond them.
    titleDuration_ = rowDetailLabel("00:00:00 - 00:00:00");
    titleDuration_->setAlignment(TextAlignment::Center);
    centreVertically(*titleDuration_, TimeColumnX, height);
    addSubview(titleDuration_);
    titleResolution_ = rowDetailLabel("000x000(00:0)");
    centreVertically(*titleResolution_, titleDuration_->frame().maxX() + TimeToSizeGap, height);
    addSubview(titleResolution_);

    edit_ = std::make_shared<DNButton>(Rect(0, 0, 53, 20));
    centreVertically(*edit_, bounds().width() - edit_->frame().width() - EditRightMargin, height);
    edit_->setAutoresizingMask(ViewMinXMargin);
    edit_->setTitle("");
    edit_->setBordered(false);
    edit_->setImagePosition(ImagePosition::ImageOnly);
    showEditImages(false);
    edit_->setAction(self(), DNCellAction(self(), &DNDVDTitleCell::onCellEdit));
    addSubview(edit_);

    const double stripX = titleResolution_->frame().maxX() + ColumnGap;
    // Taller than the groups: their icons stand out below them.
    trackStrip_ = std::make_shared<View>(
        Rect(stripX, 0, std::max(0.0, edit_->frame().minX() - ColumnGap - stripX), TrackStripHeight));
    centreVertically(*trackStrip_, stripX, height);
    trackStrip_->setAutoresizingMask(ViewWidthSizable);
    addSubview(trackStrip_);
    audioTracks_ = addPopUpGroup("audio_icon.png", &DNDVDTitleCell::onAudioTrackDidChanged);
    subtitleTracks_ = addPopUpGroup("subtitle_icon.png", &DNDVDTitleCell::onSubtitleTrackDidChanged);
    layoutTrackPopUps();
}

std::shared_ptr<PopUpButton> DNDVDTitleCell::addPopUpGroup(const char* icon,
                                                           void (DNDVDTitleCell::*action)()) {
    auto group = std::make_shared<View>(Rect(0, 0, TrackIconWidth, TrackGroupHeight));
    trackStrip_->addSubview(group);

    auto iconView = DNCellIconView(icon);
    iconView->setFrameOrigin(Point(0, -2));
    group->addSubview(iconView);

    auto popUp = DNCellTrackPopUp();
    // A point smaller than the file row's, so that the usual track names show whole.
    popUp->setFont(Font::systemFont(10));
    popUp->setFrame(Rect(TrackIconWidth, 0, 0, TrackGroupHeight));
    popUp->setAction(self(), DNCellAction(self(), action));
    group->addSubview(popUp);

    std::weak_ptr<DNDVDTitleCell> weak = self();
    popUpObservers_.push_back(NotificationCenter::defaultCenter().addObserver(
        PopUpButtonWillPopUpNotification, popUp.get(), [weak](const Notification&) {
            if (auto row = weak.lock()) row->onNSPopUpButtonWillPopUpNotification();
        }));
    return popUp;
}

void DNDVDTitleCell::setFrameSize(Size size) {
    DNCell::setFrameSize(size);
    layoutTrackPopUps();
}

void DNDVDTitleCell::layoutTrackPopUps() {
    // The kit sizes the row while it is being made, before the pop-ups exist.
    if (!audioTracks_ || !subtitleTracks_) return;
    const double room = trackStrip_->frame().width() - 2 * TrackIconWidth - TrackGroupGap;
    const auto [audioWidth, subtitleWidth] =
        shareTrackRoom(room, audioTracks_->widthShowingTitle(audioTracks_->titleOfSelectedItem()),
                       subtitleTracks_->widthShowingTitle(subtitleTracks_->titleOfSelectedItem()));
    double x = 0;
    for (const auto& [popUp, width] :
         {std::pair{audioTracks_, audioWidth}, std::pair{subtitleTracks_, subtitleWidth}}) {
        popUp->superview()->setFrame(
            Rect(x, (TrackStripHeight - TrackGroupHeight) / 2, TrackIconWidth + width, TrackGroupHeight));
        popUp->setFrame(Rect(TrackIconWidth, 0, width, TrackGroupHeight));
        DNCellShowCutTrackChoiceAsToolTip(*popUp);
        x += TrackIconWidth + width + TrackGroupGap;
    }
}

std::shared_ptr<Menu> DNDVDTitleCell::createCellMenu() {
    auto menu = std::make_shared<Menu>("");
    const auto item = [&](const char* title, void (DNDVDTitleCell::*operation)()) {
        menu->addItem(DNCellMenuItem(localizedString(title), self(), DNCellAction(self(), operation)));
    };
    item("Audio Volume", &DNDVDTitleCell::onRightMenu_EditAudioVolume);
    item("Subtitle", &DNDVDTitleCell::onRightMenu_EditSubtitle);
    item("Trim", &DNDVDTitleCell::onRightMenu_EditTrim);
    item("Crop & Expand", &DNDVDTitleCell::onRightMenu_EditCropExpand);
    menu->addItem(MenuItem::separatorItem());
    item("Deselect All", &DNDVDTitleCell::onRightMenu_DeselectAll);
    return menu;
}

void DNDVDTitleCell::setNeedsDisplay(bool flag) {
    DNCell::setNeedsDisplay(flag);
    // The kit asks for redraws while the row is being made, before the background exists.
    if (!flag || !backgroundView_) return;
    const auto title = titleNode();
    std::int32_t index = DNDVDTitleCellImageNormal;
    if (state() == DNCellStateSelected)
        index = DNDVDTitleCellImageSelected;
    else if (title && title->isMainTitle())
        index = DNDVDTitleCellImageMainTitle;
    if (index == imageIndex_) return;
    imageIndex_ = index;
    backgroundView_->setImage(titleBackground(index));
}

void DNDVDTitleCell::mouseDown(const Event& event) {
    selectAlone();
    if (event.clickCount >= 2) onCellEdit();
}

void DNDVDTitleCell::sendToList(void (NXMediaTableView::*request)(const std::shared_ptr<DNCell>&)) {
    if (auto table = hostTable()) (table.get()->*request)(self());
}

void DNDVDTitleCell::selectAlone() {
    if (auto table = hostTable()) table->cellSelected(self(), false);
}

void DNDVDTitleCell::onCheckTitle() {
    sendToList(&NXMediaTableView::cellCheckStateChanged);
    selectAlone();
}

void DNDVDTitleCell::onNSPopUpButtonWillPopUpNotification() {
    selectAlone();
}

void DNDVDTitleCell::onCellEdit() {
    selectAlone();
    sendToList(&NXMediaTableView::cellEdit);
}

void DNDVDTitleCell::onRightMenu_EditAudioVolume() {
    sendToList(&NXMediaTableView::cellEditChangeVolume);
}

void DNDVDTitleCell::onRightMenu_EditSubtitle() {
    sendToList(&NXMediaTableView::cellEditLoadExtSubtitle);
}

void DNDVDTitleCell::onRightMenu_EditTrim() {
    sendToList(&NXMediaTableView::cellEditTrim);
}

void DNDVDTitleCell::onRightMenu_EditCropExpand() {
    sendToList(&NXMediaTableView::cellEditCropExpand);
}

void DNDVDTitleCell::onRightMenu_DeselectAll() {
    sendToList(&NXMediaTableView::cellDeselectAll);
    selectAlone();
}
