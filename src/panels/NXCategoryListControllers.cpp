// The two category lists of the profile chooser's left side.
#include "Utilities/Utilities.h"
#include "controls/BundleImage.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "panels/NXProfileChooserLists.h"
#include "platform/kit/LocalizedStrings.h"

using controls::TableColumn;
using controls::TableView;

// The format is looked up while it still holds its placeholder, so the key in the string table is
// the unfilled text. The value goes in afterwards, exactly as given.
std::string NXLocalizedFormat(const std::string& format, const std::string& value) {
    return DNFilledFormat(platform::localizedString(format), {value});
}

namespace {

// Shared by both lists, so the prompt reads the same whichever level is selected.
std::string categoryPromptMessage(const std::string& title) {
    return NXLocalizedFormat("%@ Category, please choose the output profile", title);
}

}  // namespace

// --- shared

void NXCategoryListController::setTableView(std::shared_ptr<NXCategoryTableView> table,
                                            std::weak_ptr<NXCategoryListController> self) {
    // A null table is stored too and ends the setup there; the message methods then behave as if
    // nothing were selected. The controller arrives as a weak pointer because the table needs it
    // as data source and delegate.
    table_ = std::move(table);
    if (!table_) return;
    table_->setDataSource(self);
    table_->setDelegate(self);
    table_->setRowHeight(kCategoryRowHeight);
}

void NXCategoryListController::tableViewSelectionDidChange(TableView& table) {
    if (selectionDidChange_) selectionDidChange_(table);
}

platform::Image NXCategoryListController::iconNamed(const std::string& iconID, const std::string& fallback) {
    // The fallback is not tested, so the result can still be an invalid image when neither name is
    // found.
    platform::Image image = controls::bundleImageNamed(iconID + ".png");
    return image.isValid() ? image : controls::bundleImageNamed(fallback + ".png");
}

// --- major categories

namespace {

struct MajorGroup {
    const char* heading;
    std::int32_t membership;
};

// The groups in the order they are listed; the DVD group is never listed.
constexpr MajorGroup kMajorGroups[] = {
    {"Frequently Used Profile", NXMembershipFrequently},
    {"Mobile Video Profile", NXMembershipDevice},
    {"Web Video Profile", NXMembershipWeb},
    {"Common Video Profile", NXMembershipGeneral},
};

}  // namespace

void DNMajorTableViewController::setMedioType(std::int32_t type) {
    medioType_ = type;
    std::vector<Row> rows;
    // A heading is added even when its group has no items. With two items in the first group and
    // none elsewhere, the rows are heading, item, item, heading, heading, heading.
    for (const MajorGroup& group : kMajorGroups) {
        rows.push_back({platform::localizedString(group.heading), nullptr});
        for (auto& item : manager_.major_ProfileCategoriesOfType(type, group.membership)) {
            rows.push_back({{}, std::move(item)});
        }
    }
    // The finished list replaces the old one in one step. Nothing here tells the table, so it has
    // to be reloaded for the new rows to show.
    data_source_array = std::move(rows);
}

std::shared_ptr<NXProfileCategoryItem> DNMajorTableViewController::itemAtIndex(int row) const {
    // Null means either a heading or a row out of range; selection and icon code below rely on
    // both being treated alike.
    return isRow(row) ? data_source_array[row].item : nullptr;
}

std::string DNMajorTableViewController::notificationMessage() const {
    // Without a table the row is -1, which takes the same path as having no selection.
    const int row = tableView() ? tableView()->selectedRow() : -1;
    if (!isRow(row)) return platform::localizedString("No Profile Selected");
    const Row& selected = data_source_array[row];
    // A heading row has no item, so its own text stands in for the title.
    return categoryPromptMessage(selected.item ? selected.item->title() : selected.heading);
}

int DNMajorTableViewController::numberOfRowsInTableView(TableView&) {
    return static_cast<int>(data_source_array.size());
}

std::string DNMajorTableViewController::objectValue(TableView&, const TableColumn&, int row) {
    if (!isRow(row)) return {};
    const Row& r = data_source_array[row];
    return r.item ? r.item->title() : r.heading;
}

std::optional<bool> DNMajorTableViewController::tableView_isGroupRow(TableView&, int row) {
    // A row out of range is answered with false, not with an empty optional.
    return isRow(row) && !data_source_array[row].item;
}

bool DNMajorTableViewController::shouldSelectRow(TableView&, int row) {
    // Refuses headings and rows out of range in one test, since itemAtIndex gives null for both.
    return itemAtIndex(row) != nullptr;
}

void DNMajorTableViewController::willDisplayCell(TableView&, NXCategoryCell& cell, int row) {
    // A heading leaves the cell's image alone; NXCategoryTableView has already cleared it by then.
    if (auto item = itemAtIndex(row)) cell.setImage(iconNamed(item->iconID(), "icon_default_nor"));
}

// --- secondary categories

std::shared_ptr<NXProfileCategoryItem> DNSecondaryTableViewController::selectedItem() const {
    const int row = tableView() ? tableView()->selectedRow() : -1;
    // The range test covers -1 for no selection as well as a row beyond the end of the current
    // list.
    return row >= 0 && row < static_cast<int>(dataSource_.size()) ? dataSource_[row] : nullptr;
}

std::optional<std::string> DNSecondaryTableViewController::notificationMessage() const {
    // Unlike the major list, which answers with a "No Profile Selected" text, this one returns
    // nothing when no row is selected, so the caller can tell the two cases apart.
    if (auto item = selectedItem()) return categoryPromptMessage(item->title());
    return std::nullopt;
}

int DNSecondaryTableViewController::numberOfRowsInTableView(TableView&) {
    return static_cast<int>(dataSource_.size());
}

std::string DNSecondaryTableViewController::objectValue(TableView&, const TableColumn&, int row) {
    return row >= 0 && row < static_cast<int>(dataSource_.size()) ? dataSource_[row]->title() : std::string();
}

std::optional<bool> DNSecondaryTableViewController::tableView_isGroupRow(TableView&, int) {
    // This list is flat, with no headings among its items.
    return false;
}

void DNSecondaryTableViewController::willDisplayCell(TableView&, NXCategoryCell& cell, int row) {
    // Out of range the cell keeps the image it came with.
    if (row >= 0 && row < static_cast<int>(dataSource_.size())) {
        cell.setImage(iconNamed(dataSource_[row]->iconID(), "secondary_default"));
    }
}
