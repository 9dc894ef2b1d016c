// platform::Window: a top-level window holding a content view. Frames are in screen coordinates
// (lower-left of the primary screen, y up); the window's base coordinates have their origin at
// the lower-left corner of the content area. A window can carry the application's menu bar at
// its top, above the content area.
//
// Mouse events go to the view that hitTest finds (and its drags and release to the same view);
// key events go to the first responder. Tracking areas and cursor rectangles of every view are
// followed here. Windows are held by std::shared_ptr; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Cursor.h"
#include "platform/kit/Forward.h"
#include "platform/kit/ModalResponse.h"
#include "platform/kit/Responder.h"

namespace platform {

class WindowWidget;
struct WindowAccess;

enum WindowStyleMask : unsigned {
    BorderlessWindowMask = 0,
    TitledWindowMask = 1,
    ClosableWindowMask = 2,
    MiniaturizableWindowMask = 4,
    ResizableWindowMask = 8,
    UtilityWindowMask = 16,
    NonactivatingPanelMask = 128,
};

enum WindowLevel : int {
    NormalWindowLevel = 0,
    FloatingWindowLevel = 3,
    ModalPanelWindowLevel = 8,
    StatusWindowLevel = 25,
    PopUpMenuWindowLevel = 101,
    ScreenSaverWindowLevel = 1000,
};

inline constexpr const char* WindowWillCloseNotification = "WindowWillClose";
inline constexpr const char* WindowDidResizeNotification = "WindowDidResize";
inline constexpr const char* WindowDidMoveNotification = "WindowDidMove";
inline constexpr const char* WindowDidBecomeKeyNotification = "WindowDidBecomeKey";
inline constexpr const char* WindowDidResignKeyNotification = "WindowDidResignKey";
inline constexpr const char* WindowDidEndLiveResizeNotification = "WindowDidEndLiveResize";
// Posted by a window when a sheet comes up on it (its attachedSheet now), queued sheets included.
inline constexpr const char* WindowDidBeginSheetNotification = "WindowDidBeginSheet";

// Every operation is optional.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    // Asked when the user closes the window (and by performClose); false keeps it open.
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowWillClose(Window&) {}
    virtual void windowDidResize(Window&) {}
    virtual void windowDidMove(Window&) {}
    virtual void windowDidBecomeKey(Window&) {}
    virtual void windowDidResignKey(Window&) {}
    virtual void windowWillBeginSheet(Window&) {}
    virtual void windowDidEndSheet(Window&) {}
};

class Window : public Responder, public std::enable_shared_from_this<Window> {
public:
    static constexpr unsigned DefaultStyle =
        TitledWindowMask | ClosableWindowMask | MiniaturizableWindowMask | ResizableWindowMask;

    explicit Window(const Rect& contentRect, unsigned styleMask = DefaultStyle);
    ~Window() override;

    // --- frame
    // The whole window: the content area plus the menu bar when shown.
    Rect frame() const;
    void setFrame(const Rect& frame, bool display = true);
    void setFrameOrigin(Point origin);
    void setFrameTopLeftPoint(Point topLeft);
    Rect contentRectForFrameRect(const Rect& frame) const;
    Rect frameRectForContentRect(const Rect& content) const;
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Size minSize() const { return minSize_; }
    void setMinSize(Size size);
    Size maxSize() const { return maxSize_; }
    void setMaxSize(Size size);
    // Places the window a little above the middle of the main screen.
    void center();

    // --- content and look
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // The content view takes the content area's size and origin; the old one is taken out.
    void setContentView(std::shared_ptr<View> view);
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    unsigned styleMask() const { return styleMask_; }
    int level() const { return level_; }
    void setLevel(int level);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool shadow) { hasShadow_ = shadow; }
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);
    // Leaves `rect` (base coordinates) out of the window, so that what lies below shows there even
    // where no compositing manager blends translucent windows; an empty rectangle gives the whole
    // window back.
    void setExcludedArea(const Rect& rect);
    // Shows the application's main menu (Application::mainMenu) at the top of this window.
    void setShowsMainMenu(bool shows);
    bool showsMainMenu() const { return showsMainMenu_; }

    // --- ordering
    void makeKeyAndOrderFront();
    void orderFront();
    void orderOut();
    void makeKeyWindow();
    // Puts the window into the desktop's task bar or dock; deminiaturize brings it back in front.
    void miniaturize();
    void deminiaturize();
    bool isMiniaturized() const;
    bool isVisible() const;
    bool isKeyWindow() const;
    // Hides the window after telling the delegate and the notification center; no question asked.
    void close();
    // As if the user closed it: asks the delegate first. Returns whether it closed. A sheet is not
    // closed but ended: its cancel button (the one for Escape) is pressed, or, without one, it ends
    // with ModalResponseAbort.
    bool performClose();
    // Whether the user may focus the window (panels may refuse unless needed).
    virtual bool canBecomeKeyWindow() const;

    // --- responders
    Responder* firstResponder() const { return firstResponder_; }
    // Null makes the window itself first responder, which also ends the editing of a text field.
    // False when the old responder refuses to resign or the new one refuses to become it (or is
    // a view of another window).
    bool makeFirstResponder(Responder* responder);

    // --- sheets and modal sessions
    // Shows `sheet` attached to this window; `completion` gets the code given to endSheet. A
    // window that already has a sheet queues the new one until the first ends. A sheet may have
    // a sheet of its own.
    void beginSheet(std::shared_ptr<Window> sheet, std::function<void(ModalResponse)> completion = {});
    // Ends a sheet of this window (a queued one is dropped without showing). A sheet that still
    // has its own sheet ends that first, with ModalResponseAbort.
    void endSheet(const Window* sheet, ModalResponse code = ModalResponseStop);
    Window* attachedSheet() const;
    Window* sheetParent() const { return sheetParent_; }
    bool isSheet() const { return sheetParent_ != nullptr; }
    // A sheet that blocks only its parent's content: the parent's menu bar, its menu keys and
    // its close button keep working while the sheet is up (a long task's sheet, which the user
    // must be able to quit from). Set before the sheet begins.
    bool leavesParentMenusWorking() const { return leavesParentMenusWorking_; }
    void setLeavesParentMenusWorking(bool leaves) { leavesParentMenusWorking_ = leaves; }

    // --- coordinates and events
    Point convertPointToScreen(Point p) const;
    Point convertPointFromScreen(Point p) const;
    Rect convertRectToScreen(const Rect& r) const;
    Rect convertRectFromScreen(const Rect& r) const;
    // Where the mouse is now, in the window's base coordinates.
    Point mouseLocationOutsideOfEventStream() const;
    // Delivers an event as if it came from the user: mouse events by hit testing (drags and
    // release to the view that took the press), keys to the first responder, and tracking areas
    // and cursor rectangles updated on every mouse event. Windows that act before the usual
    // delivery override it and call this one.
    virtual void sendEvent(const Event& event);
    // A key press that no view took: Return and Escape press the enabled, shown button that has
    // the key as its equivalent (a sheet's default and cancel buttons); other keys beep.
    void keyDown(const Event& event) override;
    // The event being delivered now, or null.
    const Event* currentEvent() const { return currentEvent_; }
    // Rebuilds the cursor rectangles of the view (resetCursorRects) before the next mouse move.
    void invalidateCursorRectsForView(View* view);
    // The cursor the window's cursor rectangles ask for at a point (base coordinates).
    Cursor cursorAtPoint(Point p);

    // --- delegate and picture
    void setDelegate(std::weak_ptr<WindowDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }
    // The content area (and menu bar) as it looks now.
    Image imageOfWindow(double scale = 1.0);
    std::uint64_t windowNumber() const { return number_; }
    // Every window that exists, in the order they were made.
    static std::vector<Window*> windows();

protected:
    // Called after the user resized the window or it was resized in code.
    virtual void windowDidChangeSize();
    // Whether an enabled, shown button of the window has the key as its equivalent.
    bool hasButtonForKeyEquivalent(const std::string& key) const;

private:
    friend class View;
    friend class WindowWidget;
    friend struct WindowAccess;
    struct Impl;
    struct SheetRequest {
        std::shared_ptr<Window> sheet;
        std::function<void(ModalResponse)> completion;
    };

    Rect contentWidgetRect() const;
    void viewGeometryChanged(View* view);
    void viewLeftWindow(View* view);
    void trackingAreaRemoved(const TrackingArea* area);
    void updateTracking(const Event& event, bool leftWindow);
    // A press on a view that moves the window: the window system's move where it offers one,
    // else the window follows the drag until the release.
    void beginMoveByDrag(const Event& event);
    void followMoveByDrag(const Event& event);
    void applyFlags();
    void placeContent();
    void postNotification(const char* name);
    void showNextSheet();
    double menuBarHeight() const;

    std::unique_ptr<Impl> impl_;
    std::uint64_t number_;
    unsigned styleMask_;
    Size contentSize_;
    Size minSize_{0, 0};
    Size maxSize_{1e9, 1e9};
    std::shared_ptr<View> contentView_;
    std::string title_;
    int level_ = NormalWindowLevel;
    double alpha_ = 1.0;
    bool opaque_ = true;
    Color backgroundColor_ = Color::white(0.93);
    bool hasShadow_ = true;
    bool ignoresMouseEvents_ = false;
    bool showsMainMenu_ = false;
    bool leavesParentMenusWorking_ = false;
    Responder* firstResponder_ = nullptr;
    std::weak_ptr<WindowDelegate> delegate_;
    Window* sheetParent_ = nullptr;
    std::vector<SheetRequest> sheets_;  // the front one is shown
    const Event* currentEvent_ = nullptr;
};

}  // namespace platform
