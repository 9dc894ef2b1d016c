// NXView: the document view of the media list, holding the rows one under the other. Its
// coordinates are flipped (y = 0 is the top of the list). While pinning is on, a DVD source row
// stays at the top of the visible area and its title rows scroll under it. Main thread only.
#pragma once

#include "platform/kit/View.h"

class NXMediaTableView;

class NXView : public platform::View {
public:
    explicit NXView(const platform::Rect& frame = {});

    bool isFlipped() const override { return true; }

    // The list showing this view; not kept (the list owns it).
    NXMediaTableView* ownerTableView() const { return ownerTableView_; }
    void setOwnerTableView(NXMediaTableView* table) { ownerTableView_ = table; }

    bool enableStickCell() const { return enableStickCell_; }
    void setEnableStickCell(bool enable);
    // Moves every DVD source row to the top of the owner's visible area.
    void stickDVDRootCell();
    // Pins again when pinning is on; the list calls it whenever rows or the scroll position moved.
    void stickDVDRootCellIfEnabled();

private:
    NXMediaTableView* ownerTableView_ = nullptr;
    bool enableStickCell_ = true;
};
