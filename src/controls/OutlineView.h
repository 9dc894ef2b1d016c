// controls::OutlineView: a table whose rows are the items of a tree, each child below its parent
// and indented by its depth; every item shows (the tree is always expanded). Items are objects
// the data source hands out; null stands for the root. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "controls/TableView.h"
#include "platform/foundation/Object.h"

namespace controls {

class OutlineView;

class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    virtual int numberOfChildrenOfItem(OutlineView& outline, const platform::ObjectPtr& item) = 0;
    virtual platform::ObjectPtr child(OutlineView& outline, int index, const platform::ObjectPtr& item) = 0;
    virtual std::string objectValue(OutlineView& outline, const TableColumn& column,
                                    const platform::ObjectPtr& item) = 0;
};

// Every question is optional: no answer means the delegate does not take part.
class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;
    virtual std::optional<bool> outlineView_isStickyItem(OutlineView& outline,
                                                         const platform::ObjectPtr& item) {
        (void)outline, (void)item;
        return std::nullopt;
    }
    virtual std::optional<bool> outlineView_isGroupItem(OutlineView& outline,
                                                        const platform::ObjectPtr& item) {
        (void)outline, (void)item;
        return std::nullopt;
    }
};

class OutlineView : public TableView {
public:
    static constexpr double kIndentationPerLevel = 16;

    explicit OutlineView(const platform::Rect& frame = {}) : TableView(frame) {}

    void setOutlineDataSource(std::weak_ptr<OutlineViewDataSource> source) { source_ = std::move(source); }
    void setOutlineDelegate(std::weak_ptr<OutlineViewDelegate> delegate) {
        outlineDelegate_ = std::move(delegate);
    }
    std::shared_ptr<OutlineViewDelegate> outlineDelegate() const { return outlineDelegate_.lock(); }

    // Null outside the rows.
    platform::ObjectPtr itemAtRow(int row) const;
    int levelForRow(int row) const;

    // The first column starts further right the deeper the item lies.
    platform::Rect frameOfCellAtColumn(int column, int row) const override;

protected:
    int numberOfRowsFromSource() override;
    std::string textFromSource(const TableColumn& column, int row) override;

private:
    struct Entry {
        platform::ObjectPtr item;
        int level = 0;
    };
    void collect(const platform::ObjectPtr& parent, int level, OutlineViewDataSource& source, int depthLeft);

    std::weak_ptr<OutlineViewDataSource> source_;
    std::weak_ptr<OutlineViewDelegate> outlineDelegate_;
    std::vector<Entry> entries_;
};

}  // namespace controls
