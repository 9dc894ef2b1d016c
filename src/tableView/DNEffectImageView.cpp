/*
 * Composes a row's thumbnail once, when the picture is set, and afterwards only draws the stored
 * result, or a plain fill when there is none.
 */
#include "tableView/DNEffectImageView.h"

#include <cmath>

#include "Utilities/Image/UtilitiesImage.h"
#include "Utilities/Utilities.h"

using namespace platform;

void DNEffectImageView::setImage(const Image& image) {
    // Uses the bounds of this moment; after a resize, setImage has to be called again for a
    // picture of the new size.
    const auto composed = addEffect_displaySize_backgroundColor(image, bounds().size, Color::black());
    ImageView::setImage(composed ? Image(*composed) : Image());
}

std::shared_ptr<DNImage> DNEffectImageView::addEffect_displaySize_backgroundColor(const Image& image,
                                                                                  Size size,
                                                                                  Color backgroundColor) {
    const double width = std::floor(size.width);
    const double height = std::floor(size.height);
    // A view laid out at zero size would ask for an empty bitmap.
    if (!image.isValid() || width < 1 || height < 1) return nullptr;
    const Image bitmap = DNCreateCGImageFromImage(image);
    if (!bitmap.isValid()) return nullptr;
    const DNSize fitted =
        DNAspectFitSize({static_cast<float>(image.size().width), static_cast<float>(image.size().height)},
                        {static_cast<float>(width), static_cast<float>(height)});
    // The fitted picture is centred and the background shows around it: 160x90 in 80x60 becomes
    // 80x45, starting at y 7.5.
    const Image onBackground = Image::drawn({width, height}, [&](GraphicsContext& context) {
        context.fillRect(Rect(0, 0, width, height), backgroundColor);
        context.drawImage(bitmap, Rect((width - fitted.width) * 0.5, (height - fitted.height) * 0.5,
                                       fitted.width, fitted.height));
    });
    // The gloss goes on last, so it covers the background bands as well.
    return DNGlossyImage(onBackground);
}

void DNEffectImageView::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    if (image().isValid()) {
        ImageView::drawRect(context, dirtyRect);
        return;
    }
    context.fillRect(bounds(), Color::darkGray());
}
