// platform::WindowPresenter: shows sheets and runs modal windows. The shared presenter puts real
// Qt windows on screen; tests install one that only records, so that no modal loop ever waits
// for a person. Main thread only.
#pragma once

#include <memory>

#include "platform/kit/Forward.h"
#include "platform/kit/ModalResponse.h"

namespace platform {

class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;

    // Shows `sheet` attached to `parent` and returns at once.
    virtual void presentSheet(Window& sheet, Window& parent) = 0;
    virtual void dismissSheet(Window& sheet, Window& parent) = 0;
    // Shows `window` and blocks other windows until stopModal for it; returns the code.
    virtual ModalResponse runModal(Window& window) = 0;
    // Ends the innermost modal session of `window`; nothing happens when it runs none.
    virtual void stopModal(Window& window, ModalResponse code) = 0;

    static WindowPresenter& shared();
    // Installs a presenter and returns the one it replaces; null goes back to the Qt presenter.
    static std::shared_ptr<WindowPresenter> setShared(std::shared_ptr<WindowPresenter> presenter);
};

// The presenter that puts Qt windows on screen.
std::shared_ptr<WindowPresenter> makeQtWindowPresenter();

}  // namespace platform
