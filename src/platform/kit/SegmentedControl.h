// platform::SegmentedControl: a row of labelled segments of which exactly one is selected; a click
// on another segment selects it and sends the action. Drawn by the kit itself. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/Control.h"

namespace platform {

class SegmentedControl : public Control {
public:
    explicit SegmentedControl(const Rect& frame = {});

    int segmentCount() const { return static_cast<int>(labels_.size()); }
    void setSegmentCount(int count);
    std::string labelForSegment(int segment) const;
    void setLabel(const std::string& label, int segment);
    // -1 when none is selected; an index outside the segments selects none.
    int selectedSegment() const { return selected_; }
    void setSelectedSegment(int segment);
    // The segment under a point of the bounds; -1 outside.
    int segmentAtPoint(Point point) const;

    int intValue() const override { return selected_; }
    void setIntValue(int value) override { setSelectedSegment(value); }
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    Rect segmentRect(int segment) const;

    std::vector<std::string> labels_;
    int selected_ = -1;
};

}  // namespace platform
