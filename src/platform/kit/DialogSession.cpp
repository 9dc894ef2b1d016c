#include "platform/kit/DialogSession.h"

#include <QApplication>

#include <memory>

#include "platform/foundation/RunLoop.h"

namespace platform {

void whenDialogFinishes(QDialog* dialog, DialogAnswer<int> read) {
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, read = std::move(read)](int result) {
        // The window the dialog hung from takes the keyboard back: with no window manager to do
        // it, a Return typed next would reach no window.
        QWidget* active = QApplication::activeWindow();
        if (QWidget* parent = dialog->parentWidget(); parent && (!active || active == dialog))
            parent->window()->activateWindow();
        if (auto deliver = read(result)) RunLoop::main().perform(std::move(deliver));
    });
}

void runDialogAsSheetOrModal(QDialog* dialog, Window* parent, DialogAnswer<bool> finished) {
    if (!parent) {
        std::unique_ptr<QDialog> owned(dialog);
        const bool accepted = owned->exec() == QDialog::Accepted;
        if (auto deliver = finished ? finished(accepted) : nullptr) deliver();
        return;
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    whenDialogFinishes(dialog, [finished = std::move(finished)](int result) -> std::function<void()> {
        return finished ? finished(result == QDialog::Accepted) : nullptr;
    });
    dialog->open();
}

}  // namespace platform
