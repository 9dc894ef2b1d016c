// A view's full-screen mode: the view covers the screen in a window of its own that takes its
// keys, and comes back to its place, frame and window.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/kit/Event.h"
#include "platform/kit/FullScreenMode.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Screen.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"

using namespace platform;

namespace {

// A view that can take the keyboard, which the full-screen window needs so that it can make it
// first responder, and that notes each key code it hears.
class KeyView : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& event) override { keys.push_back(event.keyCode); }
    std::vector<int> keys;
};

TEST(KitFullScreenMode, ViewCoversTheScreenTakesItsKeysAndComesBackToItsPlace) {
    auto window = std::make_shared<Window>(Rect(100, 100, 400, 300));
    window->setTitle("former window");  // the test finds Qt windows by title
    auto before = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto view = std::make_shared<KeyView>(Rect(10, 20, 100, 50));
    auto after = std::make_shared<View>(Rect(0, 0, 60, 60));
    // The view goes in the middle, so that coming back at index 1 differs from simply being added
    // at the end.
    for (const auto& v : {before, std::static_pointer_cast<View>(view), after}) window->contentView()->addSubview(v);
    window->makeKeyAndOrderFront();
    kittest::pump();

    const Screen screen = Screen::mainScreen();
    ASSERT_TRUE(FullScreenMode::enterFullScreenMode(view, screen));
    // A view already in the mode is refused and stays as it is.
    EXPECT_FALSE(FullScreenMode::enterFullScreenMode(view, screen));
    EXPECT_TRUE(FullScreenMode::isInFullScreenMode(*view));
    Window* full = view->window();
    ASSERT_NE(full, nullptr);
    ASSERT_NE(full, window.get());
    EXPECT_EQ(full->frame(), screen.frame());
    EXPECT_EQ(view->frame().size, screen.frame().size);
    // The view has been taken out of its old window, not shown twice: only its two siblings
    // remain.
    EXPECT_EQ(window->contentView()->subviews().size(), 2u);
    kittest::pump();
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(full->firstResponder(), view.get());
    kittest::keyClick(*full, Qt::Key_Escape, {});
    EXPECT_EQ(view->keys, std::vector<int>{int(KeyCode::Escape)});
    // The raw pointer must not be used once the mode has ended. The weak one can tell whether the
    // window was really destroyed without keeping it alive itself.
    const std::weak_ptr<Window> gone = full->weak_from_this();

    FullScreenMode::exitFullScreenMode(*view);
    kittest::pump();
    EXPECT_FALSE(FullScreenMode::isInFullScreenMode(*view));
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(view->window(), window.get());
    // The view had been stretched to the size of the screen, so its old frame must have been
    // remembered.
    EXPECT_EQ(view->frame(), Rect(10, 20, 100, 50));
    const auto& siblings = window->contentView()->subviews();
    ASSERT_EQ(siblings.size(), 3u);
    EXPECT_EQ(siblings[1], view);
    // Leaving twice does nothing.
    FullScreenMode::exitFullScreenMode(*view);
    EXPECT_EQ(view->window(), window.get());
}

}  // namespace
