#include "fakes/FakeMenuPresenter.h"

namespace platform::fakes {

std::shared_ptr<MenuItem> FakeMenuPresenter::popUpMenu(Menu& menu, const MenuItem* positioned, Point location,
                                                       View* view) {
    Shown s{{}, location, view, positioned ? menu.indexOfItem(positioned) : -1};
    for (const auto& item : menu.items()) s.titles.push_back(item->isSeparatorItem() ? "-" : item->title());
    shown.push_back(std::move(s));
    if (choices.empty()) return nullptr;
    const int index = choices.front();
    choices.pop_front();
    return menu.itemAtIndex(index);
}

}  // namespace platform::fakes
