// A menu presenter that shows nothing: it records each menu shown (its item titles, where and
// over which view) and answers with the item at the queued index (-1, or nothing queued, means
// the menu was dismissed).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "fakes/PresenterScope.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuPresenter.h"

namespace platform::fakes {

class FakeMenuPresenter : public MenuPresenter {
public:
    struct Shown {
        std::vector<std::string> titles;
        Point location;
        const View* view;
        int positionedIndex;
    };

    std::shared_ptr<MenuItem> popUpMenu(Menu& menu, const MenuItem* positioned, Point location,
                                        View* view) override;

    std::deque<int> choices;
    std::vector<Shown> shown;
};

using ScopedMenuPresenter = PresenterScope<MenuPresenter, FakeMenuPresenter>;

}  // namespace platform::fakes
