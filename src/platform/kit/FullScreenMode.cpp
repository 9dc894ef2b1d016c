/*
 * Moves a view into a screen-covering window and back, using a table keyed by the view's address.
 * Entering records where the view stood and adds an entry; leaving takes the entry out and
 * rebuilds the old place from it. Having an entry is what being in full-screen mode means here, so
 * entering twice or leaving twice changes nothing.
 */
#include "platform/kit/FullScreenMode.h"

#include <algorithm>
#include <map>

#include <QWidget>

#include "platform/kit/Screen.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

// Borderless, yet it takes the keyboard: the full-screen view answers keys.
class FullScreenWindow : public Window {
public:
    explicit FullScreenWindow(const Rect& frame) : Window(frame, BorderlessWindowMask) {}
    bool canBecomeKeyWindow() const override { return true; }
};

// The former surroundings are held weakly, so a superview or window closed in the meantime is not
// kept alive; the full-screen window is held strongly, since this entry is its owner here.
struct Return {
    std::weak_ptr<View> superview;
    std::weak_ptr<View> nextSibling;  // the view goes back below it; on top when gone
    Rect frame;
    std::weak_ptr<Window> formerWindow;
    std::shared_ptr<Window> window;
};

std::map<const View*, Return>& returns() {
    static std::map<const View*, Return> all;
    return all;
}

}  // namespace

bool FullScreenMode::enterFullScreenMode(const std::shared_ptr<View>& view, const Screen& screen) {
    if (!view || isInFullScreenMode(*view)) return false;
    // The old place must be noted before removeFromSuperview, which cuts the links it is read
    // from.
    Return back;
    back.frame = view->frame();
    if (View* superview = view->superview()) {
        back.superview = superview->weak_from_this();
        const auto& siblings = superview->subviews();
        const auto at = std::find(siblings.begin(), siblings.end(), view);
        // Among siblings A, B, C, taking B out records C; taking C out records none, so it returns
        // on top.
        if (at != siblings.end() && at + 1 != siblings.end()) back.nextSibling = *(at + 1);
    }
    if (Window* former = view->window()) back.formerWindow = former->weak_from_this();

    back.window = std::make_shared<FullScreenWindow>(screen.frame());
    back.window->setBackgroundColor(Color::black());
    back.window->setLevel(ScreenSaverWindowLevel);
    view->removeFromSuperview();
    back.window->setContentView(view);
    back.window->makeKeyAndOrderFront();
    if (QWidget* widget = WindowAccess::widget(*back.window))
        widget->setWindowState(widget->windowState() | Qt::WindowFullScreen);
    if (view->acceptsFirstResponder()) back.window->makeFirstResponder(view.get());
    returns()[view.get()] = std::move(back);
    return true;
}

void FullScreenMode::exitFullScreenMode(View& view) {
    const auto found = returns().find(&view);
    if (found == returns().end()) return;
    Return back = std::move(found->second);
    returns().erase(found);
    // Keeps the view alive while the window swaps it for an empty one and until it has a superview
    // again.
    std::shared_ptr<View> kept = view.shared_from_this();
    back.window->setContentView(std::make_shared<View>());
    back.window->orderOut();
    if (auto superview = back.superview.lock()) {
        auto sibling = back.nextSibling.lock();
        // A sibling that has since moved to another superview cannot mark the place, so the view
        // goes on top.
        if (sibling && sibling->superview() == superview.get())
            superview->addSubview(kept, WindowOrderingMode::Below, sibling.get());
        else
            superview->addSubview(kept);
    }
    view.setFrame(back.frame);
    if (auto former = back.formerWindow.lock()) former->makeKeyAndOrderFront();
}

bool FullScreenMode::isInFullScreenMode(const View& view) { return returns().count(&view) > 0; }

}  // namespace platform
