// The lists of the profile chooser, one controller per level: the major categories grouped under
// headings, the secondary categories of one major category, and the profiles of the strip. Each
// is the data source and delegate of its view and tells the chooser when its selection changes.
// Main thread only; hold them by shared_ptr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/profiles/NXProfileCategoryItem.h"
#include "panels/NXCategoryTableView.h"
#include "panels/NXDetailProfileScrollView.h"

class DNProfileManager;

// The strip posts this, with itself as sender, after its selection or its contents changed.
inline constexpr const char* NXTableViewSelectionDidChangedNotification = "NXTableViewSelectionDidChanged_";

// The localized format with its first "%@" replaced by the value.
std::string NXLocalizedFormat(const std::string& format, const std::string& value);

// What the two category lists share: their table, the selection callback and the icons.
class NXCategoryListController : public controls::TableViewDataSource, public NXCategoryTableDelegate {
public:
    static constexpr double kCategoryRowHeight = 32;

    std::shared_ptr<NXCategoryTableView> tableView() const { return table_; }
    // Also makes this controller the table's data source and delegate.
    void setTableView(std::shared_ptr<NXCategoryTableView> table,
                      std::weak_ptr<NXCategoryListController> self);
    // Runs after every selection change of the table.
    void setSelectionDidChange(std::function<void(controls::TableView&)> handler) {
        selectionDidChange_ = std::move(handler);
    }
    void tableViewSelectionDidChange(controls::TableView& table) override;

protected:
    // The image "<iconID>.png", else "<fallback>.png".
    static platform::Image iconNamed(const std::string& iconID, const std::string& fallback);

private:
    std::shared_ptr<NXCategoryTableView> table_;
    std::function<void(controls::TableView&)> selectionDidChange_;
};

class DNMajorTableViewController : public NXCategoryListController {
public:
    // One row: a heading (no item) or a category item.
    struct Row {
        std::string heading;
        std::shared_ptr<NXProfileCategoryItem> item;
    };

    explicit DNMajorTableViewController(DNProfileManager& manager) : manager_(manager) {}

    // Stores the type and rebuilds the rows from the catalogue: four headings, each followed by
    // the major categories of its group (frequently used, mobile, web, common).
    void setMedioType(std::int32_t type);
    std::int32_t medioType() const { return medioType_; }
    const std::vector<Row>& rows() const { return data_source_array; }
    // The item of the row; null for a heading or outside the list.
    std::shared_ptr<NXProfileCategoryItem> itemAtIndex(int row) const;
    // What the footbar says of this level; never empty.
    std::string notificationMessage() const;

    int numberOfRowsInTableView(controls::TableView& table) override;
    std::string objectValue(controls::TableView& table, const controls::TableColumn& column,
                            int row) override;
    std::optional<bool> tableView_isGroupRow(controls::TableView& table, int row) override;
    bool shouldSelectRow(controls::TableView& table, int row) override;
    void willDisplayCell(controls::TableView& table, NXCategoryCell& cell, int row) override;

private:
    bool isRow(int row) const { return row >= 0 && row < static_cast<int>(data_source_array.size()); }

    DNProfileManager& manager_;
    std::int32_t medioType_ = 0;
    std::vector<Row> data_source_array;
};

class DNSecondaryTableViewController : public NXCategoryListController {
public:
    void setDataSource(std::vector<std::shared_ptr<NXProfileCategoryItem>> items) {
        dataSource_ = std::move(items);
    }
    const std::vector<std::shared_ptr<NXProfileCategoryItem>>& dataSource() const { return dataSource_; }
    // The item of the table's selected row; null without one.
    std::shared_ptr<NXProfileCategoryItem> selectedItem() const;
    // Nothing without a selected row.
    std::optional<std::string> notificationMessage() const;

    int numberOfRowsInTableView(controls::TableView& table) override;
    std::string objectValue(controls::TableView& table, const controls::TableColumn& column,
                            int row) override;
    std::optional<bool> tableView_isGroupRow(controls::TableView& table, int row) override;
    void willDisplayCell(controls::TableView& table, NXCategoryCell& cell, int row) override;

private:
    std::vector<std::shared_ptr<NXProfileCategoryItem>> dataSource_;
};

class DNProfilePreviewTableViewController
    : public NXProfileViewDelegate,
      public std::enable_shared_from_this<DNProfilePreviewTableViewController> {
public:
    std::shared_ptr<NXDetailProfileScrollView> tableView() const { return strip_; }
    // Also makes this controller the strip's delegate.
    void setTableView(std::shared_ptr<NXDetailProfileScrollView> strip);
    void setDataSource(std::vector<std::shared_ptr<DNProfile>> profiles) {
        dataSource_ = std::move(profiles);
    }
    const std::vector<std::shared_ptr<DNProfile>>& dataSource() const { return dataSource_; }

    int profilesCounts() override { return static_cast<int>(dataSource_.size()); }
    std::shared_ptr<NXProfilePreviewCell> dataCellForIndex(int index) override;
    void dataCellSelectedAtIndex(int index) override;
    // A cell's slider moved: the profile at the cell's place takes the level as quality phase.
    void qualityModelChanged(NXProfilePreviewCell* cell);

    // The profile of the strip's selected cell; null without one.
    std::shared_ptr<DNProfile> selectedProfile() const;
    // Rebuilds the strip's cells and tells the chooser.
    void reloadData();
    // Nothing without a selected profile.
    std::optional<std::string> notificationMessage() const;

private:
    void postSelectionChanged();

    std::shared_ptr<NXDetailProfileScrollView> strip_;
    std::vector<std::shared_ptr<DNProfile>> dataSource_;
};
