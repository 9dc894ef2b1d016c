// SlideshowView: the preview area of the slideshow editor. It shows one photo at a time and, when
// the editor hands it the next photo, animates the change with a transition of the shared
// registry, chosen at random among the transitions the user allowed (or stepping through all of
// them when no list is set).
//
// A change of the shown photo view runs the prepared "subviews" transition: the view takes a
// picture of how it looks before and after the change and, for one second, lays the registry's
// frames between the two over its photo. Without a transition filter the change cross-fades.
// Main thread only; the transition steps on the main run loop's clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/View.h"
#include "shared/slideshowRender/NXEffectManager.h"

namespace platform {
class Animation;
}

class SlideshowView : public platform::View {
public:
    // The animation prepared for the next change of subviews.
    struct SubviewsTransition {
        // The transition code whose frames are drawn; null filter for the cross-fade.
        std::int32_t code = -1;
        NXEffectManager::Filter filter;
        double duration = 0;
    };

    // SlideshowView.cpp: the photo shown, its changes and the transition to use
    explicit SlideshowView(const platform::Rect& frame = {});
    ~SlideshowView() override;

    // Reads the shading picture of the ripple and page-curl transitions from the bundle.
    void awakeFromNib();

    bool isOpaque() const override { return true; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void setFrameSize(platform::Size size) override;

    // Shows the photo at once (an invalid image: nothing happens).
    void displayDefaultImage(const platform::Image& image);
    // Changes to the photo (an invalid image removes the photo) with an animated transition.
    void transitionToImage(const platform::Image& image);
    // Empties the shown photo view and forgets it.
    void clear();

    // The codes a change may pick from; nullopt for no list.
    void setAllowTransitionStyles(std::optional<std::vector<std::int32_t>> styles) {
        allowTransitionStyles = std::move(styles);
    }
    const std::optional<std::vector<std::int32_t>>& allowedTransitionStyles() const {
        return allowTransitionStyles;
    }
    std::int32_t transitionStyle() const { return transitionStyle_; }
    // Prepares the transition again only when the code changes.
    void setTransitionStyle(std::int32_t style);
    void setAutoCyclesTransitionStyle(bool on) { autoCyclesTransitionStyle = on; }
    void setAutoRandomTransitionStyle(bool on) { autoRandomTransitionStyle = on; }

    // Configures the shared filter of the current code for the view's bounds and prepares it as
    // the animation of the next change of subviews.
    void updateSubviewsTransition();

    const std::shared_ptr<platform::ImageView>& currentImageView() const { return currentImageView_; }
    const SubviewsTransition& subviewsTransition() const { return subviewsTransition_; }
    const platform::FilterImage& shadingImage() const { return inputShadingImage; }
    void setShadingImage(platform::FilterImage shading) { inputShadingImage = std::move(shading); }

    // SlideshowView+Transition.cpp: the animated change of photos
    // Whether a change is being animated.
    bool isTransitioning() const;

private:
    // SlideshowView.cpp
    std::shared_ptr<platform::ImageView> makeImageView(const platform::Image& image) const;

    // SlideshowView+Transition.cpp
    // Puts `incoming` in place of the current photo view (either may be null) and animates the
    // change with the prepared transition.
    void changeSubviewsAnimated(const std::shared_ptr<platform::ImageView>& incoming);
    // Ends a running change at its last frame.
    void finishTransition();

    std::shared_ptr<platform::ImageView> currentImageView_;
    std::int32_t transitionStyle_ = 5;
    bool autoCyclesTransitionStyle = true;
    bool autoRandomTransitionStyle = true;
    platform::FilterImage inputShadingImage;
    platform::FilterImage inputMaskImage;
    std::optional<std::vector<std::int32_t>> allowTransitionStyles;

    SubviewsTransition subviewsTransition_;
    // While a change runs: the view showing its frames over the photo, and its animation.
    std::shared_ptr<platform::ImageView> transitionOverlay_;
    std::shared_ptr<platform::Animation> transitionAnimation_;
};

// An image view for the editor's interface files: clicks go to the view it is in, and a photo
// scaled to fit is framed by dark bars where it does not cover the view.
class SlideImageView : public platform::ImageView {
public:
    using platform::ImageView::ImageView;

    void mouseDown(const platform::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    // The parts of the bounds beside a proportionally scaled image; empty when it covers all.
    static std::vector<platform::Rect> uncoveredBars(platform::Size image, const platform::Rect& bounds);
};
