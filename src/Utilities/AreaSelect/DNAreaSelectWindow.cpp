/*
 * Builds a screen-wide selection view and turns its button click into a delegate call. The
 * constructor sets up the view completely before making it the content view, and later access goes
 * through selectView(). A click reaches the delegate while the window is still up; hiding follows
 * from the run loop.
 */
#include "Utilities/AreaSelect/DNAreaSelectWindow.h"

#include <exception>
#include <limits>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Screen.h"

using platform::Rect;

DNAreaSelectWindow::DNAreaSelectWindow() : DNAreaSelectWindow(platform::Screen::mainScreen().frame()) {}

DNAreaSelectWindow::DNAreaSelectWindow(const Rect& screenFrame)
    : Window(screenFrame, platform::BorderlessWindowMask) {
    setBackgroundColor(platform::Color::rgb(0.1, 0.1, 0.1, 0.05));
    setOpaque(false);
    setLevel(std::numeric_limits<int>::max());
    const double w = screenFrame.width(), h = screenFrame.height();
    auto view = std::make_shared<DNWindowSelectView>(Rect(platform::ZeroPoint, screenFrame.size));
    // Centres an 800 x 600 region: on a 1440 x 900 screen its origin is (320, 150).
    view->setSelectionArea(Rect((w - 800) / 2, (h - 600) / 2, 800, 600));
    view->setLowerLimitSize({100, 80});
    view->setTarget(this, &DNAreaSelectWindow::onCropRectClicked);
    view->refresh();
    setContentView(view);
}

DNAreaSelectWindow::~DNAreaSelectWindow() {
    // The view holds a plain pointer to this window and is shared, so it could outlive the window;
    // clearing the target prevents a call into a destroyed object.
    if (DNWindowSelectView* view = selectView()) view->clearTarget();
}

DNWindowSelectView* DNAreaSelectWindow::selectView() const {
    return dynamic_cast<DNWindowSelectView*>(contentView().get());
}

void DNAreaSelectWindow::keyDown(const platform::Event& event) {
    try {
        if (event.keyCode == platform::KeyCode::Escape) orderOut();
    } catch (const std::exception&) {
        orderOut();
    }
}

void DNAreaSelectWindow::onCropRectClicked(platform::Control*) {
    if (auto d = delegate()) d->onAreaSelectDidFinished(this);
    // The token dies with the window, so a delayed call that fires after destruction finds it
    // expired and does not touch `this`.
    std::weak_ptr<int> alive = alive_;
    platform::RunLoop::main().performAfterDelay(0.1, [this, alive] {
        if (alive.lock()) orderOut();
    });
}

Rect DNAreaSelectWindow::selectionArea() const {
    DNWindowSelectView* view = selectView();
    return view ? view->selectionArea() : Rect();
}
