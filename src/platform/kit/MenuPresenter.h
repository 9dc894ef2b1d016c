// platform::MenuPresenter: puts a menu on screen and waits for the user's choice. The shared
// presenter uses Qt menus; tests install one that answers from a script. Main thread only.
#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"

namespace platform {

class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;
    // Shows `menu` at `location` in `view`'s coordinates (screen coordinates when view is null)
    // and returns the item chosen, from the menu or one of its submenus, or null.
    virtual std::shared_ptr<MenuItem> popUpMenu(Menu& menu, const MenuItem* positioned, Point location,
                                                View* view) = 0;

    static MenuPresenter& shared();
    // Installs a presenter and returns the one it replaces; null goes back to the Qt presenter.
    static std::shared_ptr<MenuPresenter> setShared(std::shared_ptr<MenuPresenter> presenter);
};

}  // namespace platform
