// NXWindowTransition: replaces one window by another with an animated flip, the way the main
// window turns into a tool window and back. It photographs both windows, hides the first, turns
// the first picture into the second in a transparent window laid over the place, then shows the
// real second window centred where the first one was and runs an optional completion action.
//
// One shared animator serves the whole application. It runs one flip at a time: a flip asked for
// while another runs waits and starts when that one has ended, so no two flips ever overlap.
// Main thread only; the delays are timers of the main run loop.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "Utilities/NXAction.h"
#include "controls/WindowFlipView.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Window.h"

inline constexpr const char* NXWindowTransilationAnimationWillStart =
    "NXWindowTransilationAnimationWillStart";
inline constexpr const char* NXWindowTransilationAnimationDidEnded = "NXWindowTransilationAnimationDidEnded";

class NXWindowTransition : public std::enable_shared_from_this<NXWindowTransition> {
public:
    static constexpr double kDidEndDelay = 0.69;
    static constexpr double kCloseMaskDelay = 0.71;

    // The shared animator, made on first use.
    static std::shared_ptr<NXWindowTransition> transition();

    NXWindowTransition();
    ~NXWindowTransition();
    NXWindowTransition(const NXWindowTransition&) = delete;
    NXWindowTransition& operator=(const NXWindowTransition&) = delete;

    // Replaces the held completion action by `endAction` (none when null), then flips.
    void flipWindow(const std::shared_ptr<platform::Window>& from,
                    const std::shared_ptr<platform::Window>& to, bool isForward,
                    const std::shared_ptr<NXAction>& endAction);
    // Flips, keeping whatever completion action is held.
    void flipWindow(const std::shared_ptr<platform::Window>& from,
                    const std::shared_ptr<platform::Window>& to, bool isForward);

    // The steps of one flip, in the order the animator takes them.
    void animationWillStart();
    void animationDidEnd();
    void closeMaskWindow();

    bool isAnimating() const { return animating_; }
    // Flips waiting for the running one to end.
    std::size_t pendingFlips() const { return pending_.size(); }
    const std::shared_ptr<platform::Window>& maskWindow() const { return maskWindow_; }
    const std::shared_ptr<controls::WindowFlipView>& qcview() const { return qcview_; }
    platform::Point maskOrgin() const { return maskOrgin_; }
    double screenScaleFactor() const { return screenScaleFactor_; }

    // A picture of the window's content at `scale` pixels per point, sized in points.
    static platform::Image pictureOfWindow(platform::Window& window, double scale);

private:
    struct Request {
        std::weak_ptr<platform::Window> from;
        std::weak_ptr<platform::Window> to;
        bool forward = true;
        // Set for the four-argument form: the action replaces the held one (null clears it).
        std::optional<std::shared_ptr<NXAction>> endAction;
    };
    void enqueue(Request request);
    void start(const Request& request);
    void transilateImage(const platform::Image& from, const platform::Image& to, const platform::Rect& frame,
                         int kind);

    std::shared_ptr<platform::Window> maskWindow_;
    std::weak_ptr<platform::Window> tmpFrom_;
    std::weak_ptr<platform::Window> tmpGoing_;
    std::shared_ptr<controls::WindowFlipView> qcview_;
    platform::Point maskOrgin_;
    std::shared_ptr<NXAction> action_;
    double screenScaleFactor_ = 1;
    bool animating_ = false;
    std::deque<Request> pending_;
};
