/*
 * Shows open and save panels through Qt's file dialog. One builder turns a panel's settings into a
 * configured dialog; the modal path runs it and answers before returning, while the sheet path
 * opens it and answers later through a callback. Both read the selected paths while the dialog
 * still exists. A presenter shared across the program stands in front of this and can be swapped
 * for another.
 */
#include <QCoreApplication>
#include <QFileDialog>

#include <memory>

#include "platform/kit/DialogSession.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

std::vector<std::string> fromQt(const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.toStdString());
    return out;
}

class QtFilePanelPresenter : public FilePanelPresenter {
public:
    bool runModal(SavePanel& panel, std::vector<std::string>& chosen) override {
        std::unique_ptr<QFileDialog> dialog(build(panel, nullptr));
        const bool ok = dialog->exec() == QDialog::Accepted;
        // Filled on cancel as well, so the returned flag, not an empty list, tells whether the
        // user accepted.
        chosen = fromQt(dialog->selectedFiles());
        return ok;
    }

    void beginSheet(SavePanel& panel, Window& parent,
                    std::function<void(bool, std::vector<std::string>)> done) override {
        QFileDialog* dialog = build(panel, WindowAccess::widget(parent));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Works in two steps: the outer function reads the dialog, and the one it returns holds
        // copies of the result alone, so calling `done` needs nothing from a dialog that deletes
        // itself on close.
        whenDialogFinishes(dialog, [dialog, done = std::move(done)](int result) {
            const bool accepted = result == QDialog::Accepted;
            return [done, accepted, files = fromQt(dialog->selectedFiles())] {
                if (done) done(accepted, files);
            };
        });
        dialog->open();
    }

private:
    // The caller owns the result: the modal path passes no parent and deletes it through a
    // unique_ptr, the sheet path leaves that to WA_DeleteOnClose.
    static QFileDialog* build(SavePanel& panel, QWidget* parent) {
        auto* dialog = new QFileDialog(parent);
        // The desktop's own chooser runs outside the program and cannot be driven or closed here.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        // The dialog has no line for a message; it goes in the title bar with the title. Without
        // either the title is the toolkit's own word for what the dialog does, never the program's
        // name that the window system would show.
        std::string caption = panel.title();
        if (!panel.message().empty())
            caption = caption.empty() ? panel.message() : caption + " \u2014 " + panel.message();
        dialog->setWindowTitle(!caption.empty()        ? QString::fromStdString(caption)
                               : panel.isOpenPanel() ? QCoreApplication::translate("QFileDialog", "Open")
                                                     : QCoreApplication::translate("QFileDialog", "Save As"));
        dialog->setDirectory(QString::fromStdString(panel.startingDirectory()));
        if (!panel.prompt().empty())
            dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt()));
        dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories());
        if (panel.showsHiddenFiles()) dialog->setFilter(dialog->filter() | QDir::Hidden);
        QStringList patterns;
        // All types go into one filter, joined by spaces: "png" and "jpg" give "*.png *.jpg",
        // which shows both at once. With no types no filter is set.
        for (const auto& type : panel.allowedFileTypes()) patterns << "*." + QString::fromStdString(type);
        if (!patterns.isEmpty()) dialog->setNameFilter(patterns.join(' '));
        if (auto* open = dynamic_cast<OpenPanel*>(&panel)) {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            // A panel that allows both files and directories takes the file branch below.
            if (open->canChooseDirectories() && !open->canChooseFiles()) {
                dialog->setFileMode(QFileDialog::Directory);
                dialog->setOption(QFileDialog::ShowDirsOnly, true);
            } else {
                dialog->setFileMode(open->allowsMultipleSelection() ? QFileDialog::ExistingFiles
                                                                    : QFileDialog::ExistingFile);
            }
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            if (!panel.nameFieldStringValue().empty())
                dialog->selectFile(QString::fromStdString(panel.nameFieldStringValue()));
            // Qt adds this suffix to a name typed without one: with "png" first among the types,
            // "chart" comes back as "chart.png".
            if (!panel.allowedFileTypes().empty())
                dialog->setDefaultSuffix(QString::fromStdString(panel.allowedFileTypes().front()));
        }
        return dialog;
    }
};

std::shared_ptr<FilePanelPresenter>& current() {
    static std::shared_ptr<FilePanelPresenter> presenter;
    return presenter;
}

}  // namespace

// Creates the Qt presenter on first use. The reference holds as long as that presenter stays
// installed or someone keeps the pointer setShared returned.
FilePanelPresenter& FilePanelPresenter::shared() {
    if (!current()) current() = std::make_shared<QtFilePanelPresenter>();
    return *current();
}

std::shared_ptr<FilePanelPresenter> FilePanelPresenter::setShared(
    std::shared_ptr<FilePanelPresenter> presenter) {
    // Null when nothing was installed or asked for before; passing that null back brings in a
    // fresh Qt presenter.
    auto previous = std::move(current());
    current() = presenter ? std::move(presenter) : std::make_shared<QtFilePanelPresenter>();
    return previous;
}

}  // namespace platform
