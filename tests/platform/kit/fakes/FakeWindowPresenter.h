// A window presenter that shows nothing: it records sheets as they come and go, and answers
// modal sessions through a handler the test sets (ModalResponseAbort when none is set).
#pragma once

#include <functional>
#include <vector>

#include "fakes/PresenterScope.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowPresenter.h"

namespace platform::fakes {

class FakeWindowPresenter : public WindowPresenter {
public:
    struct SheetEvent {
        bool presented;  // false: dismissed
        const Window* sheet;
        const Window* parent;
    };

    void presentSheet(Window& sheet, Window& parent) override;
    void dismissSheet(Window& sheet, Window& parent) override;
    ModalResponse runModal(Window& window) override;
    void stopModal(Window& window, ModalResponse code) override;

    // Runs inside runModal; the session ends with the code it returns, or earlier with the code
    // given to stopModal while it runs.
    std::function<ModalResponse(Window&)> modalHandler;

    std::vector<SheetEvent> sheetEvents;
    // Sheets presented and not yet dismissed, oldest first.
    std::vector<const Window*> shownSheets;
    std::vector<const Window*> modalWindows;

private:
    struct Session {
        Window* window;
        bool stopped = false;
        ModalResponse code = ModalResponseAbort;
    };
    std::vector<Session*> sessions_;
};

using ScopedWindowPresenter = PresenterScope<WindowPresenter, FakeWindowPresenter>;

}  // namespace platform::fakes
