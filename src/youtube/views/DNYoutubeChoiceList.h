// DNYoutubeChoiceList: the table of an analysed video's choices in the address sheet, one row of
// 18 points per choice with five columns: the tick of the chosen one, the resolution, the size,
// the picture's codec and the container. A click on a row moves the tick there; a click below the
// rows leaves it where it was, so exactly one choice stays ticked. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kit/View.h"
#include "youtube/DNYoutubeVideoSegment.h"

class DNYoutubeChoiceList : public platform::View {
public:
    static constexpr double kRowHeight = 18;

    explicit DNYoutubeChoiceList(const platform::Rect& frame);

    void setSegments(std::vector<DNYoutubeVideoSegmentPtr> segments);
    const std::vector<DNYoutubeVideoSegmentPtr>& segments() const { return segments_; }
    int numberOfRows() const { return int(segments_.size()); }
    // The text of a cell by column identifier ("colum1" to "colum5"); "" for any other.
    std::string objectValue(const std::string& column, int row) const;
    // The row the tick is on; -1 without rows.
    int indexOfSelect() const { return indexOfSelect_; }
    // Moves the tick to the row; a row outside the list changes nothing.
    void selectRow(int row);
    void setSelectionChanged(std::function<void(int row)> handler) { selectionChanged_ = std::move(handler); }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;

private:
    std::vector<DNYoutubeVideoSegmentPtr> segments_;
    int indexOfSelect_ = -1;
    double shortestHeight_ = 0;
    std::function<void(int)> selectionChanged_;
};
