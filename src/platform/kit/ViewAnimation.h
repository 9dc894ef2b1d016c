// platform::ViewAnimation: moves, resizes and fades views in steps. Each entry names a view and
// a start and/or end frame, or a fade. A fade-in first shows a hidden view at alpha 0; a
// fade-out ends with the view hidden (its alpha back at 1 for when it is shown again). Frames
// not given are the view's frame at the start. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Forward.h"

namespace platform {

enum class ViewAnimationEffect { None, FadeIn, FadeOut };

struct ViewAnimationEntry {
    std::shared_ptr<View> target;
    std::optional<Rect> startFrame;
    std::optional<Rect> endFrame;
    ViewAnimationEffect effect = ViewAnimationEffect::None;
};

class ViewAnimation : public Animation {
public:
    explicit ViewAnimation(std::vector<ViewAnimationEntry> entries = {});

    const std::vector<ViewAnimationEntry>& viewAnimations() const { return entries_; }
    void setViewAnimations(std::vector<ViewAnimationEntry> entries) { entries_ = std::move(entries); }

    // Rect between two rectangles at fraction t.
    static Rect interpolate(const Rect& from, const Rect& to, double t);

protected:
    void animationWillStart() override;
    void setCurrentProgress(double progress) override;
    void animationDidFinish(bool completed) override;

private:
    struct Running {
        Rect from, to;
        bool moves = false;
    };
    std::vector<ViewAnimationEntry> entries_;
    std::vector<Running> running_;
};

}  // namespace platform
