// ImgEncodeProgressView: the picture the conversion progress sheet shows while a slideshow renders:
// a small stack of tilted photo frames with the photo being rendered on top, a movie icon at the
// right, and each newly reported photo flying as a thumbnail along an arc from the stack into the
// icon, where it stays until the next one lands. The sheet calls imageBeginEncoding once a second;
// a flight takes 1 s and the next may start 0.5 s after it landed, so calls in between are ignored.
//
// It lives in the sheet's interface file, which is why it is built with the sheet's library and
// not with the rest of the slideshow code (that library has no interface kit). Main thread only;
// the flight steps on the main run loop's clock.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Layer.h"
#include "platform/kit/LayerView.h"

namespace platform {
class Animation;
}

class ImgEncodeProgressView : public platform::LayerView {
public:
    // The box in the movie icon that shows the last photo that landed.
    static constexpr double kThumbnailWidth = 125;
    static constexpr double kThumbnailHeight = 97;

    explicit ImgEncodeProgressView(const platform::Rect& frame = {});
    ~ImgEncodeProgressView() override;

    void awakeFromNib() { makeReady(); }
    // Makes the layers that do not exist yet, the flight's points and, once, the flight; then
    // allows a flight.
    void makeReady();
    // The stack picture: three frames, each tilted by its own random angle.
    static platform::Image createStackImage(platform::Size size);
    platform::Rect iconRect() const;

    // Shows the photo at the path (none: nothing happens). The first photo goes straight onto the
    // stack; a later one replaces it there while the previous one flies into the movie icon.
    // Returns whether a flight started.
    bool imageBeginEncoding(const std::optional<std::string>& path);
    // Empties the stack and the icon and ends a flight, so that the next photo shown is the first
    // again: a slideshow's rendering never shows the photos of one rendered before it.
    void forgetPhotos();
    void animationDidStart() {}
    void animationDidStop(bool finished);
    void delay_enable_animation() { aniamtionStoped = true; }

    // Where an image of that size shows in the icon's thumbnail box at `box`.
    static platform::Rect fittedRect(platform::Size image, const platform::Rect& box);

    bool isFlying() const { return !aniamtionStoped; }
    const std::shared_ptr<platform::Layer>& currentLayer() const { return myCurrentLayer; }
    const std::shared_ptr<platform::Layer>& flyingLayer() const { return animateLayer; }
    const std::shared_ptr<platform::Layer>& landedLayer() const { return thumbnailLayer; }
    const std::shared_ptr<platform::Layer>& iconLayer() const { return movieIconLayer; }
    platform::Point flightStart() const { return _start_point; }
    platform::Point flightEnd() const { return _end_point; }

    // A point of the flight path at curve parameter t (0 to 1), and its direction there.
    struct FlightPath {
        platform::Point start, control1, control2, end;
        platform::Point pointAt(double t) const;
        double angleAt(double t) const;
    };

private:
    std::shared_ptr<platform::Layer> imageStackLayer;
    std::shared_ptr<platform::Layer> movieIconLayer;
    std::shared_ptr<platform::Layer> myCurrentLayer;
    std::shared_ptr<platform::Layer> animateLayer;
    platform::Point _start_point;
    platform::Point _end_point;
    std::optional<FlightPath> aniamtePath;
    bool aniamtionStoped = true;
    std::shared_ptr<platform::Layer> thumbnailLayer;
    platform::Rect tbRect;

    std::shared_ptr<platform::Animation> flight_;
    platform::TimerId enableTimer_ = 0;
};
