// Building the DVD title row, its background, clicks and menu, and what it asks of the list.
#include "tableView/DNDVDTitleCell.h"

#include "Utilities/Utilities.h"
#include "controls/BundleImage.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellAction.h"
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

    auto timeColumn = std::make_shared<View>(Rect(0, 0, 190, height));
    centreVertically(*timeColumn, 95, height);
    timeColumn->setAutoresizingMask(ViewWidthSizable | ViewMaxXMargin);
    addSubview(timeColumn);
    const Rect column = timeColumn->bounds();

    // A point smaller than the other labels, so that both fit the column in the system's font.
    const auto timeColumnLabel = [&](const char* text) {
        auto label = DNCellLabel(text);
        label->setFont(Font::systemFont(10));
        label->sizeToFit();
        timeColumn->addSubview(label);
        return label;
    };
    titleDuration_ = timeColumnLabel("00:00:00 - 00:00:00");
    titleDuration_->setAlignment(TextAlignment::Center);
    centreVertically(*titleDuration_, 0, column.height());
    titleDuration_->setAutoresizingMask(ViewWidthSizable | ViewMaxXMargin);

    titleResolution_ = timeColumnLabel("000x000(00:0)");
    centreVertically(*titleResolution_, column.width() - titleResolution_->frame().width() + 2,
                     column.height());
    titleResolution_->setAutoresizingMask(ViewMinXMargin | ViewWidthSizable);

    auto trackColumn = std::make_shared<View>(Rect(timeColumn->frame().maxX() + 5, 0, 300, height));
    trackColumn->setAutoresizingMask(ViewMinXMargin | ViewWidthSizable);
    addSubview(trackColumn);

    auto strip = std::make_shared<View>(Rect(0, 0, 240, 20));
    centreVertically(*strip, 0, height);
    strip->setAutoresizingMask(ViewWidthSizable | ViewMaxXMargin);
    trackColumn->addSubview(strip);
    audioTracks_ = addPopUpGroup(*strip, "audio_icon.png", 0, ViewWidthSizable | ViewMaxXMargin,
                                 &DNDVDTitleCell::onAudioTrackDidChanged);
    subtitleTracks_ =
        addPopUpGroup(*strip, "subtitle_icon.png", strip->frame().width() - 120,
                      ViewMinXMargin | ViewWidthSizable, &DNDVDTitleCell::onSubtitleTrackDidChanged);

    edit_ = std::make_shared<DNButton>(Rect(0, 0, 53, 20));
    centreVertically(*edit_, strip->frame().maxX(), height);
    edit_->setAutoresizingMask(ViewMinXMargin);
    edit_->setTitle("");
    edit_->setBordered(false);
    edit_->setImagePosition(ImagePosition::ImageOnly);
    showEditImages(false);
    edit_->setAction(self(), DNCellAction(self(), &DNDVDTitleCell::onCellEdit));
    trackColumn->addSubview(edit_);
}

std::shared_ptr<PopUpButton> DNDVDTitleCell::addPopUpGroup(View& strip, const char* icon, double x,
                                                           unsigned autoresizingMask,
                                                           void (DNDVDTitleCell::*action)()) {
    auto group = std::make_shared<View>(Rect(0, 0, 120, 15));
    centreVertically(*group, x, strip.frame().height());
    group->setAutoresizingMask(autoresizingMask);
    strip.addSubview(group);

    auto iconView = DNCellIconView(icon);
    iconView->setFrameOrigin(Point(0, -2));
    group->addSubview(iconView);

    auto popUp = DNCellTrackPopUp();
    popUp->setFrame(Rect(16, 0, 105, 15));
    popUp->setAction(self(), DNCellAction(self(), action));
    group->addSubview(popUp);

    std::weak_ptr<DNDVDTitleCell> weak = self();
    popUpObservers_.push_back(NotificationCenter::defaultCenter().addObserver(
        PopUpButtonWillPopUpNotification, popUp.get(), [weak](const Notification&) {
            if (auto row = weak.lock()) row->onNSPopUpButtonWillPopUpNotification();
        }));
    return popUp;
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
