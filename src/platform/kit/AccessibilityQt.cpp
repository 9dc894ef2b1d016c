/*
 * Presents views that derive from AccessibleAdjustable to Qt's accessibility layer as spin boxes.
 * A factory registered once with Qt inspects each object it is asked about and wraps the matching
 * view widgets in an adapter. The adapter keeps no copy of the view's value: every query and
 * action looks the view up again through the widget.
 */
#include "platform/kit/AccessibilityQt.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/kit/AccessibleAdjustable.h"
#include "platform/kit/ViewQt.h"

namespace platform {

namespace {

// QAccessibleWidget is its own action interface; the actions here take the place of its own.
class AdjustableViewAccessible : public QAccessibleWidget {
public:
    explicit AdjustableViewAccessible(ViewWidget* widget) : QAccessibleWidget(widget, QAccessible::SpinBox) {}

    QString text(QAccessible::Text kind) const override {
        const AccessibleAdjustable* adjustable = target();
        // Without a view, the answer falls back to what Qt says for a plain widget.
        if (!adjustable) return QAccessibleWidget::text(kind);
        switch (kind) {
            case QAccessible::Value:
                return QString::fromStdString(adjustable->accessibilityValue());
            case QAccessible::Description:
                return QString::fromStdString(adjustable->accessibilityRoleDescription());
            default:
                return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override {
        if (!target()) return {};
        // These are Qt's fixed action keys, which doAction compares against; the readable names
        // come from localizedActionName.
        return {increaseAction(), decreaseAction()};
    }
    QString localizedActionName(const QString& name) const override {
        if (name == increaseAction()) return AccessibilityIncrementActionName;
        if (name == decreaseAction()) return AccessibilityDecrementActionName;
        return {};
    }
    QString localizedActionDescription(const QString& name) const override {
        return localizedActionName(name);
    }
    // A name other than the two offered does nothing.
    void doAction(const QString& name) override {
        AccessibleAdjustable* adjustable = target();
        if (!adjustable) return;
        if (name == increaseAction()) adjustable->accessibilityIncrement();
        if (name == decreaseAction()) adjustable->accessibilityDecrement();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Null once the view is gone, while Qt may still hold this interface.
    AccessibleAdjustable* target() const {
        auto* viewWidget = static_cast<ViewWidget*>(widget());
        // AccessibleAdjustable is a base class beside View, not below it, so only a dynamic_cast
        // can cross from one to the other.
        return viewWidget && viewWidget->view() ? dynamic_cast<AccessibleAdjustable*>(viewWidget->view())
                                                : nullptr;
    }
};

// Returning null declines the object, which leaves Qt free to use another factory or its standard
// interface. The adapter returned otherwise passes to Qt, which manages its lifetime.
QAccessibleInterface* accessibleForView(const QString&, QObject* object) {
    auto* viewWidget = dynamic_cast<ViewWidget*>(object);
    if (!viewWidget || !viewWidget->view() || !dynamic_cast<AccessibleAdjustable*>(viewWidget->view()))
        return nullptr;
    return new AdjustableViewAccessible(viewWidget);
}

}  // namespace

void installViewAccessibility() {
    // The initializer of a static local runs once, so repeated calls do not register again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleForView);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
