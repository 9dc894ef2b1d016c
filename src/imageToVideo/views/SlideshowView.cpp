/*
 * Keeps one photo view current and a transition ready for the next change.
 * updateSubviewsTransition tunes the registry's filter for the current code and bounds and stores
 * it; transitionToImage picks a code first and then calls changeSubviewsAnimated, which reads what
 * was stored. Changing or clearing the photo first finishes a change still running. SlideImageView
 * is independent of this and paints the bars beside a fitted photo.
 */
#include "imageToVideo/views/SlideshowView.h"

#include <cstdlib>
#include <exception>

#include "imageToVideo/views/TransitionFilterSetup.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"

using platform::Image;
using platform::ImageView;
using platform::Rect;

namespace {

constexpr std::int32_t kTransitionCount = 18;
constexpr double kTransitionDuration = 1.0;

}  // namespace

SlideshowView::SlideshowView(const Rect& frame) : platform::View(frame) {
    // setTransitionStyle ignores a code equal to the current one, so the initial code has to be
    // prepared here.
    updateSubviewsTransition();
}

SlideshowView::~SlideshowView() {
    finishTransition();
}

void SlideshowView::awakeFromNib() {
    inputShadingImage = NXEffectManager::shadingImage();
}

void SlideshowView::drawRect(platform::GraphicsContext& context, const Rect&) {
    context.fillRect(bounds(), platform::Color::black());
}

void SlideshowView::setFrameSize(platform::Size size) {
    platform::View::setFrameSize(size);
    // The centre and extent given to the filter come from the bounds, so a new size needs them set
    // again.
    updateSubviewsTransition();
}

std::shared_ptr<ImageView> SlideshowView::makeImageView(const Image& image) const {
    auto view = std::make_shared<ImageView>(bounds());
    view->setImage(image);
    view->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    return view;
}

void SlideshowView::displayDefaultImage(const Image& image) {
    if (!image) return;
    finishTransition();
    auto view = makeImageView(image);
    addSubview(view);
    setNeedsDisplay();
    currentImageView_ = std::move(view);
}

void SlideshowView::transitionToImage(const Image& image) {
    if (autoRandomTransitionStyle && allowTransitionStyles) {
        const auto& allowed = *allowTransitionStyles;
        // An empty list selects -1, which lies outside the codes 0 to 17 that cycling steps
        // through.
        setTransitionStyle(allowed.empty() ? -1
                                           : allowed[static_cast<std::size_t>(std::rand()) % allowed.size()]);
    } else if (autoCyclesTransitionStyle) {
        // Reached when random choice is off or no list is set. Code 17 wraps to 0, and -1 also
        // leads to 0.
        setTransitionStyle((transitionStyle_ + 1) % kTransitionCount);
    }
    std::shared_ptr<ImageView> incoming = image ? makeImageView(image) : nullptr;
    // Must run before currentImageView_ is reassigned, since it replaces or removes the view that
    // member still holds.
    changeSubviewsAnimated(incoming);
    currentImageView_ = std::move(incoming);
    setNeedsDisplay();
}

void SlideshowView::clear() {
    finishTransition();
    if (currentImageView_) currentImageView_->setImage(Image());
    currentImageView_.reset();
}

void SlideshowView::setTransitionStyle(std::int32_t style) {
    if (style == transitionStyle_) return;
    transitionStyle_ = style;
    updateSubviewsTransition();
}

void SlideshowView::updateSubviewsTransition() {
    NXEffectManager::Filter filter = NXEffectManager::instance()->filterWithNXType(transitionStyle_);
    if (!filter) {
        // The next change of subviews cross-fades.
        subviewsTransition_ = {};
        return;
    }
    try {
        configureTransitionFilter(*filter, transitionStyle_, bounds(), inputShadingImage);
    } catch (const std::exception&) {
        // A filter that refuses an input keeps the ones it had.
    }
    // Stored even if tuning threw part way. The animation only tests this filter for null and
    // requests its frames from the manager by code.
    subviewsTransition_ = {transitionStyle_, std::move(filter), kTransitionDuration};
}

void SlideImageView::mouseDown(const platform::Event& event) {
    if (superview()) superview()->mouseDown(event);
}

std::vector<Rect> SlideImageView::uncoveredBars(platform::Size image, const Rect& box) {
    // The negated comparisons reject NaN as well as zero and negative sizes, which keeps the
    // divisions below valid.
    if (!(image.height > 0) || !(box.size.height > 0) || !(image.width > 0)) return {};
    const double imageAspect = image.width / image.height;
    const double viewAspect = box.size.width / box.size.height;
    const double x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
    if (viewAspect < imageAspect) {
        // A 400 x 300 image in a 400 x 400 box is scaled to the full width and is 300 high,
        // leaving two bars of (400 - 300) / 2 = 50.
        const double bar = (h - w / imageAspect) / 2;
        return {Rect(x, y, w, bar), Rect(x, y + h - bar, w, bar)};
    }
    if (viewAspect > imageAspect) {
        // A 200 x 400 image in the same box leaves bars 100 wide at the left and right.
        const double bar = (w - h * imageAspect) / 2;
        return {Rect(x, y, bar, h), Rect(x + w - bar, y, bar, h)};
    }
    return {};
}

void SlideImageView::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    if (image() && imageScaling() == platform::ImageScaling::ProportionallyUpOrDown) {
        for (const Rect& bar : uncoveredBars(image().size(), bounds()))
            context.fillRect(bar, platform::Color::black().withAlpha(0.8));
    }
    ImageView::drawRect(context, dirtyRect);
}
