// platform::PhotoGridView: photos and folders of photos as a grid of thumbnails with their titles.
// Items come from a data source by index (a path and a title each); the thumbnails are made off
// the main thread by the shared PhotoThumbnailCache and drawn as they arrive. The user selects one
// item with a click, more with Shift (a range) or Ctrl (one more); the delete key asks the data
// source to remove the selected items; a drag of selected items inside the grid asks it to move
// them; a double click goes to the delegate. The grid is flipped (item 0 at the top left) and is
// meant to be the document of a scroll view. Source and delegate are held weakly. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/kit/View.h"

namespace platform {

class PhotoGridView;

struct PhotoGridItem {
    std::string path;   // the file whose thumbnail is shown
    std::string title;  // shown under the thumbnail
};

class PhotoGridViewDataSource {
public:
    virtual ~PhotoGridViewDataSource() = default;
    virtual std::size_t numberOfItemsInPhotoGrid(PhotoGridView& grid) = 0;
    virtual PhotoGridItem photoGridItemAtIndex(PhotoGridView& grid, std::size_t index) = 0;
    // The delete key, with the selected items.
    virtual void photoGridRemoveItemsAtIndexes(PhotoGridView& grid, const std::set<std::size_t>& indexes) {
        (void)grid, (void)indexes;
    }
    // Whether the items may be dragged to another place now.
    virtual bool photoGridCanMoveItems(PhotoGridView& grid) {
        (void)grid;
        return false;
    }
    // The dragged items dropped before the item at `toIndex` (the count: at the end), counted
    // before the move; answers whether they moved.
    virtual bool photoGridMoveItemsAtIndexes(PhotoGridView& grid, const std::set<std::size_t>& indexes,
                                             std::size_t toIndex) {
        (void)grid, (void)indexes, (void)toIndex;
        return false;
    }
};

class PhotoGridViewDelegate {
public:
    virtual ~PhotoGridViewDelegate() = default;
    virtual void photoGridSelectionDidChange(PhotoGridView& grid) { (void)grid; }
    virtual void photoGridCellWasDoubleClicked(PhotoGridView& grid, std::size_t index) {
        (void)grid, (void)index;
    }
};

class PhotoGridView : public View {
public:
    static constexpr double kCellWidth = 124;
    static constexpr double kCellHeight = 118;
    static constexpr double kThumbnailSide = 96;

    explicit PhotoGridView(const Rect& frame = {});
    ~PhotoGridView() override;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }

    void setDataSource(std::weak_ptr<PhotoGridViewDataSource> source) { dataSource_ = std::move(source); }
    void setDelegate(std::weak_ptr<PhotoGridViewDelegate> delegate) { delegate_ = std::move(delegate); }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);

    // Asks the data source again and asks for the thumbnails not yet made. The selection keeps the
    // indexes still present; the width follows the superview, the height the rows.
    void reloadData();
    std::size_t numberOfItems() const { return items_.size(); }
    const PhotoGridItem& itemAtIndex(std::size_t index) const { return items_.at(index); }

    const std::set<std::size_t>& selectionIndexes() const { return selection_; }
    void setSelectionIndexes(const std::set<std::size_t>& indexes, bool extend = false);

    std::size_t columnCount() const;
    Rect frameOfItemAtIndex(std::size_t index) const;
    Rect thumbnailFrameOfItemAtIndex(std::size_t index) const;
    // The item under the point (in the grid's coordinates), nullopt between or after the items.
    std::optional<std::size_t> indexOfItemAtPoint(Point point) const;
    // Where items dragged to the point would go: before the item under it, or after it in its
    // right half; the count past the last item.
    std::size_t dropIndexAtPoint(Point point) const;
    // Whether every item's thumbnail is known (made, or known to be unreadable).
    bool allThumbnailsShown() const;

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void keyDown(const Event& event) override;
    void viewDidMoveToSuperview() override;
    void resizeWithOldSuperviewSize(Size oldSuperviewSize) override;

private:
    void fitToSuperview();
    void drawItem(GraphicsContext& context, std::size_t index);
    void notifySelectionChanged();

    std::weak_ptr<PhotoGridViewDataSource> dataSource_;
    std::weak_ptr<PhotoGridViewDelegate> delegate_;
    std::vector<PhotoGridItem> items_;
    std::set<std::size_t> selection_;
    std::optional<std::size_t> anchor_;
    Color backgroundColor_ = Color::white(212.0 / 255);
    // A press on an item: where it began, and whether it has become a drag.
    std::optional<Point> pressPoint_;
    std::optional<std::size_t> pressedIndex_;
    bool dragging_ = false;
    std::size_t dropIndex_ = 0;
    // Thumbnail callbacks check this before touching the grid.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
