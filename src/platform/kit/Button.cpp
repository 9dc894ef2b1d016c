/*
 * Draws a button in its various types and turns mouse presses into clicks. A press starts
 * tracking, dragging updates the highlight, and a release inside goes through performClick, which
 * advances the state and then sends the action. State and highlight decide, through
 * showsAlternate, which title and image are shown. drawRect lays these out by image position, with
 * check boxes and radio buttons taking a path of their own, and sizeToFit computes sizes from the
 * same constants, so the two must change together.
 */
#include "platform/kit/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"

namespace platform {

namespace {

constexpr double GlyphSize = 14;     // check box and radio mark
constexpr double GlyphGap = 4;       // between the mark (or image) and the title
constexpr double BezelPadding = 12;  // left and right inside a bordered button

// The largest rectangle of `size`'s proportions that fits `box`, centred, never enlarged.
Rect fitCentered(Size size, const Rect& box) {
    double w = size.width, h = size.height;
    // Guards the divisions below; an empty size gives an empty rectangle at the centre of the box.
    if (w <= 0 || h <= 0) return Rect(box.center(), ZeroSize);
    // A 40 by 20 image in a 20 by 20 box gets the scale 0.5 and becomes 20 by 10. The 1.0 keeps
    // smaller images at their own size.
    const double scale = std::min({1.0, box.width() / w, box.height() / h});
    w *= scale;
    h *= scale;
    return Rect(box.midX() - w / 2, box.midY() - h / 2, w, h);
}

}  // namespace

Button::Button(const Rect& frame) : Control(frame) {}

void Button::setTitle(const std::string& title) {
    title_ = title;
    setNeedsDisplay(true);
}

std::shared_ptr<Button> Button::pushButton(const std::string& title, const std::string& keyEquivalent,
                                           double minimumWidth, double height) {
    auto button = std::make_shared<Button>();
    button->setTitle(localizedString(title));
    button->setKeyEquivalent(keyEquivalent);
    // Measured after the title is localized, so a long translation widens the button. With a
    // minimum of 80, a fitted width of 64 gives 80 and one of 120 stays 120. The fitted height is
    // replaced by the one given.
    button->sizeToFit();
    button->setFrameSize({std::max(minimumWidth, button->frame().width()), height});
    return button;
}

void Button::setAlternateTitle(const std::string& title) {
    alternateTitle_ = title;
    setNeedsDisplay(true);
}

void Button::setAttributedTitle(const AttributedString& title) {
    attributedTitle_ = title;
    // The plain text is kept alongside, but shownTitle prefers the attributed title while that is
    // not empty.
    title_ = title.string();
    setNeedsDisplay(true);
}

void Button::setImage(const Image& image) {
    image_ = image;
    // Without this a first image would stay hidden under NoImage. A position chosen earlier is
    // kept, and an empty image changes nothing.
    if (imagePosition_ == ImagePosition::NoImage && image) imagePosition_ = ImagePosition::ImageOverlaps;
    setNeedsDisplay(true);
}

void Button::setAlternateImage(const Image& image) {
    alternateImage_ = image;
    setNeedsDisplay(true);
}

void Button::setImagePosition(ImagePosition position) {
    imagePosition_ = position;
    setNeedsDisplay(true);
}

void Button::setButtonType(ButtonType type) {
    type_ = type;
    // Works one way only: changing back to another type does not restore the border.
    if (type == ButtonType::Switch || type == ButtonType::Radio) bordered_ = false;
    setNeedsDisplay(true);
}

void Button::setBezelStyle(BezelStyle style) {
    bezelStyle_ = style;
    setNeedsDisplay(true);
}

void Button::setBordered(bool bordered) {
    bordered_ = bordered;
    setNeedsDisplay(true);
}

void Button::setTransparent(bool transparent) {
    transparent_ = transparent;
    setNeedsDisplay(true);
}

// With mixed state allowed, the two-state types go from off to mixed to on and back to off;
// without it they alternate between on and off. A radio button stays on when clicked, so turning
// it off is left to other code. The remaining types keep their state.
int Button::nextState() const {
    switch (type_) {
        case ButtonType::Radio:
            return OnState;
        case ButtonType::Switch:
        case ButtonType::Toggle:
        case ButtonType::PushOnPushOff:
        case ButtonType::OnOff:
            if (state() == OnState) return OffState;
            if (state() == OffState && allowsMixedState_) return MixedState;
            return OnState;
        default:
            return state();
    }
}

void Button::performClick() {
    if (!isEnabled()) return;
    // The state moves on before the action is sent, so the receiver reads the new one.
    setNextState();
    sendAction();
}

// MomentaryChange follows the press, the two-state types follow the state. Mixed is not on, so it
// shows the normal title and image.
bool Button::showsAlternate() const {
    switch (type_) {
        case ButtonType::MomentaryChange:
            return isHighlighted();
        case ButtonType::Toggle:
        case ButtonType::Switch:
        case ButtonType::Radio:
        case ButtonType::PushOnPushOff:
        case ButtonType::OnOff:
            return state() == OnState;
        default:
            return false;
    }
}

// Falls back to the normal image when there is no alternate. The reference is to a member, so it
// must not outlive the button.
const Image& Button::shownImage() const {
    return showsAlternate() && alternateImage_ ? alternateImage_ : image_;
}

AttributedString Button::shownTitle() const {
    // Returned as it is: the alternate title, the grey of a disabled button and the alignment
    // below apply to plain titles only.
    if (!attributedTitle_.empty()) return attributedTitle_;
    const std::string& text = showsAlternate() && !alternateTitle_.empty() ? alternateTitle_ : title_;
    TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = isEnabled() ? Color::black() : Color::gray();
    AttributedString title(text, attributes);
    const bool mark = type_ == ButtonType::Switch || type_ == ButtonType::Radio;
    title.setAlignment(mark ? TextAlignment::Left : TextAlignment::Center);
    title.setLineBreakMode(LineBreakMode::TruncateTail);
    return title;
}

void Button::drawRect(GraphicsContext& context, const Rect&) {
    // Only drawing stops here; the mouse methods do not look at transparent_, so the button can
    // still be clicked.
    if (transparent_) return;
    Rect content = bounds();
    const bool mark = type_ == ButtonType::Switch || type_ == ButtonType::Radio;
    if (bordered_ && !mark) {
        drawBezel(context, content);
        // Takes 6 from each side and 2 from top and bottom. sizeToFit adds 24 and 8 in all, which
        // leaves a fitted title some room to spare.
        content = content.inset(BezelPadding / 2, 2);
    }
    const AttributedString title = shownTitle();
    const Image& image = shownImage();
    if (mark) {
        // The mark sits 1 in from the left edge and is 14 wide; with the gap of 4, the title
        // starts 19 from the edge.
        const Rect glyph(content.minX() + 1, content.midY() - GlyphSize / 2, GlyphSize, GlyphSize);
        if (alternateImage_ || image_)
            drawImage(context, image, glyph);
        else
            drawBezel(context, glyph);
        content = Rect(glyph.maxX() + GlyphGap, content.minY(),
                       std::max(0.0, content.maxX() - glyph.maxX() - GlyphGap), content.height());
        if (!title.empty()) drawTitle(context, title, content);
        return;
    }
    const bool hasImage = image && imagePosition_ != ImagePosition::NoImage;
    const bool hasTitle = !title.empty() && imagePosition_ != ImagePosition::ImageOnly;
    // An image without a title is centred whatever its position. With ImageOverlaps the title is
    // drawn second, so it lies on top.
    if (hasImage && (!hasTitle || imagePosition_ == ImagePosition::ImageOverlaps)) {
        drawImage(context, image, fitCentered(image.size(), content));
        if (hasTitle) drawTitle(context, title, content);
        return;
    }
    if (!hasImage) {
        if (hasTitle) drawTitle(context, title, content);
        return;
    }
    const Size imageSize = fitCentered(image.size(), content).size;
    Rect imageRect, titleRect;
    switch (imagePosition_) {
        case ImagePosition::ImageRight:
            imageRect = Rect(content.maxX() - imageSize.width, content.midY() - imageSize.height / 2,
                             imageSize.width, imageSize.height);
            titleRect = Rect(content.minX(), content.minY(), content.width() - imageSize.width - GlyphGap,
                             content.height());
            break;
        case ImagePosition::ImageAbove:
        case ImagePosition::ImageBelow: {
            const double textHeight = title.size().height;
            const bool above = imagePosition_ == ImagePosition::ImageAbove;
            // "Above" is toward the top of the screen, which is the larger y unless flipped.
            const bool imageAtMaxY = above != isFlipped();
            // The title's height is reserved first and the image gets what is left. With a content
            // height of 40, a title of 16 and an image of 32, the image is cut to 24 and scaled to
            // fit. The max keeps the height from going negative when the title alone is too tall.
            const double imageHeight =
                std::max(0.0, std::min(imageSize.height, content.height() - textHeight));
            const Rect imageBox =
                imageAtMaxY ? Rect(content.minX(), content.maxY() - imageHeight, content.width(), imageHeight)
                            : Rect(content.minX(), content.minY(), content.width(), imageHeight);
            imageRect = fitCentered(image.size(), imageBox);
            titleRect = imageAtMaxY ? Rect(content.minX(), content.minY(), content.width(),
                                           content.height() - imageHeight)
                                    : Rect(content.minX(), content.minY() + imageHeight, content.width(),
                                           content.height() - imageHeight);
            break;
        }
        default:  // image on the left
            imageRect = Rect(content.minX(), content.midY() - imageSize.height / 2, imageSize.width,
                             imageSize.height);
            titleRect = Rect(imageRect.maxX() + GlyphGap, content.minY(),
                             std::max(0.0, content.maxX() - imageRect.maxX() - GlyphGap), content.height());
            break;
    }
    drawImage(context, image, imageRect);
    drawTitle(context, title, titleRect);
}

void Button::drawBezel(GraphicsContext& context, const Rect& rect) {
    const bool mark = type_ == ButtonType::Switch || type_ == ButtonType::Radio;
    // Half a unit in, so that the outline, 1 wide and centred on the path, stays within the
    // rectangle.
    const Rect r = rect.inset(0.5, 0.5);
    BezierPath path = type_ == ButtonType::Radio ? BezierPath::oval(r)
                                                 : BezierPath::roundedRect(r, mark ? 3 : 4, mark ? 3 : 4);
    // Two-state buttons look pressed while they are on. Check boxes and radio buttons do not,
    // since their mark already shows the state; they darken only under the mouse.
    const bool pressed =
        isHighlighted() || (!mark && showsAlternate() && type_ != ButtonType::MomentaryChange);
    const Gradient gradient(pressed ? Color::white(0.78) : Color::white(1.0),
                            pressed ? Color::white(0.68) : Color::white(0.9));
    // The half alpha and the colours must not leak into the title and image, which are drawn later
    // in the same context.
    context.saveGraphicsState();
    if (!isEnabled()) context.setAlpha(0.5);
    // The angle turns with the y axis, so the shading runs the same way on screen in flipped and
    // unflipped views.
    gradient.drawInBezierPath(context, path, isFlipped() ? 90 : -90);
    context.setStrokeColor(Color::white(0.55));
    path.setLineWidth(1);
    context.strokePath(path);
    if (mark && state() != OffState) {
        context.setFillColor(Color::black());
        context.setStrokeColor(Color::black());
        // Tested before the mixed state, so a radio button shows its dot for either. An inset of
        // 30 percent a side leaves a dot 5.6 wide in a mark of 14.
        if (type_ == ButtonType::Radio) {
            context.fillPath(BezierPath::oval(rect.inset(rect.width() * 0.3, rect.height() * 0.3)));
        } else if (state() == MixedState) {
            context.fillRect(Rect(rect.minX() + 3, rect.midY() - 1, rect.width() - 6, 2));
        } else {
            BezierPath check;
            // Sign of "toward the top of the screen". For a mark of 14 at the origin, unflipped,
            // the tick runs from (3, 7) down to (5.88, 3.08) and up to (11, 11.2); flipped, the
            // last two heights become 10.92 and 2.8.
            const double up = isFlipped() ? -1 : 1;
            check.moveTo({rect.minX() + 3, rect.midY()});
            check.lineTo({rect.minX() + rect.width() * 0.42, rect.midY() - up * rect.height() * 0.28});
            check.lineTo({rect.maxX() - 3, rect.midY() + up * rect.height() * 0.3});
            check.setLineWidth(2);
            check.setLineCapStyle(LineCap::Round);
            check.setLineJoinStyle(LineJoin::Round);
            context.strokePath(check);
        }
    }
    context.restoreGraphicsState();
}

void Button::drawImage(GraphicsContext& context, const Image& image, const Rect& rect) {
    if (!image) return;
    context.drawImage(image, rect, {}, CompositeOperation::SourceOver, isEnabled() ? 1.0 : 0.5);
}

void Button::drawTitle(GraphicsContext& context, const AttributedString& title, const Rect& rect) {
    // Centres the text vertically by its height when wrapped to this width. Text taller than the
    // rectangle is held to the rectangle's height, so it starts at the edge rather than outside.
    const double h = std::min(rect.height(), title.boundingSizeForWidth(rect.width()).height);
    context.drawText(title, Rect(rect.minX(), rect.midY() - h / 2, rect.width(), h));
}

// Measures the title shown in the current state but the normal image only, so a wider alternate
// title needs another call once it shows.
void Button::sizeToFit() {
    const AttributedString title = shownTitle();
    const Size text = title.empty() ? ZeroSize : title.size();
    const Size picture = image_ ? image_.size() : ZeroSize;
    const bool mark = type_ == ButtonType::Switch || type_ == ButtonType::Radio;
    double width = 0, height = 0;
    if (mark) {
        // Mirrors the layout in drawRect: a title of 50 by 16 gives 1 + 14 + 4 + 50 = 69 wide and
        // 16 high.
        width = 1 + GlyphSize + GlyphGap + text.width;
        height = std::max(GlyphSize, text.height);
    } else if (picture.width > 0 &&
               (imagePosition_ == ImagePosition::ImageAbove || imagePosition_ == ImagePosition::ImageBelow)) {
        width = std::max(picture.width, text.width);
        height = picture.height + text.height;
    } else if (picture.width > 0 && imagePosition_ != ImagePosition::NoImage &&
               imagePosition_ != ImagePosition::ImageOverlaps && imagePosition_ != ImagePosition::ImageOnly &&
               text.width > 0) {
        width = picture.width + GlyphGap + text.width;
        height = std::max(picture.height, text.height);
    } else {
        // Covers a title alone, an image alone and the two overlapping, where the larger of each
        // dimension is enough.
        width = std::max(picture.width, text.width);
        height = std::max(picture.height, text.height);
    }
    if (bordered_ && !mark) {
        width += BezelPadding * 2;
        height += 8;
    }
    // Rounded up, since rounding down could leave the title slightly too narrow and truncate it.
    setFrameSize({std::ceil(width), std::ceil(height)});
}

void Button::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    (void)event;
    // Set only for an enabled button, and checked by the drag and release handlers, so a press
    // that was refused has no later effect.
    tracking_ = true;
    setHighlighted(true);
}

void Button::mouseDragged(const Event& event) {
    if (!tracking_) return;
    // Leaving the button clears the highlight and coming back restores it, as tracking goes on
    // until the release.
    setHighlighted(bounds().containsPoint(convertPoint(event.locationInWindow, nullptr)));
}

void Button::mouseUp(const Event& event) {
    if (!tracking_) return;
    // Tracking and highlight are cleared before the click, so the action finds the button already
    // released. performClick checks isEnabled again, so a button disabled during the press does
    // not fire.
    tracking_ = false;
    const bool inside = bounds().containsPoint(convertPoint(event.locationInWindow, nullptr));
    setHighlighted(false);
    if (inside) performClick();
}

}  // namespace platform
