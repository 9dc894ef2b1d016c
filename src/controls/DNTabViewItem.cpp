/*
 * Widens the platform's label size and draws a state picture and the text into that room. The
 * picture follows imageState_, and a change of state reaches the screen through a redraw of the
 * owning tab view.
 */
#include "controls/DNTabViewItem.h"

#include "controls/BundleImage.h"
#include "controls/TabView.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"

const platform::Image& DNTabViewItem::onImage() {
    static const platform::Image image = controls::bundleImageNamed("tabViewItemImageon.png");
    return image;
}

const platform::Image& DNTabViewItem::offImage() {
    static const platform::Image image = controls::bundleImageNamed("tabViewItemImageoff.png");
    return image;
}

void DNTabViewItem::setImageState(bool on) {
    if (on == imageState_) return;
    imageState_ = on;
    // An item that belongs to no tab view just keeps the new state for a later drawing.
    if (tabView()) tabView()->setNeedsDisplay(true);
}

platform::Size DNTabViewItem::sizeOfLabel(bool shouldTruncate) const {
    platform::Size size = TabViewItem::sizeOfLabel(shouldTruncate);
    // Matches the 15 points by which drawLabel shifts the text; change both together.
    size.width += 15;
    return size;
}

void DNTabViewItem::drawLabel(platform::GraphicsContext& context, bool, const platform::Rect& rect) {
    // The on picture's size serves both states, so the picture keeps its place when the state
    // flips.
    const platform::Size onSize = onImage().size();
    const platform::Image& picture = imageState_ ? onImage() : offImage();
    if (picture.isValid()) {
        // The right edge sits 8 points into the label whatever the picture's width, leaving 7
        // points before the text.
        context.drawImage(
            picture,
            platform::Rect(rect.minX() + 8 - onSize.width, rect.minY() + 1 + rect.height() - onSize.height,
                           onSize.width, onSize.height),
            {}, platform::CompositeOperation::SourceOver, 1.0);
    }
    context.drawTextAtPoint(
        platform::AttributedString(label(), platform::TextAttributes(platform::Font::systemFont(13))),
        {rect.minX() + 15, rect.minY() + 1});
}
