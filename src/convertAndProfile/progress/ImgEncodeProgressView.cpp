/*
 * Draws photo thumbnails into layers and moves one of them along a cubic curve. makeReady has to
 * run first: it builds the layers, fixes the curve from their frames and ties the end of the
 * flight to animationDidStop. After that a picture passes from the stack layer to the flying layer
 * in imageBeginEncoding, and from there to the thumbnail layer in animationDidStop. The flag
 * aniamtionStoped gates new flights: it turns false when one starts and true again when the timer
 * set at landing fires, or when makeReady or forgetPhotos resets it.
 */
#include "convertAndProfile/progress/ImgEncodeProgressView.h"

#include <cmath>
#include <cstdlib>

#include "Utilities/Image/UtilitiesImage.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Animation.h"

using platform::Image;
using platform::Layer;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

const Rect kStackFrame{0, 5, 160, 160};
// Insetting the 160 by 160 stack frame by 25 gives a photo of 110 by 110 at (25, 30). That is the
// area inside the white rings of createStackImage before tilting, which insets by 20 and then by
// 5.
constexpr double kPhotoInset = 25;
constexpr double kFrameBorder = 4;
constexpr double kFlightSeconds = 1.0;
constexpr double kPauseAfterLanding = 0.5;
constexpr double kThumbnailMaxSize = 120;
// Where the landed photo sits inside the movie icon, from the icon's lower-left corner.
constexpr double kThumbnailLeft = 22;
constexpr double kThumbnailBottom = 50;

// The white frame drawn round the photo on the stack and in flight.
Image frameRingImage(Size size) {
    // With the even-odd rule only the band between the two rectangles is filled, so the middle
    // stays transparent and the photo under the ring shows through.
    return Image::drawn(size, [size](platform::GraphicsContext& context) {
        const Rect outer({0, 0}, size);
        platform::BezierPath ring = platform::BezierPath::rect(outer);
        ring.appendRect(outer.inset(kFrameBorder, kFrameBorder));
        ring.setWindingRule(platform::WindingRule::EvenOdd);
        context.setFillColor(platform::Color::whiteColor());
        context.fillPath(ring);
    });
}

// A photo frame: black behind the picture, the white ring on top.
std::shared_ptr<Layer> makePhotoLayer(const Rect& frame) {
    auto layer = Layer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(platform::Color::black());
    // The ring is a sublayer, so replacing the photo with setContents leaves it in place and it
    // turns with the photo. Its size is fixed here, so the layer must keep the size it was made
    // with.
    auto ring = Layer::layer();
    ring->setFrame(Rect({0, 0}, frame.size));
    ring->setContents(frameRingImage(frame.size));
    layer->addSublayer(ring);
    return layer;
}

// Gives an empty Image when no thumbnail could be made, so callers test isValid instead of
// handling an error.
Image thumbnailOf(const std::string& path) {
    std::shared_ptr<DNImage> thumbnail = ThumbnailOfImage(path, kThumbnailMaxSize, kThumbnailMaxSize);
    return thumbnail ? Image(*thumbnail) : Image();
}

// Moves the layer along the path, turned along the path's direction.
class FlightAnimation : public platform::Animation {
public:
    FlightAnimation(std::weak_ptr<Layer> layer, ImgEncodeProgressView::FlightPath path)
        : Animation(kFlightSeconds, platform::AnimationCurve::EaseInOut),
          layer_(std::move(layer)),
          path_(path) {
        setFrameRate(30);
    }

protected:
    // The linear progress is eased once and the same t feeds both position and angle, which keeps
    // the photo aligned with the curve at the point where it is. The layer is held weakly, and a
    // step after it is gone does nothing more.
    void setCurrentProgress(double progress) override {
        Animation::setCurrentProgress(progress);
        auto layer = layer_.lock();
        if (!layer) return;
        const double t = platform::animationCurveValue(animationCurve(), progress);
        layer->setPosition(path_.pointAt(t));
        layer->setTransform(platform::Transform3D::rotation(path_.angleAt(t), 0, 0, 1));
    }

private:
    std::weak_ptr<Layer> layer_;
    ImgEncodeProgressView::FlightPath path_;
};

}  // namespace

// Cubic Bézier in Bernstein form. The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8
// and 1/8.
Point ImgEncodeProgressView::FlightPath::pointAt(double t) const {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * start.x + b * control1.x + c * control2.x + d * end.x,
            a * start.y + b * control1.y + c * control2.y + d * end.y};
}

// The angle, in radians, of the curve's first derivative. Where the derivative vanishes, as when
// all four points coincide, there is no direction and 0 is returned.
double ImgEncodeProgressView::FlightPath::angleAt(double t) const {
    const double u = 1 - t;
    const double dx = 3 * u * u * (control1.x - start.x) + 6 * u * t * (control2.x - control1.x) +
                      3 * t * t * (end.x - control2.x);
    const double dy = 3 * u * u * (control1.y - start.y) + 6 * u * t * (control2.y - control1.y) +
                      3 * t * t * (end.y - control2.y);
    return (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
}

ImgEncodeProgressView::ImgEncodeProgressView(const Rect& frame) : LayerView(frame) {}

ImgEncodeProgressView::~ImgEncodeProgressView() {
    // The pending timer is cancelled and didEnd cleared before the flight is stopped, so that
    // stopping cannot run the landing code on a view being destroyed.
    if (enableTimer_) platform::RunLoop::main().cancel(enableTimer_);
    if (flight_) {
        flight_->didEnd = nullptr;
        flight_->stopAnimation();
    }
}

Image ImgEncodeProgressView::createStackImage(Size size) {
    return Image::drawn(size, [size](platform::GraphicsContext& context) {
        const Rect photo = Rect({0, 0}, size).inset(20, 20);
        const Point centre = photo.center();
        for (int i = 0; i < 3; ++i) {
            // The remainder is 0 to 3499, so the tilt lies between 0 and 0.3499 radians, about 20
            // degrees, in one direction only. The value is converted to degrees for rotate below.
            const double radians = static_cast<double>(std::rand() % 3500) / 10000.0;
            context.saveGraphicsState();
            // Moving the origin to the photo's centre and back again makes the frame turn about
            // its own centre instead of the image's corner.
            context.translate(centre.x, centre.y);
            context.rotate(radians * 180.0 / M_PI);
            context.translate(-centre.x, -centre.y);
            platform::BezierPath ring = platform::BezierPath::rect(photo);
            ring.appendRect(photo.inset(5, 5));
            ring.setWindingRule(platform::WindingRule::EvenOdd);
            context.setFillColor(platform::Color::whiteColor());
            context.fillPath(ring);
            context.fillRect(photo.inset(5, 5), platform::Color::lightGray());
            context.restoreGraphicsState();
        }
    });
}

Rect ImgEncodeProgressView::iconRect() const {
    return (imageStackLayer ? imageStackLayer->frame() : kStackFrame).inset(kPhotoInset, kPhotoInset);
}

// Sublayers are added from back to front: stack, icon, current photo, flying photo, landed
// thumbnail. The stack must exist before iconRect is used for the photo layers, and the icon's
// frame is needed for the thumbnail box and the flight's end.
void ImgEncodeProgressView::makeReady() {
    Layer& root = *layer();
    if (!imageStackLayer) {
        imageStackLayer = Layer::layer();
        imageStackLayer->setFrame(kStackFrame);
        imageStackLayer->setContents(createStackImage(kStackFrame.size));
        root.addSublayer(imageStackLayer);
    }
    if (!movieIconLayer) {
        movieIconLayer = Layer::layer();
        const Image icon = Image::imageNamed("movie.png");
        const Size iconSize = icon.isValid() ? icon.size() : Size{};
        movieIconLayer->setFrame(
            Rect(bounds().width() - iconSize.width, -8, iconSize.width, iconSize.height));
        movieIconLayer->setContents(icon);
        root.addSublayer(movieIconLayer);
    }
    if (!myCurrentLayer) {
        myCurrentLayer = makePhotoLayer(iconRect());
        root.addSublayer(myCurrentLayer);
    }
    if (!animateLayer) {
        animateLayer = makePhotoLayer(iconRect());
        animateLayer->setHidden(true);
        root.addSublayer(animateLayer);
    }
    const Rect icon = movieIconLayer->frame();
    if (!thumbnailLayer) {
        tbRect = Rect(icon.minX() + kThumbnailLeft, icon.minY() + kThumbnailBottom, kThumbnailWidth,
                      kThumbnailHeight);
        thumbnailLayer = Layer::layer();
        thumbnailLayer->setFrame(tbRect);
        root.addSublayer(thumbnailLayer);
    }

    const Rect current = myCurrentLayer->frame();
    _start_point = {current.midX() + 5, current.midY()};
    _end_point = {icon.midX(), _start_point.y};
    if (!aniamtePath) {
        const double run = _end_point.x - _start_point.x;
        // The curve leaves the stack horizontally, since the first control point is level with the
        // start, and comes down to the same height at the icon. Only the second control point is
        // raised, to the view's full height, and its weight peaks at 4/9, so the arc rises at most
        // 4/9 of the way there.
        aniamtePath = FlightPath{_start_point,
                                 {_start_point.x + 0.3 * run, _start_point.y},
                                 {_start_point.x + 0.5 * run, bounds().height()},
                                 _end_point};
        auto flight = std::make_shared<FlightAnimation>(animateLayer, *aniamtePath);
        // The flight belongs to the view, so its handler holds the view weakly to avoid an
        // ownership cycle. The view must already be owned by a shared_ptr here: the flight is made
        // only once, and an empty weak pointer would leave its landing unhandled.
        std::weak_ptr<View> weak = weak_from_this();
        flight->didEnd = [weak](platform::Animation&) {
            if (auto view = std::dynamic_pointer_cast<ImgEncodeProgressView>(weak.lock()))
                view->animationDidStop(true);
        };
        flight_ = std::move(flight);
    }
    aniamtionStoped = true;
}

bool ImgEncodeProgressView::imageBeginEncoding(const std::optional<std::string>& path) {
    if (!path || !myCurrentLayer) return false;
    // Tested before the flight flag, so an empty stack is filled even while a photo is flying. If
    // the thumbnail cannot be made the stack stays empty, and the next path is again treated as
    // the first.
    if (!myCurrentLayer->contents().isValid()) {
        myCurrentLayer->setContents(thumbnailOf(*path));
        return false;
    }
    if (!aniamtionStoped) return false;

    // The flying layer takes over the old picture before the stack gets the new one. The rotation
    // left by the last flight is cleared before the frame is set, so that the frame applies to an
    // unturned layer.
    animateLayer->setContents(myCurrentLayer->contents());
    animateLayer->setTransform(platform::Transform3D::identity());
    animateLayer->setFrame(myCurrentLayer->frame());
    animateLayer->setHidden(false);
    myCurrentLayer->setContents(thumbnailOf(*path));
    aniamtionStoped = false;
    animationDidStart();
    flight_->startAnimation();
    return true;
}

void ImgEncodeProgressView::forgetPhotos() {
    // makeReady creates the layers together, so a missing photo layer means there is nothing to
    // empty yet.
    if (!myCurrentLayer) return;
    if (enableTimer_) platform::RunLoop::main().cancel(enableTimer_);
    enableTimer_ = 0;
    // A flight stopped here does not land.
    if (flight_) flight_->stopAnimation();
    animateLayer->setHidden(true);
    animateLayer->setContents(Image());
    myCurrentLayer->setContents(Image());
    thumbnailLayer->setContents(Image());
    // A landing may have shrunk this frame to the photo's proportions; the full box is restored.
    thumbnailLayer->setFrame(tbRect);
    // With the flight stopped and the timer cancelled, nothing else would allow the next flight.
    aniamtionStoped = true;
}

// Lands the photo, then keeps flights blocked for the pause. With calls at 0, 1 and 2 s, a flight
// begun at 0 lands at 1, the gate opens at 1.5 and the call at 2 starts the next one.
void ImgEncodeProgressView::animationDidStop(bool finished) {
    (void)finished;
    animateLayer->setHidden(true);
    const Image landed = animateLayer->contents();
    thumbnailLayer->setContents(landed);
    if (landed.isValid()) thumbnailLayer->setFrame(fittedRect(landed.size(), tbRect));
    std::weak_ptr<View> weak = weak_from_this();
    enableTimer_ = platform::RunLoop::main().performAfterDelay(kPauseAfterLanding, [weak] {
        if (auto view = std::dynamic_pointer_cast<ImgEncodeProgressView>(weak.lock())) {
            // The timer has fired, so its id is dropped and neither forgetPhotos nor the
            // destructor cancels it later.
            view->enableTimer_ = 0;
            view->delay_enable_animation();
        }
    });
}

Rect ImgEncodeProgressView::fittedRect(Size image, const Rect& box) {
    const double w = image.width, h = image.height;
    if (w <= 0 || h <= 0) return Rect(box.origin, Size{});
    Rect fitted;
    if (w / box.width() > h / box.height()) {
        const double height = h * box.width() / w;
        fitted = Rect(0, (box.height() - height) / 2, box.width(), height);
    } else {
        const double width = w * box.height() / h;
        fitted = Rect((box.width() - width) / 2, 0, width, box.height());
    }
    return fitted.offset(box.minX(), box.minY());
}
