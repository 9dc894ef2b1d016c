// NXImageCell: one picture drawn at a stored frame of its owning view: the trim slider's knob
// (tag 0) and its left (tag 1) and right (tag 2) trim handles. Main thread only.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {
class GraphicsContext;
}

class NXImageCell {
public:
    static constexpr int kKnobTag = 0;
    static constexpr int kLeftHandleTag = 1;
    static constexpr int kRightHandleTag = 2;

    NXImageCell() = default;
    NXImageCell(const platform::Image& image, int tag);

    // Also sizes the frame to the picture.
    void setImage(const platform::Image& image);
    const platform::Image& image() const { return image_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const platform::Rect& frame() const { return frame_; }
    void setFrame(const platform::Rect& frame) { frame_ = frame; }

    // Places the frame's origin; a left handle is placed by its right (inner) edge.
    void setPosition(platform::Point p);
    void setXPosition(double x) { frame_.origin.x = x; }

    void drawInView(platform::GraphicsContext& context) const;

private:
    platform::Image image_;
    platform::Rect frame_;
    int tag_ = kKnobTag;
};
