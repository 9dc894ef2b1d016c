/*
 * Builds Qt menus, menu bars and window shortcuts from the kit's menu model. fillQMenu and
 * makeAction call each other to walk submenus, and runActions travels down with them to decide
 * whether triggering a leaf performs its item. The Qt objects belong to their Qt parent and reach
 * the model only through weak pointers, so a Qt menu does not keep its model alive. Items are read
 * when the menu is built; enabled and checked states are read again when a menu is about to show.
 */
#include "platform/kit/MenuQt.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/Menu.h"

namespace platform {

namespace {

// Remembers its item weakly, so a Qt menu that outlives the model triggers nothing.
class ItemAction : public QAction {
public:
    ItemAction(const std::shared_ptr<MenuItem>& item, QObject* parent)
        : QAction(QString::fromStdString(item->title()), parent), item(item) {}
    std::weak_ptr<MenuItem> item;
};

// Maps the Command mask to Qt's Ctrl and the Control mask to Qt's Meta. An upper-case letter
// implies Shift: "S" with Command gives Ctrl+Shift+S, while "s" gives Ctrl+S. An item without a
// key gets an empty sequence, which means no shortcut.
QKeySequence keySequence(const MenuItem& item) {
    const std::string& key = item.keyEquivalent();
    if (key.empty()) return {};
    int combination = 0;
    const std::uint32_t mask = item.keyEquivalentModifierMask();
    if (mask & CommandKeyMask) combination |= Qt::CTRL;
    if (mask & AlternateKeyMask) combination |= Qt::ALT;
    if (mask & ControlKeyMask) combination |= Qt::META;
    // Special keys are tried before the text is parsed. They have no upper case, so Shift comes
    // from the mask alone.
    if (const int special = qtKeyForSpecialCharacters(key)) {
        if (mask & ShiftKeyMask) combination |= Qt::SHIFT;
        return QKeySequence(special | combination);
    }
    const QString text = QString::fromStdString(key);
    if (mask & ShiftKeyMask || (text.size() == 1 && text[0].isUpper())) combination |= Qt::SHIFT;
    const QKeySequence base(text.toUpper());
    if (base.isEmpty()) return {};
    return QKeySequence(base[0].toCombined() | combination);
}

void fillQMenu(QMenu* qmenu, const Menu& menu, bool runActions);

QAction* makeAction(QWidget* owner, const Menu& menu, const std::shared_ptr<MenuItem>& item,
                    bool runActions) {
    if (item->isSeparatorItem()) {
        auto* separator = new QAction(owner);
        separator->setSeparator(true);
        return separator;
    }
    auto* action = new ItemAction(item, owner);
    action->setEnabled(menu.isItemEnabled(*item));
    action->setVisible(!item->isHidden());
    if (item->state() != OffState) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    if (item->image()) action->setIcon(QIcon(QPixmap::fromImage(toQImage(item->image()))));
    if (!item->toolTip().empty()) action->setToolTip(QString::fromStdString(item->toolTip()));
    action->setShortcut(keySequence(*item));
    if (item->submenu()) {
        // QAction::setMenu does not take ownership, so the submenu gets the owner as its parent
        // and is deleted with it.
        auto* sub = new QMenu(QString::fromStdString(item->title()), owner);
        fillQMenu(sub, *item->submenu(), runActions);
        action->setMenu(sub);
    } else if (runActions) {
        std::weak_ptr<MenuItem> weak = item;
        QObject::connect(action, &QAction::triggered, [weak] {
            if (auto i = weak.lock()) i->performAction();
        });
    }
    return action;
}

void fillQMenu(QMenu* qmenu, const Menu& menu, bool runActions) {
    for (const auto& item : menu.items()) qmenu->addAction(makeAction(qmenu, menu, item, runActions));
    // Items change state after the menu was built (disabled while a task runs, say): the menu
    // shows them as they are when it opens.
    std::weak_ptr<const Menu> weak = menu.weak_from_this();
    // Connected for each QMenu, so a submenu refreshes itself as it opens. A menu that no
    // shared_ptr holds yields an empty weak pointer, and its Qt menu then keeps the state it was
    // built with.
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, weak] {
        auto model = weak.lock();
        if (!model) return;
        for (QAction* action : qmenu->actions()) {
            auto* itemAction = dynamic_cast<ItemAction*>(action);
            auto item = itemAction ? itemAction->item.lock() : nullptr;
            if (!item) continue;
            action->setEnabled(model->isItemEnabled(*item));
            action->setChecked(item->state() != OffState);
        }
    });
}

}  // namespace

// Flattens the submenus: only leaves get a shortcut. The actions are added to the widget just so
// that Qt listens for their keys in its window. Each call adds a new set, so a second call for the
// same widget and menu would make the shortcuts ambiguous.
void addEveryWindowShortcuts(QWidget* widget, const Menu& menu) {
    for (const auto& item : menu.items()) {
        if (item->submenu()) {
            addEveryWindowShortcuts(widget, *item->submenu());
            continue;
        }
        if (!item->keyEquivalentInEveryWindow() || item->keyEquivalent().empty()) continue;
        auto* action = new QAction(widget);
        action->setShortcut(keySequence(*item));
        action->setShortcutContext(Qt::WindowShortcut);
        std::weak_ptr<MenuItem> weak = item;
        QObject::connect(action, &QAction::triggered, [weak] {
            if (auto i = weak.lock()) i->performAction();
        });
        widget->addAction(action);
    }
}

void fillQMenuBar(QMenuBar* bar, const Menu& menu) {
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem() || item->isHidden()) continue;
        if (item->submenu()) {
            // The submenu's own title wins; the item's title is used when the submenu has none.
            auto* sub = bar->addMenu(QString::fromStdString(
                item->submenu()->title().empty() ? item->title() : item->submenu()->title()));
            fillQMenu(sub, *item->submenu(), true);
        } else {
            bar->addAction(makeAction(bar, menu, item, true));
        }
    }
}

QMenu* buildQMenu(const Menu& menu, QWidget* parent, bool runActions) {
    auto* qmenu = new QMenu(QString::fromStdString(menu.title()), parent);
    fillQMenu(qmenu, menu, runActions);
    return qmenu;
}

// Gives null for a null action (a dismissed menu), for a separator, which is a plain QAction, and
// for an item that has gone since the menu was built.
std::shared_ptr<MenuItem> itemForAction(const QAction* action) {
    auto* itemAction = dynamic_cast<const ItemAction*>(action);
    return itemAction ? itemAction->item.lock() : nullptr;
}

}  // namespace platform
