// DNButton: the image button of the whole interface. It shows one image normally and another while
// the mouse is over it (through a tracking area over its bounds, which a caller that resizes the
// button installs again with setupTrackArea), and can tell its target about the press before the
// click completes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/TrackingArea.h"

class DNButton : public platform::Button {
public:
    explicit DNButton(const platform::Rect& frame = {});

    // Shown at once and kept as the image for when the mouse is outside.
    void setNormalImage(const platform::Image& image);
    const platform::Image& normalImage() const { return normalImage_; }
    // Kept for when the mouse is inside; nothing redraws now.
    void setHighlightImage(const platform::Image& image) { highlightImage_ = image; }
    const platform::Image& highlightImage() const { return highlightImage_; }
    // The bundle's image of that name becomes the highlight image (none when it has no such image).
    void setHighlightImageName(const std::string& name);
    const std::string& highlightImageName() const { return highlightImageName_; }

    // Sent at the press, before the click completes; runs only while `target` lives.
    template <class T>
    void setMouseDownAction(const std::shared_ptr<T>& target, void (T::*action)(platform::Control*)) {
        std::weak_ptr<T> weak = target;
        mouseDownAction_ = [weak, action](platform::Control* sender) {
            if (auto t = weak.lock()) (t.get()->*action)(sender);
        };
    }
    void clearMouseDownAction() { mouseDownAction_ = nullptr; }
    bool hasMouseDownAction() const { return static_cast<bool>(mouseDownAction_); }

    // Replaces the tracking area by one over the current bounds.
    void setupTrackArea();
    const platform::TrackingArea* trackArea() const { return trackArea_; }

    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;

private:
    platform::Image normalImage_;
    platform::Image highlightImage_;
    const platform::TrackingArea* trackArea_ = nullptr;
    std::string highlightImageName_;
    std::function<void(platform::Control*)> mouseDownAction_;
};
