// DNAreaSelectWindow: before a screen recording, covers the main screen with a borderless, almost
// transparent window at the highest level whose content is a DNWindowSelectView, so the user can
// mark the region to record. Its "Start Recording" button tells the delegate (the screen
// recorder) and hides the window 0.1 s later; Escape hides it without telling anyone. The window
// is made for one choice and kept by its owner. Main thread only.
#pragma once

#include <memory>

#include "Utilities/AreaSelect/DNWindowSelectView.h"
#include "platform/kit/Window.h"

class DNAreaSelectWindow;

class DNAreaSelectWindowDelegate {
public:
    virtual ~DNAreaSelectWindowDelegate() = default;
    virtual void onAreaSelectDidFinished(DNAreaSelectWindow* window) { (void)window; }
};

class DNAreaSelectWindow : public platform::Window {
public:
    // Over the main screen.
    DNAreaSelectWindow();
    // Over a screen of this frame (screen coordinates).
    explicit DNAreaSelectWindow(const platform::Rect& screenFrame);
    ~DNAreaSelectWindow() override;

    bool canBecomeKeyWindow() const override { return true; }
    void keyDown(const platform::Event& event) override;
    void onCropRectClicked(platform::Control* sender);
    // The region in the view's coordinates, which are the screen's; zero without the view.
    platform::Rect selectionArea() const;
    DNWindowSelectView* selectView() const;

    std::shared_ptr<DNAreaSelectWindowDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DNAreaSelectWindowDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::weak_ptr<DNAreaSelectWindowDelegate> delegate_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
