// controls::TableView: a list of rows of equal height in columns, drawn by the kit's own means,
// for the tables of the controls; with the pinned section header ("sticky rows") that the sticky
// tables put on top of their rows. The table is flipped (row 0 at the top) and is meant to be the
// document of a scroll view. Rows come from a data source, questions about them go to an optional
// delegate; both are held weakly. Main thread only.
//
// Sticky rows (normally the group rows) stay pinned at the top of the visible area while their
// section scrolls underneath and are pushed out by the next one. The pinned header is a button
// showing a picture of the row, made on first use as a subview with tag kStickyRowHeaderTag;
// clicking it scrolls its row into view.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/kit/Button.h"
#include "platform/kit/View.h"

namespace controls {

class TableView;

struct TableColumn {
    std::string identifier;
    double width = 100;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInTableView(TableView& table) = 0;
    virtual std::string objectValue(TableView& table, const TableColumn& column, int row) = 0;
};

// Every question is optional: no answer means the delegate does not take part.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual std::optional<bool> tableView_isStickyRow(TableView& table, int row) {
        (void)table, (void)row;
        return std::nullopt;
    }
    virtual std::optional<bool> tableView_isGroupRow(TableView& table, int row) {
        (void)table, (void)row;
        return std::nullopt;
    }
    virtual void tableViewSelectionDidChange(TableView& table) { (void)table; }
};

// How the pinned header shows its row.
enum NXStickyRowTransition : unsigned { NXStickyRowTransitionNone = 0, NXStickyRowTransitionFadeIn = 1 };

enum TableViewGridStyle : unsigned {
    GridNone = 0,
    SolidVerticalGridLineMask = 1,
    SolidHorizontalGridLineMask = 2
};

class TableView : public platform::View {
public:
    static constexpr int kStickyRowHeaderTag = 233931134;

    // TableView.cpp: columns, rows, selection, drawing and clicks
    explicit TableView(const platform::Rect& frame = {});
    ~TableView() override;

    bool isFlipped() const override { return true; }

    void setDataSource(std::weak_ptr<TableViewDataSource> source) { dataSource_ = std::move(source); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void addTableColumn(TableColumn column);
    const std::vector<TableColumn>& tableColumns() const { return columns_; }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    platform::Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(platform::Color color);
    platform::Color gridColor() const { return gridColor_; }
    void setGridColor(platform::Color color);
    unsigned gridStyleMask() const { return gridStyleMask_; }
    void setGridStyleMask(unsigned mask);

    // Asks the data source again; the height follows the rows, the width the superview.
    void reloadData();
    int numberOfRows() const { return rows_; }
    platform::Rect rectOfRow(int row) const;
    // -1 outside every row.
    int rowAtPoint(platform::Point point) const;
    virtual platform::Rect frameOfCellAtColumn(int column, int row) const;
    void scrollRowToVisible(int row);

    const std::set<int>& selectedRowIndexes() const { return selection_; }
    int selectedRow() const { return selection_.empty() ? -1 : *selection_.begin(); }
    bool isRowSelected(int row) const { return selection_.count(row) != 0; }
    void selectRowIndexes(const std::set<int>& rows, bool extend);
    void deselectRow(int row);

    // The text of a cell as the data source gives it, and as the table draws it.
    virtual std::string stringValueAt(int column, int row);
    virtual platform::AttributedString preparedCellText(int column, int row);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    virtual void drawBackgroundInClipRect(platform::GraphicsContext& context, const platform::Rect& clip);
    virtual void drawRow(platform::GraphicsContext& context, int row, const platform::Rect& clip);
    void mouseDown(const platform::Event& event) override;
    void viewDidMoveToSuperview() override;
    void setNeedsDisplay(bool flag = true) override;

    // TableView+NXStickyRowExtensions.cpp: the pinned header of the sticky rows
    // By the delegate: its sticky answer, else its group answer, else not sticky.
    virtual bool isRowSticky(int row);
    // Places and paints the pinned header; sticky tables call it at the end of their drawing.
    void drawStickyRowHeader();
    // The header's action: scrolls the section row now pinned into view.
    void scrollToStickyRow(platform::Control* sender);
    // Where the header goes; the zero rectangle when no sticky row lies at or above the top.
    platform::Rect stickyRowHeaderRect();
    virtual unsigned stickyRowHeaderTransition() const { return NXStickyRowTransitionFadeIn; }
    // Paints a row for the header's picture.
    virtual void drawStickyRow(platform::GraphicsContext& context, int row, const platform::Rect& clip);
    // The header button, made on first use.
    platform::Button* stickyRowHeaderView();
    void updateStickyRowHeaderImageWithRow(int row);
    // The nearest sticky row at or above the first visible row, and the first below it; -1 when none.
    int previousStickyRow();
    int nextStickyRow();

protected:
    // TableView.cpp
    // Row counts and texts come from here; an outline view answers from its tree.
    virtual int numberOfRowsFromSource();
    virtual std::string textFromSource(const TableColumn& column, int row);
    // Every column's text of the row, in its cell.
    void drawCellsOfRow(platform::GraphicsContext& context, int row);

    // TableView+NXStickyRowExtensions.cpp
    int rowAtTopOfVisibleRect();

private:
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::vector<TableColumn> columns_;
    double rowHeight_ = 20;
    platform::Color backgroundColor_ = platform::Color::whiteColor();
    platform::Color gridColor_ = platform::Color::white(0.8);
    unsigned gridStyleMask_ = GridNone;
    int rows_ = 0;
    std::set<int> selection_;
    std::shared_ptr<platform::Button> stickyHeader_;
    // What the header's picture was made from; drawing it again for the same state would ask for
    // another drawing of the table beneath, and so on without end.
    struct HeaderState {
        int row = -1;
        double progress = 0;
        platform::Rect rect;
        std::uint64_t generation = 0;
        friend bool operator==(const HeaderState&, const HeaderState&) = default;
    };
    HeaderState headerState_;
    std::uint64_t generation_ = 1;
    std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};

}  // namespace controls
