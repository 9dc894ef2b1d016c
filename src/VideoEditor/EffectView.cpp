/*
 * Builds one tile from a picture view and a label below it, and draws the background behind them.
 * The selected and enabled flags together decide both the label's mark and which background is
 * drawn. A click changes neither flag here; it is only reported to the host.
 */
#include "VideoEditor/EffectView.h"

#include <cmath>

#include "VideoEditor/DNEffectsView.h"
#include "VideoEditor/EditorAppearance.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Color;
using platform::Rect;

void EffectImageView::drawRect(platform::GraphicsContext& context, const Rect&) {
    context.fillRect(bounds(), Color::whiteColor());
    context.drawImage(image(), bounds().inset(3, 3));
}

EffectView::EffectView(const Rect& frame) : View(frame) {
    effectPreview_ = std::make_shared<EffectImageView>();
    effectPreview_->setImageScaling(platform::ImageScaling::AxesIndependently);
    effectName_ = platform::TextField::labelWithString("");
    effectName_->setControlSize(platform::ControlSize::Small);
    effectName_->setBordered(false);
    effectName_->setBezeled(false);
    effectName_->setDrawsBackground(false);
    effectName_->setTextColor(Color::black());
    effectName_->setFont(platform::Font::systemFont(12));
    effectName_->setAlignment(platform::TextAlignment::Center);
    effectName_->setEditable(false);
    // Needs both parts to exist already, since it sets their frames through the pointers.
    layoutParts();
    addSubview(effectPreview_);
    addSubview(effectName_);
}

void EffectView::layoutParts() {
    const double w = frame().size.width, h = frame().size.height;
    // The picture ends 5 points below the tile's top and is cut to whole points: a tile of 100 by
    // 80.5 gives it 90 by 60.
    effectPreview_->setFrame(Rect(5, 15, std::trunc(w - 10), std::trunc(h - 20)));
    effectName_->setFrame(Rect(0, 1, w, 15));
}

void EffectView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    layoutParts();
}

void EffectView::setImage(const platform::Image& image) {
    if (image.isValid()) effectPreview_->setImage(image);
}

void EffectView::setName(const std::optional<std::string>& name) {
    effectName_->setStringValue(name.value_or(""));
}

void EffectView::showStateMark() {
    // Both flags must hold, so disabling a selected tile hides its mark while state_ stays, and
    // enabling it brings the mark back.
    effectName_->setStringValue(state_ && enable_ ? "\u2713" : " ");
}

void EffectView::setState(bool selected) {
    state_ = selected;
    showStateMark();
    setNeedsDisplay(true);
}

void EffectView::setEnable(bool enable) {
    enable_ = enable;
    showStateMark();
}

void EffectView::mouseDown(const platform::Event&) {
    // A disabled tile, or one without a host, ignores the click.
    if (enable_ && host_) host_->effectViewStateDidChanged(this);
}

void EffectView::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    if (enable_ && state_) {
        context.fillRect(dirtyRect.inset(2, 2), Color::lightGray());
        context.setStrokeColor(editor_appearance::selectedControlColor());
        context.strokeRect(dirtyRect.inset(2, 2), 3.0);
        // Leaves before the dashed outline, which belongs to tiles that are not both selected and
        // enabled.
        return;
    }
    // One point inside the bounds, so that the line's outer half is not cut off at the tile's
    // edge.
    platform::BezierPath frameLine = platform::BezierPath::rect(bounds().inset(1, 1));
    frameLine.setLineDash({2, 2}, 0);
    frameLine.setLineJoinStyle(platform::LineJoin::Round);
    context.setStrokeColor(Color::gray());
    context.strokePath(frameLine);
}
