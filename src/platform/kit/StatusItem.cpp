/*
 * Wraps a Qt tray icon and passes its activations to performClick, which runs the action if one is
 * set.
 */
#include "platform/kit/StatusItem.h"

#include <QSystemTrayIcon>

#include "platform/graphics/GraphicsQt.h"

namespace platform {

struct StatusItem::Impl {
    std::unique_ptr<QSystemTrayIcon> icon;
};

bool StatusItem::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

StatusItem::StatusItem(const Image& image, const std::string& toolTip) : impl_(std::make_unique<Impl>()) {
    // Without a tray the icon stays null, and isShown then answers false.
    if (!isAvailable()) return;
    impl_->icon = std::make_unique<QSystemTrayIcon>();
    impl_->icon->setIcon(QIcon(QPixmap::fromImage(toQImage(image, 2.0))));
    impl_->icon->setToolTip(QString::fromStdString(toolTip));
    // Every activation reason counts as a click.
    QObject::connect(impl_->icon.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason) { performClick(); });
    impl_->icon->show();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
StatusItem::~StatusItem() = default;

void StatusItem::performClick() {
    if (action_) action_();
}

bool StatusItem::isShown() const {
    return impl_->icon && impl_->icon->isVisible();
}

}  // namespace platform
