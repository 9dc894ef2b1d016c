#include "platform/kit/DialogSession.h"

#include <memory>

namespace platform {

void runDialogAsSheetOrModal(QDialog* dialog, Window* parent, std::function<void(bool)> finished) {
    if (!parent) {
        std::unique_ptr<QDialog> owned(dialog);
        const bool accepted = owned->exec() == QDialog::Accepted;
        if (finished) finished(accepted);
        return;
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [finished = std::move(finished)](int result) {
        if (finished) finished(result == QDialog::Accepted);
    });
    dialog->open();
}

}  // namespace platform
