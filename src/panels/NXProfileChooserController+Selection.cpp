// How the chooser's three levels follow the user's choices.
#include <algorithm>
#include <cmath>

#include "convertAndProfile/profiles/DNProfileManager.h"
#include "panels/NXLabelFitting.h"
#include "panels/NXProfileChooserController.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/ViewAnimator.h"

namespace {

// The row of the major list that stands for the recent profiles.
constexpr int kRecentProfilesRow = 1;

}  // namespace

void NXProfileChooserController::onMajorTableViewSelectionDidChange(controls::TableView& table) {
    updatePanelFootbarMessage();
    if (!NXPFlag.isPushedEnd) return;  // a push is in flight
    const int row = table.selectedRow();
    if (row == kRecentProfilesRow) {
        showRecentProfile();
        return;
    }
    if (row < 0) return;  // deselected: the strip keeps what Done may still hand out
    auto item = majorTableController->itemAtIndex(row);
    if (!item) {
        // A heading chooses nothing: profiles of an earlier choice, perhaps of another type,
        // must not stay on offer.
        detailNavigationBar->setCurrentTitle("");
        clearDetailTable();
        return;
    }
    if (item->memberType() == NXMemberTypeCategories) {
        NXPFlag.isPushedEnd = false;  // until the left bar's title animation ends
        navigationBar->pushWithTitle(item->title());
        detailNavigationBar->setCurrentTitle("");
        leftContainerView->animator().setFrameOrigin({kSecondaryLevelOffset, 0});
        showSecondaryCategories(manager_.secondaryProfileCategoriesOfMajor(item, profileType_));
        clearDetailTable();
        choosePanel->makeFirstResponder(secondaryTableController->tableView().get());
    } else {
        showProfilesOfCategory(item);
    }
    updatePanelFootbarMessage();
}

void NXProfileChooserController::onSecondTableViewSelectionDidChange(controls::TableView&) {
    auto item = secondaryTableController->selectedItem();
    if (!item) return;
    showProfilesOfCategory(item);
    updatePanelFootbarMessage();
}

void NXProfileChooserController::onThirdTableViewSelectionDidChange() {
    checkDetailTableIsSelected();
    updatePanelFootbarMessage();
}

void NXProfileChooserController::showProfilesOfCategory(const std::shared_ptr<NXProfileCategoryItem>& item) {
    detailNavigationBar->setCurrentTitle(item->title());
    if (item->content().empty()) {
        clearDetailTable();
        return;
    }
    detaileProfileTableController->setDataSource(manager_.profilesOfSecondary(item, profileType_));
    detaileProfileTableController->reloadData();
    detaileProfileTableController->tableView()->selectCellAtIndex(item->defualtIndex());
}

void NXProfileChooserController::showRecentProfile() {
    // The recent entries belong to the manager: the strip's sliders change copies of them.
    std::vector<std::shared_ptr<DNProfile>> profiles;
    for (const auto& recent : manager_.recentUseProfiles(profileType_)) profiles.push_back(recent->copy());
    detaileProfileTableController->setDataSource(std::move(profiles));
    detailNavigationBar->setCurrentTitle(platform::localizedString("Recently Used Profile"));
    detaileProfileTableController->reloadData();
    detaileProfileTableController->tableView()->selectCellAtIndex(0);
}

void NXProfileChooserController::showSecondaryCategories(
    std::vector<std::shared_ptr<NXProfileCategoryItem>> items) {
    auto table = secondaryTableController->tableView();
    table->selectRowIndexes({}, false);
    secondaryTableController->setDataSource(std::move(items));
    table->reloadData();
}

void NXProfileChooserController::clearDetailTable() {
    detaileProfileTableController->setDataSource({});
    detaileProfileTableController->reloadData();
}

void NXProfileChooserController::checkDetailTableIsSelected() {
    doneButton->setEnabled(detaileProfileTableController->selectedProfile() != nullptr);
}

void NXProfileChooserController::back2MajorCategory(NXNavigationBar*) {
    auto majorTable = majorTableController->tableView();
    majorTable->deselectRow(majorTable->selectedRow());
    leftContainerView->animator().setFrameOrigin({0, 0});
    showSecondaryCategories({});
    detailNavigationBar->setCurrentTitle("");
    clearDetailTable();
    updatePanelFootbarMessage();
}

void NXProfileChooserController::animationIsEnd(NXNavigationBar*) {
    NXPFlag.isPushedEnd = true;
}

void NXProfileChooserController::resetDefault() {
    returnToTopLevelAtOnce();
    auto majorTable = majorTableController->tableView();
    // The list shows from its top, where the default lies, not where the last choice scrolled it.
    majorTable->scrollRowToVisible(0);
    if (majorTable->selectedRow() == kRecentProfilesRow) {
        showRecentProfile();
    } else {
        const bool hasRecent = !manager_.recentUseProfiles(profileType_).empty();
        majorTable->selectRowIndexes({hasRecent ? kRecentProfilesRow : kRecentProfilesRow + 1}, false);
    }
    showSecondaryCategories({});
    // The selection change above was told while the secondary list still held the last choice.
    updatePanelFootbarMessage();
    choosePanel->makeFirstResponder(majorTable.get());
}

std::string NXProfileChooserController::footbarMessage() const {
    if (auto message = detaileProfileTableController->notificationMessage()) return *message;
    if (auto message = secondaryTableController->notificationMessage()) return *message;
    return majorTableController->notificationMessage();
}

void NXProfileChooserController::updatePanelFootbarMessage() {
    footbar_msg->setStringValue(footbarMessage());
    layoutFootbar();
}

void NXProfileChooserController::layoutFootbar() {
    // The message ends before the first shown button and wraps onto a second line when it must,
    // centred on the buttons' middle either way.
    double right = choosePanel->contentView()->bounds().width() - kDoneButtonMargin;
    for (const auto& button : {cancelButton, doneButton, apply2AllButton}) {
        if (!button->isHidden()) right = std::min(right, button->frame().minX() - kFootbarGap);
    }
    const platform::Rect old = footbar_msg->frame();
    const double width = std::max(0.0, right - old.minX());
    platform::AttributedString text(footbar_msg->stringValue(),
                                    platform::TextAttributes(footbar_msg->font()));
    text.setLineBreakMode(platform::LineBreakMode::WordWrap);
    const double textHeight =
        std::max(footbar_msg->font().lineHeight(),
                 text.boundingSizeForWidth(width - 2 * platform::TextField::TextInsetX).height);
    const double height = textHeight + 2 * platform::TextField::TextInsetY;
    const double middle = doneButton->frame().midY();
    footbar_msg->setFrame(
        platform::Rect(old.minX(), std::round(middle - height / 2), width, std::ceil(height)));
}
