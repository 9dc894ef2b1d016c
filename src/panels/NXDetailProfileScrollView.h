// NXDetailProfileScrollView: the profile chooser's strip, a vertical scroll view of profile cells
// 80 points high, filled from a delegate, with at most one cell selected. A reload replaces every
// cell and leaves none selected; a click selects the cell under it and tells the delegate.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "panels/NXProfilePreviewCell.h"
#include "platform/kit/ScrollView.h"

class NXProfileViewDelegate {
public:
    virtual ~NXProfileViewDelegate() = default;
    virtual int profilesCounts() = 0;
    // The cell for that place; null leaves the place out.
    virtual std::shared_ptr<NXProfilePreviewCell> dataCellForIndex(int index) = 0;
    // After the selection changed; optional.
    virtual void dataCellSelectedAtIndex(int index) { (void)index; }
};

class NXDetailProfileScrollView : public platform::ScrollView {
public:
    static constexpr double kCellHeight = NXProfilePreviewCell::kHeight;

    explicit NXDetailProfileScrollView(const platform::Rect& frame = {});

    std::shared_ptr<NXProfileViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NXProfileViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks the delegate for every cell again and stacks them from the top.
    void reloadData();
    // Selects the cell, tells the delegate and scrolls to it; an index outside the cells does
    // nothing. It does not deselect another cell: callers use it right after a reload.
    void selectCellAtIndex(int index);
    int selectedCellIndex() const { return selectedIndex_; }
    // Forgets the selection (the cells keep their look).
    void reset() { selectedIndex_ = -1; }
    // Scrolls the cell's top to the top, as far as the document allows.
    void scroll2Index(int index);
    // The place of a point of the document (from the top); it may lie outside the cells.
    int indexOfCellAtPoint(platform::Point point) const;
    const std::vector<std::shared_ptr<NXProfilePreviewCell>>& dataCells() const { return dataCells_; }

    void mouseDown(const platform::Event& event) override;
    void awakeFromNib() { makeInit(); }

private:
    void makeInit();
    bool isCellIndex(int index) const { return index >= 0 && index < static_cast<int>(dataCells_.size()); }

    std::weak_ptr<NXProfileViewDelegate> delegate_;
    std::vector<std::shared_ptr<NXProfilePreviewCell>> dataCells_;
    int selectedIndex_ = 0;
};
