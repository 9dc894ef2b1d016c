#include "fakes/FakeWindowPresenter.h"

#include <algorithm>

namespace platform::fakes {

void FakeWindowPresenter::presentSheet(Window& sheet, Window& parent) {
    sheetEvents.push_back({true, &sheet, &parent});
    shownSheets.push_back(&sheet);
}

void FakeWindowPresenter::dismissSheet(Window& sheet, Window& parent) {
    sheetEvents.push_back({false, &sheet, &parent});
    std::erase(shownSheets, &sheet);
}

ModalResponse FakeWindowPresenter::runModal(Window& window) {
    modalWindows.push_back(&window);
    Session session{&window};
    sessions_.push_back(&session);
    const ModalResponse answered = modalHandler ? modalHandler(window) : ModalResponseAbort;
    std::erase(sessions_, &session);
    return session.stopped ? session.code : answered;
}

void FakeWindowPresenter::stopModal(Window& window, ModalResponse code) {
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
        if ((*it)->window != &window || (*it)->stopped) continue;
        (*it)->stopped = true;
        (*it)->code = code;
        return;
    }
}

}  // namespace platform::fakes
