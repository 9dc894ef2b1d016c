/*
 * Holds a picture and the frame it is drawn in. The picture sets the frame's size, so it must be
 * in place before a left handle is positioned.
 */
#include "VideoEditor/NXImageCell.h"

#include "platform/graphics/GraphicsContext.h"

NXImageCell::NXImageCell(const platform::Image& image, int tag) : tag_(tag) {
    setImage(image);
}

void NXImageCell::setImage(const platform::Image& image) {
    image_ = image;
    frame_.size = image.size();
}

void NXImageCell::setPosition(platform::Point p) {
    // With a picture 10 wide, x 14 gives origin 4, which leaves the right edge at 14.
    if (tag_ == kLeftHandleTag) p.x -= frame_.size.width;
    frame_.origin = p;
}

void NXImageCell::drawInView(platform::GraphicsContext& context) const {
    context.drawImage(image_, frame_);
}
