// The edit pipeline of NXEditMovieView and drawing its result fitted into the view.
#include <cmath>
#include <optional>

#include "Utilities/BlackRegion.h"
#include "VideoEditor/NXEditMovieView.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

using namespace platform;

namespace {

// The image through a working copy of the filter, so that the view's filters never hold a frame.
FilterImage throughFilter(const ImageFilter& filter, const FilterImage& image,
                          std::optional<Rect> outputExtent = std::nullopt) {
    // Passing null on lets calls be nested without a check between them.
    if (!image) return nullptr;
    const std::shared_ptr<ImageFilter> pass = filter.copy();
    pass->setValue("inputImage", image);
    if (outputExtent) {
        const Rect& e = *outputExtent;
        // Callers that move or turn the picture pass the rectangle the result will cover, worked
        // out from the same transform that the filter holds.
        pass->setValue("inputExtent", FilterVector{e.origin.x, e.origin.y, e.size.width, e.size.height});
    }
    return pass->outputImage();
}

// The picture's extent scaled to fill the bounds one way and centred the other, proportions kept.
Rect aspectFitRect(Size picture, const Rect& bounds) {
    double gx = picture.width / bounds.size.width;
    double gy = picture.height / bounds.size.height;
    // An empty picture gives 0 and empty bounds give infinity or NaN; 1 keeps the divisions below
    // finite.
    if (gx == 0 || !std::isfinite(gx)) gx = 1;
    if (gy == 0 || !std::isfinite(gy)) gy = 1;
    // The larger ratio is the tighter side: 1920x1080 in 800x600 gives 2.4 against 1.8, so the
    // picture is 450 high and starts 75 up.
    if (gx > gy) {
        const double height = picture.height / gx;
        return Rect(bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2, bounds.size.width,
                    height);
    }
    const double width = picture.width / gy;
    return Rect(bounds.origin.x + (bounds.size.width - width) / 2, bounds.origin.y, width,
                bounds.size.height);
}

}  // namespace

FilterImage NXEditMovieView::resultOfImageColorFilterFromImage(const FilterImage& image) const {
    if (!enableColorEffect_ || !colorControlFilter || !gammaFilter || !hueFilter) return image;
    // The innermost call runs first: colour controls, then gamma, then hue. Each takes the result
    // of the one before, so changing the nesting changes the colours.
    return throughFilter(*hueFilter, throughFilter(*gammaFilter, throughFilter(*colorControlFilter, image)));
}

FilterImage NXEditMovieView::uprightImageFromImage(const FilterImage& image) const {
    // The null and empty tests come first because the extent is read below. A source that needs
    // neither a turn nor a stretch skips the filter altogether.
    if (!image || image->isEmpty() || (sourceRotation_ == 0 && sourceSampleAspect_ == 1)) return image;
    const std::shared_ptr<ImageFilter> shape = ImageFilterRegistry::filterWithName("CIAffineTransform");
    const AffineTransform t = sourceShapeTransform(image->extent().size);
    shape->setValue("inputTransform", FilterVector{t.m11, t.m12, t.m21, t.m22, t.tx, t.ty});
    return throughFilter(*shape, image, t.transformRect(image->extent()));
}

FilterImage NXEditMovieView::resultOfImageFilterFromImage(const FilterImage& image) const {
    if (!image || image->isEmpty()) return nullptr;
    // The order of the steps is fixed by their coordinates: the crop rectangle refers to the
    // upright picture, and the mirror in geometryTransform_ is built from the cropped size, so the
    // turn has to come last.
    FilterImage result = uprightImageFromImage(image);
    // A crop needs both a rectangle set and the crop effect on; switching the effect off keeps the
    // rectangle for later.
    if (vars_.needCrop > 0 && enableCropEffect_) {
        const std::shared_ptr<ImageFilter> crop = ImageFilterRegistry::filterWithName("CICrop");
        const Rect r = cropRectOfPicture(result->extent().size);
        crop->setValue("inputRectangle", FilterVector{r.origin.x, r.origin.y, r.size.width, r.size.height});
        result = throughFilter(*crop, result);
    }
    result = resultOfImageColorFilterFromImage(result);
    if ((vars_.vFlip >= 1 || vars_.vRorateDegree >= 1) && result)
        result = throughFilter(*geometryFilter, result, geometryTransform_.transformRect(result->extent()));
    return result;
}

Rect NXEditMovieView::cropedImageBlackRegionRect(Size* frameSize) const {
    const FilterImage frame = uprightImageFromImage(currentVideoFrame());
    // Written before the early return, so the caller gets a zero size when there is no frame.
    if (frameSize) *frameSize = frame ? frame->extent().size : Size();
    if (!frame || frame->isEmpty()) return Rect();
    const PixelImage copy = *frame;
    return extentByDividingBlackRegion(copy);
}

const Image& NXEditMovieView::uprightFrameImage(const FilterImage& frame) const {
    // The same frame drawn again reuses the image made earlier. setSourceShape() clears
    // drawnFrame_, because a new shape needs a new image from an unchanged frame.
    if (frame != drawnFrame_) {
        drawnFrame_ = frame;
        const FilterImage upright = uprightImageFromImage(frame);
        drawnFrameImage_ = upright && !upright->isEmpty() ? upright->toImage() : Image();
    }
    return drawnFrameImage_;
}

void NXEditMovieView::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    // While stopped nothing is painted, not even the black ground.
    if (movieStop_) return;
    context.fillRect(dirtyRect, Color::black());
    // Taken once for the whole drawing, since the receiver thread may replace the current frame
    // meanwhile.
    const FilterImage frame = currentVideoFrame();
    if (!frame || frame->isEmpty()) return;
    // Without colours to change and without a turn or a mirror, the crop is the part of the frame
    // that is drawn: nothing is copied, and the crop's edges fall between pixels as they are.
    if (!isEnableColorEffect() && vars_.vFlip == 0 && vars_.vRorateDegree == 0) {
        const Image& picture = uprightFrameImage(frame);
        if (!picture.isValid()) return;
        const Rect whole(ZeroPoint, picture.size());
        // The intersection keeps the part inside the picture; a crop wholly outside it leaves the
        // view black.
        const Rect part =
            vars_.needCrop > 0 && enableCropEffect_ ? cropRectOfPicture(whole.size).intersection(whole) : whole;
        if (part.isEmpty()) return;
        // The part is fitted, not the whole frame: a 960x1080 part in 800x600 has ratios 1.2 and
        // 1.8, so it is drawn 533.3 wide, starting at 133.3.
        context.drawImage(picture, aspectFitRect(part.size, bounds()), part);
        return;
    }
    const FilterImage result = resultOfImageFilterFromImage(frame);
    if (!result || result->isEmpty()) return;
    const Rect extent = result->extent();
    // Fitted by the extent after the edits, so a quarter turn of 1920x1080 is fitted as 1080x1920:
    // in 800x600 it is 337.5 wide.
    context.drawImage(result->toImage(), aspectFitRect(extent.size, bounds()), extent);
}
