// DNAreaSelector: the control behind every rectangle the user places over a picture (the crop and
// watermark rectangles of the video editor, the screen recording region). It shows one selection
// inside its bounds (lower-left origin), moves it when dragged inside and resizes it from eight
// handles, keeps it inside the bounds and at least lowerLimitSize large, and tells its delegate
// after every change. Subclasses choose the cell classes, constrain the rectangle or redraw.
//
// A drag step that is refused on an axis (at an edge or the size limit) keeps its movement: the
// reference point of that axis stays, so the selection follows the pointer again as soon as the
// pointer comes back to where the selection could follow. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "Utilities/AreaSelect/DNAreaSelectorDelegate.h"
#include "Utilities/AreaSelect/DNCenterDragCell.h"
#include "Utilities/AreaSelect/DNDragCell.h"
#include "platform/kit/Control.h"

class DNAreaSelector : public platform::Control {
public:
    explicit DNAreaSelector(const platform::Rect& frame = {});
    ~DNAreaSelector() override;

    // Places the cells again, for selectors built by an interface builder.
    void awakeFromNib() { refreshDragCellPosition(); }
    void setFrameSize(platform::Size size) override;

    virtual DNDragCellClass classOfDragCell() const { return &DNDragCell::make; }
    virtual DNDragCellClass classOfCenterDragArea() const { return &DNCenterDragCell::make; }
    // The hook through which a subclass adjusts or refuses a proposed rectangle (returning the
    // current selection refuses it); the base passes it unchanged.
    virtual platform::Rect constraintForSelectArea(const platform::Rect& proposed);

    const platform::Rect& selectionArea() const { return selectionArea_; }
    // The base only stores; subclasses also place the cells.
    virtual void setSelectionArea(const platform::Rect& area) { selectionArea_ = area; }
    bool editabled() const { return editabled_; }
    void setEditabled(bool editable);
    platform::Size lowerLimitSize() const { return lowerLimitSize_; }
    void setLowerLimitSize(platform::Size size) { lowerLimitSize_ = size; }
    std::shared_ptr<DNAreaSelectorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DNAreaSelectorDelegate> delegate) { delegate_ = std::move(delegate); }

    // The nine cells in tag order 1 to 9, made from the cell classes on first use.
    const std::vector<std::shared_ptr<DNDragCell>>& controlCells();

    // --- update
    // Places every cell from the selection and redraws.
    virtual void refreshDragCellPosition();
    // One drag step of `cell` by (dx, dy); nothing for a null cell.
    void updateAreaSelection(platform::Point delta, DNDragCell* cell);
    // The first cell in tag order whose frame holds the point, so handles win over the inner area.
    DNDragCell* hitCellTest(platform::Point point);
    void selectAreaDidChanged();

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void resetCursorRects() override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

protected:
    struct StepResult {
        bool refusedX = false;
        bool refusedY = false;
    };
    // The drag step, telling which axes did not take their movement.
    StepResult applyDragStep(platform::Point delta, DNDragCell* cell);
    // Starts following the pointer with `cell` from `point` (view coordinates).
    void beginCellDrag(DNDragCell* cell, platform::Point point);
    bool isDraggingCell() const { return touchCell_ != nullptr; }
    // Scrolls an enclosing scroll view so the pointer's point shows.
    void autoscroll(const platform::Event& event);
    platform::Point locationInView(const platform::Event& event) const;
    // The cursor shown for the rest of a press; endPress takes it away again.
    void pushPressCursor(const platform::Cursor& cursor);
    // Ends a press: the pushed cursor goes and the cursor rectangles are rebuilt.
    void endPress();

private:
    std::weak_ptr<DNAreaSelectorDelegate> delegate_;
    platform::Rect selectionArea_;
    bool editabled_ = true;
    platform::Size lowerLimitSize_{30, 30};
    std::vector<std::shared_ptr<DNDragCell>> controlCells_;
    DNDragCell* touchCell_ = nullptr;
    platform::Point dragReference_;
    bool cursorPushed_ = false;
};
