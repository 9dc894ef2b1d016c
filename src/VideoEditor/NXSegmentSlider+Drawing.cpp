/*
 * Paints the slider back to front from stored geometry: track, highlighted range, handles, then
 * the knob, which stays visible where it overlaps a handle.
 */
#include "VideoEditor/NXSegmentSlider.h"
#include "platform/graphics/GraphicsContext.h"

void NXSegmentSlider::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    if (isHidden()) return;
    context.saveGraphicsState();
    const platform::Rect& track = NXSSFlag.progressRects_;
    context.drawThreePartImage(backgroundLeft, backgroundMid, backgroundRight, track);
    if (segmentsCell_) {
        const platform::Rect range(segmentsCell_->innerLeft(), track.origin.y, segmentsCell_->segmentLength(),
                                   track.size.height);
        context.drawImage(segmentBackground, range);
        // A slider that is not editable still shows its range, but without the handles.
        if (editable_) segmentsCell_->drawInView(context);
    }
    progressKnob_->drawInView(context);
    context.restoreGraphicsState();
}
