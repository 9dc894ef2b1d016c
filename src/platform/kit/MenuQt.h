// Qt menus built from the kit's menus, for the interface kit's own files.
#pragma once

#include <memory>

#include "platform/kit/Forward.h"

class QMenu;
class QMenuBar;
class QAction;
class QWidget;

namespace platform {

// Items are linked weakly: an action whose item is gone does nothing. Triggering an action of
// the menu bar runs its item's action.
void fillQMenuBar(QMenuBar* bar, const Menu& menu);
// Gives `widget` (a sheet or panel) the key equivalents of the menu's items that work in every
// window; they run the items' actions.
void addEveryWindowShortcuts(QWidget* widget, const Menu& menu);
// A pop-up menu; each action's data is the index path of its item, resolved by itemForAction.
QMenu* buildQMenu(const Menu& menu, QWidget* parent, bool runActions);
std::shared_ptr<MenuItem> itemForAction(const QAction* action);

}  // namespace platform
