/*
 * Lets a Qt file dialog show and return files whose names are not valid UTF-8. A proxy model adds
 * rows for them after the file system model's own rows in the shown folder, keeping each name as
 * bytes beside a text form for display. The dialog installs that proxy, then steps in wherever an
 * added row is selected, double-clicked or confirmed, because Qt's own handling works from text
 * names. Results with added files are stored in choice_, which chosenFiles prefers over Qt's
 * selection.
 */
#include "platform/kit/FileDialogQt.h"

#include <sys/stat.h>

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UTF8Text.h"
#include "platform/kit/SavePanel.h"

namespace platform {

namespace {

std::vector<std::string> fromQt(const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.toStdString());
    return out;
}

}  // namespace

// The file system model's rows, and after those of the shown folder its files whose names are not
// UTF-8 text, which the file system model passes over.
class FilesOfAnyName : public QIdentityProxyModel {
public:
    FilesOfAnyName(std::function<bool(const std::string&)> allowed, bool showsHidden, QObject* parent)
        : QIdentityProxyModel(parent), allowed_(std::move(allowed)), showsHidden_(showsHidden) {}

    // Added rows need a QFileSystemModel as the source; with another model this stays a plain
    // identity proxy.
    void setSourceModel(QAbstractItemModel* model) override {
        QIdentityProxyModel::setSourceModel(model);
        auto* files = qobject_cast<QFileSystemModel*>(model);
        if (!files) return;
        connect(files, &QFileSystemModel::rootPathChanged, this,
                [this, files](const QString& folder) { list(*files, folder); });
        // The reset is passed on as this model's own; the added rows go with it.
        connect(files, &QAbstractItemModel::modelAboutToBeReset, this, [this] { entries_.clear(); });
        // The folder may have been set before the connection above was made, so it is listed once
        // by hand.
        list(*files, files->rootPath());
    }

    // Added rows are told apart by the internal pointer that index() gives them. The model check
    // comes first because another model's pointer means nothing here.
    bool isAdded(const QModelIndex& index) const {
        return index.isValid() && index.model() == this && index.internalPointer() == marker();
    }
    // The file's path as its bytes; empty for Qt's own rows.
    std::string path(const QModelIndex& index) const {
        return isAdded(index) ? folderPath_ + "/" + entry(index).name : std::string();
    }

    // An added row has no counterpart in the source model, so callers get an invalid index and
    // must test isAdded first if they need to tell it from the root.
    QModelIndex mapToSource(const QModelIndex& index) const override {
        return isAdded(index) ? QModelIndex() : QIdentityProxyModel::mapToSource(index);
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (isAdded(parent)) return 0;
        const int own = QIdentityProxyModel::rowCount(parent);
        // With 5 rows from Qt and 2 added files this is 7, and the added ones are rows 5 and 6.
        return holdsAdded(parent) ? own + static_cast<int>(entries_.size()) : own;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        if (isAdded(parent)) return {};
        if (holdsAdded(parent)) {
            const int own = QIdentityProxyModel::rowCount(parent);
            if (row >= own) {
                if (row >= rowCount(parent) || column < 0 || column >= columnCount(parent)) return {};
                // The base class would look for this row in the source model, where it does not
                // exist, so the index is made here and carries the marker.
                return createIndex(row, column, marker());
            }
        }
        return QIdentityProxyModel::index(row, column, parent);
    }
    QModelIndex parent(const QModelIndex& child) const override {
        // Added files hang from the shown folder, whose index is mapped afresh from the source on
        // each call.
        return isAdded(child) ? mapFromSource(folder_) : QIdentityProxyModel::parent(child);
    }
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override {
        // The base version goes through the source model, which knows nothing of added rows. Going
        // by parent and row also allows steps between added rows and Qt's own.
        return isAdded(index) ? this->index(row, column, parent(index))
                              : QIdentityProxyModel::sibling(row, column, index);
    }
    bool hasChildren(const QModelIndex& parent = {}) const override {
        return isAdded(parent) ? false : QIdentityProxyModel::hasChildren(parent);
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return isAdded(parent) ? false : QIdentityProxyModel::canFetchMore(parent);
    }
    void fetchMore(const QModelIndex& parent) override {
        if (!isAdded(parent)) QIdentityProxyModel::fetchMore(parent);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!isAdded(index)) return QIdentityProxyModel::flags(index);
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!isAdded(index)) return QIdentityProxyModel::data(index, role);
        const Entry& file = entry(index);
        // The columns of Qt's own rows: name, size, type, date modified.
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                switch (index.column()) {
                    case 0:
                        return file.shown;
                    case 1:
                        return QLocale::system().formattedDataSize(file.size);
                    case 2:
                        // The type is judged by extension alone, since the shown text is not a
                        // name the file could be opened by.
                        return QMimeDatabase()
                            .mimeTypeForFile(file.shown, QMimeDatabase::MatchExtension)
                            .comment();
                    case 3:
                        return QLocale::system().toString(file.modified, QLocale::ShortFormat);
                    default:
                        return {};
                }
            case Qt::DecorationRole:
                if (index.column() == 0 && iconProvider())
                    return iconProvider()->icon(QAbstractFileIconProvider::File);
                return {};
            case Qt::TextAlignmentRole:
                if (index.column() == 1) return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
                return {};
            case QFileSystemModel::FileNameRole:
                return file.shown;
            case QFileSystemModel::FilePathRole:
                // This path is for display: its last part is the replaced text. Code that opens
                // the file must use path(), which keeps the bytes.
                return QString::fromStdString(folderPath_) + '/' + file.shown;
            default:
                return {};
        }
    }

private:
    struct Entry {
        std::string name;  // the bytes
        QString shown;
        qint64 size = 0;
        QDateTime modified;
    };

    // The address of the vector member serves as the tag. It stays the same while the entries
    // change, unlike the address of an element.
    const void* marker() const { return &entries_; }
    const Entry& entry(const QModelIndex& index) const {
        // Entries are numbered after Qt's own rows: with 5 of those, row 6 is entry 1. The index
        // must be an added one, or the subtraction runs below zero.
        return entries_[static_cast<std::size_t>(index.row() - QIdentityProxyModel::rowCount(parent(index)))];
    }
    bool holdsAdded(const QModelIndex& parent) const {
        // The validity test matters: the root maps to an invalid index, which would equal an
        // invalid folder_ and make the root claim the added rows.
        return !entries_.empty() && folder_.isValid() && mapToSource(parent) == folder_;
    }
    const QAbstractFileIconProvider* iconProvider() const {
        auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        return files ? files->iconProvider() : nullptr;
    }

    void list(QFileSystemModel& files, const QString& folder) {
        // Rows under a folder that has gone went with it.
        if (!entries_.empty() && folder_.isValid()) {
            const QModelIndex shown = mapFromSource(folder_);
            const int own = QIdentityProxyModel::rowCount(shown);
            // Views must hear of the removal while the rows still count, so the entries are
            // cleared between begin and end. With 5 own rows and 2 added, rows 5 to 6 go.
            beginRemoveRows(shown, own, own + static_cast<int>(entries_.size()) - 1);
            entries_.clear();
            endRemoveRows();
        }
        // Covers the case where the folder's index is no longer valid and the block above was
        // skipped.
        entries_.clear();
        folder_ = QPersistentModelIndex();
        folderPath_ = folder.toStdString();
        if (folder.isEmpty()) return;
        std::vector<Entry> found;
        // A folder that cannot be read counts as empty.
        const auto names = FileManager::contentsOfDirectory(folderPath_).value_or(std::vector<std::string>{});
        for (const std::string& name : names) {
            if (isValidUTF8(name) || (name.front() == '.' && !showsHidden_) || !allowed_(name)) continue;
            struct stat status {};
            // stat follows symbolic links, so a link to a regular file is listed, while folders,
            // broken links and special files are left out.
            if (::stat((folderPath_ + "/" + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            // fromUtf8 puts replacement characters where bytes do not decode, so two files may be
            // shown alike; name keeps them apart.
            found.push_back({name, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                             static_cast<qint64>(status.st_size),
                             QDateTime::fromSecsSinceEpoch(static_cast<qint64>(status.st_mtime))});
        }
        const QModelIndex source = files.index(folder);
        // Leaving here keeps folder_ invalid and entries_ empty, so no row is added.
        if (found.empty() || !source.isValid()) return;
        const QModelIndex shown = mapFromSource(source);
        const int own = QIdentityProxyModel::rowCount(shown);
        beginInsertRows(shown, own, own + static_cast<int>(found.size()) - 1);
        // folder_ and entries_ are set only after beginInsertRows, so that rowCount still gives
        // the old count until the insertion is announced.
        folder_ = source;
        entries_ = std::move(found);
        endInsertRows();
    }

    std::function<bool(const std::string&)> allowed_;
    bool showsHidden_;
    // Persistent, so it follows the folder when the source model inserts or moves rows, and turns
    // invalid when the folder's row goes.
    QPersistentModelIndex folder_;  // of the file system model
    std::string folderPath_;
    std::vector<Entry> entries_;
};

void FileDialog::listFilesOfAnyName(const SavePanel& panel) {
    // The panel's own rule of types, on a copy that lives as long as the dialog.
    auto types = std::make_shared<SavePanel>();
    types->setAllowedFileTypes(panel.allowedFileTypes());
    names_ = new FilesOfAnyName([types](const std::string& name) { return types->hasAllowedType(name); },
                                panel.showsHiddenFiles(), this);
    // This hands the dialog's model to the proxy through setSourceModel, so sourceModel() is
    // meaningful only afterwards. The views get new selection models when their model changes,
    // which is why the connection below also has to follow.
    setProxyModel(names_);
    files_ = qobject_cast<QFileSystemModel*>(names_->sourceModel());
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = findChild<QAbstractItemView*>(name)) {
            view->installEventFilter(this);
            // Mouse events arrive at the viewport and key presses at the view itself, so both are
            // watched.
            view->viewport()->installEventFilter(this);
        }
    }
    // After the dialog's own handling, which leaves Open disabled for the added files.
    if (auto* list = findChild<QListView*>("listView"))
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { showChoiceOfAddedFiles(); });
}

std::vector<std::string> FileDialog::chosenFiles() const {
    // choice_ is set only when accept took added files; otherwise Qt's own selection is the
    // answer.
    return choice_ ? *choice_ : fromQt(selectedFiles());
}

void FileDialog::accept() {
    // Without an added file in the selection, Qt handles everything, including names typed by
    // hand.
    if (!names_ || !files_ || !holdsAddedFile(selectedRows())) return QFileDialog::accept();
    std::vector<std::string> files;
    for (const QModelIndex& row : selectedRows()) {
        if (names_->isAdded(row))
            files.push_back(names_->path(row));
        else if (!files_->isDir(names_->mapToSource(row)))
            files.push_back(row.data(QFileSystemModel::FilePathRole).toString().toStdString());
    }
    choice_ = std::move(files);
    // Skips QFileDialog::accept on purpose: it works from the text in the name field, which does
    // not name an added file on disk.
    QDialog::accept();
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    // A viewport is not an item view itself, but its parent is.
    if (!view && watched->parent()) view = qobject_cast<QAbstractItemView*>(watched->parent());
    if (names_ && view) {
        if (event->type() == QEvent::MouseButtonDblClick && watched == view->viewport() &&
            names_->isAdded(view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()))) {
            // Returning true stops the event here, so the view does not also act on it.
            accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && watched == view && names_->isAdded(view->currentIndex())) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                accept();
                return true;
            }
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

QModelIndexList FileDialog::selectedRows() const {
    auto* list = findChild<QListView*>("listView");
    // QFileDialog's list and tree share one selection model, so asking the list covers both.
    return list && list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
}

bool FileDialog::holdsAddedFile(const QModelIndexList& rows) const {
    return std::any_of(rows.begin(), rows.end(),
                       [this](const QModelIndex& row) { return names_->isAdded(row); });
}

// The name field shows the chosen added files as it shows Qt's own, and Open takes them.
void FileDialog::showChoiceOfAddedFiles() {
    const QModelIndexList rows = selectedRows();
    if (!holdsAddedFile(rows)) return;
    QStringList names;
    for (const QModelIndex& row : rows) names << row.data().toString();
    // Several names are quoted and set apart by spaces, as in "a" "b"; a single name stands bare.
    if (names.size() > 1)
        for (QString& name : names) name = '"' + name + '"';
    // A field with the focus is left alone, so that text being typed is not overwritten.
    if (auto* field = findChild<QLineEdit*>("fileNameEdit"); field && !field->hasFocus()) {
        // The dialog listens to this field and would otherwise treat the new text as typed input,
        // changing the selection or the Open button.
        const QSignalBlocker quiet(field);
        field->setText(names.join(' '));
    }
    if (auto* buttons = findChild<QDialogButtonBox*>("buttonBox"))
        if (auto* open = buttons->button(QDialogButtonBox::Open)) open->setEnabled(true);
}

}  // namespace platform
