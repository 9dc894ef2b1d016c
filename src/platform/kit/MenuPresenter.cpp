/*
 * Turns a kit menu into a temporary QMenu, runs it until the user chooses or dismisses it, and
 * maps the chosen Qt action back to its menu item. One presenter is held in a function-level
 * static; it is created on first use and can be swapped through setShared.
 */
#include "platform/kit/MenuPresenter.h"

#include <QMenu>

#include <memory>

#include "platform/kit/Menu.h"
#include "platform/kit/MenuQt.h"
#include "platform/kit/ScreenQt.h"
#include "platform/kit/View.h"
#include "platform/kit/ViewQt.h"

namespace platform {

namespace {

class QtMenuPresenter : public MenuPresenter {
public:
    std::shared_ptr<MenuItem> popUpMenu(Menu& menu, const MenuItem* positioned, Point location,
                                        View* view) override {
        QWidget* anchor = view ? ViewAccess::widget(*view) : nullptr;
        // Built with runActions false, submenus included: a choice is only reported to the caller,
        // and its item's action is not performed here.
        std::unique_ptr<QMenu> qmenu(buildQMenu(menu, anchor, false));
        QPoint global;
        if (anchor) {
            const QPointF local =
                ViewAccess::widgetRectForViewRect(*view, Rect(location, ZeroSize)).topLeft();
            global = anchor->mapToGlobal(local.toPoint());
        } else {
            global = qtPointFromScreen(location).toPoint();
        }
        QAction* at = nullptr;
        if (positioned) {
            // fillQMenu adds one action per item, separators and hidden items included, so an
            // index in the model is also an index into the Qt actions.
            const int index = menu.indexOfItem(positioned);
            if (index >= 0 && index < qmenu->actions().size()) at = qmenu->actions()[index];
        }
        // The keys start from the item the menu opens on, which shows highlighted as it opens.
        if (at) qmenu->setActiveAction(at);
        QAction* chosen = qmenu->exec(global, at);
        return itemForAction(chosen);
    }
};

std::shared_ptr<MenuPresenter>& current() {
    static std::shared_ptr<MenuPresenter> presenter;
    return presenter;
}

}  // namespace

MenuPresenter& MenuPresenter::shared() {
    if (!current()) current() = std::make_shared<QtMenuPresenter>();
    return *current();
}

std::shared_ptr<MenuPresenter> MenuPresenter::setShared(std::shared_ptr<MenuPresenter> presenter) {
    auto previous = std::move(current());
    current() = presenter ? std::move(presenter) : std::make_shared<QtMenuPresenter>();
    return previous;
}

}  // namespace platform
