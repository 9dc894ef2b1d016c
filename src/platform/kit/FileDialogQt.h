// The Qt side of the open and save panels: Qt's file dialog, and for an open panel that chooses
// files, the folder's files of every name. Qt lists a folder only by the names that are UTF-8 text
// and passes over the others, so a Latin-1 desktop's "M\xfcller.mp4" would not be there at all;
// such files are listed after Qt's own, shown with replacement characters where the name's bytes
// are not text, and answered by those bytes. Main thread.
#pragma once

#include <QFileDialog>
#include <QModelIndexList>

#include <optional>
#include <string>
#include <vector>

class QFileSystemModel;

namespace platform {

class SavePanel;
class FilesOfAnyName;

class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Lists the files whose names are not UTF-8 text among those of the panel's types.
    void listFilesOfAnyName(const SavePanel& panel);
    // The paths chosen, as their bytes.
    std::vector<std::string> chosenFiles() const;

    // Qt's own checks of a choice look each name up in its listing and would find none of the
    // added files: a choice holding them is taken here, from the Open button, a double click or
    // the Return key.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QModelIndexList selectedRows() const;
    bool holdsAddedFile(const QModelIndexList& rows) const;
    void showChoiceOfAddedFiles();

    FilesOfAnyName* names_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    std::optional<std::vector<std::string>> choice_;
};

}  // namespace platform
