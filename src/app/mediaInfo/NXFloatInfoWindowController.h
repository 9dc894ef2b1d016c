// NXFloatInfoWindowController: the one media-information window of the program. It lists the
// facts of the selected source (NXMediaInfoTree.h) as a two-column outline, key and value, and
// follows the list's selection while it shows. It appears beside the main window, on the screen
// that holds the main window, without taking the keyboard. The interface file "FloatInfo" builds
// its window on first use. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/mediaInfo/NXObjKV.h"
#include "controls/OutlineView.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Window.h"

class NXBasicMediaNode;

class NXFloatInfoWindowController : public platform::NibOwner,
                                    public platform::WindowDelegate,
                                    public controls::OutlineViewDataSource,
                                    public std::enable_shared_from_this<NXFloatInfoWindowController> {
public:
    static NXFloatInfoWindowController& shareInstance();

    // Shows the facts of the node; a photo slideshow, a DVD title or a file group hides the window.
    void showWindowWithNode(const std::shared_ptr<NXBasicMediaNode>& node);
    // The list's selection changed: refreshes the window while it shows (hides it for the kinds
    // above); never shows it.
    void onSelectionDidChangedNotification(const std::shared_ptr<NXBasicMediaNode>& node);
    void hiddenTheWindow();
    // Rebuilds the tree and the title for a file or a DVD; other kinds leave the title as it was
    // and show nothing.
    void refreshViewWithNode(const std::shared_ptr<NXBasicMediaNode>& node);
    // Places the window beside the main window, left first, then right, else in the middle of the
    // main window's screen.
    void choosePerfectPosition();
    // The origin for a window of `window`'s size beside `main`: the screen is the one of `screens`
    // that holds the middle of `main` (the first when none does).
    static platform::Point perfectOrigin(const platform::Rect& main, const platform::Rect& window,
                                         const std::vector<platform::Rect>& screens);

    // The window it is placed beside; not retained.
    void setMainWindow(std::weak_ptr<platform::Window> window) { mainWindow_ = std::move(window); }
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const NXObjKV::Children& dataSource() const { return dataSource_; }

    // platform::WindowDelegate: closing the window drops the tree.
    bool windowShouldClose(platform::Window& window) override;

    // controls::OutlineViewDataSource: columns "key" and "value"; nothing is editable.
    int numberOfChildrenOfItem(controls::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::ObjectPtr child(controls::OutlineView& outline, int index,
                              const platform::ObjectPtr& item) override;
    std::string objectValue(controls::OutlineView& outline, const controls::TableColumn& column,
                            const platform::ObjectPtr& item) override;

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<controls::OutlineView> outline_view;

private:
    bool loadWindow();

    NXObjKV::Children dataSource_;
    std::weak_ptr<platform::Window> mainWindow_;
};

// Registers the interface file "FloatInfo"; once is enough.
void NXRegisterFloatInfoNib();
