// NXLimitSegment: the trim range of the segment slider, a pair of handle cells. The range runs
// from the left handle's right (inner) edge to the right handle's left (inner) edge. Positions
// are in the slider's coordinates. Main thread only.
#pragma once

#include <memory>

#include "VideoEditor/NXImageCell.h"

class NXLimitSegment {
public:
    NXLimitSegment(std::shared_ptr<NXImageCell> leftOne, std::shared_ptr<NXImageCell> rightOne);

    const std::shared_ptr<NXImageCell>& leftOne() const { return leftOne_; }
    const std::shared_ptr<NXImageCell>& rightOne() const { return rightOne_; }

    void drawInView(platform::GraphicsContext& context) const;
    void offsetSegment(double dx);
    // Between the inner edges.
    double segmentLength() const;
    // The left handle's inner edge.
    double innerLeft() const;

    // The handle under the point, left first; null when neither.
    std::shared_ptr<NXImageCell> pointInOneControl(platform::Point p) const;
    // Strictly between the inner edges.
    bool pointInControlArea(platform::Point p) const;
    // Whether a handle dragged to p has passed the other handle.
    bool oneControlbeyondOther_point(const NXImageCell* cell, platform::Point p) const;
    // Whether moving both handles by dx would bring an inner edge to an end of `r`.
    bool beyondRect_withOffset(const platform::Rect& r, double dx) const;
    // Whether the handles reach outside `r`.
    bool beyondRect(const platform::Rect& r) const;
    // p with x brought between the inner edges.
    platform::Point checkPointInControlArea(platform::Point p) const;
    // Strictly between the outer edges.
    bool pointInFrame(platform::Point p) const;

private:
    std::shared_ptr<NXImageCell> leftOne_;
    std::shared_ptr<NXImageCell> rightOne_;
};
