// What the user does with a file row: the pointer, the row's buttons, the context menu and the
// start of output-name editing. Most of it becomes a request to the host list.
#include "Utilities/DNLogger.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/system/Workspace.h"
#include "tableView/DNCellAction.h"
#include "tableView/DNCellOutputName.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {
// Moves wait for the next pass of the run loop; removal waits a little longer, so that the
// remove button's own click has ended before its row goes.
constexpr double MoveRequestDelay = 0;
constexpr double RemoveRequestDelay = 0.1;
}  // namespace

// The queued call holds only a weak reference, so a pending request neither keeps a discarded row
// alive nor reaches one that has been destroyed. The host table is looked up when the delay has
// passed, not when the request is made, so a row without a table by then sends nothing.
void DNRootCell::sendLater(double delay, void (NXMediaTableView::*request)(const std::shared_ptr<DNCell>&)) {
    std::weak_ptr<DNRootCell> weak = self();
    RunLoop::main().performAfterDelay(delay, [weak, request] {
        // The lock is a strong reference for the rest of this call, so the row stays valid while
        // the table handles the request, even if the table lets go of it, as a removal may.
        const auto row = weak.lock();
        const auto table = row ? row->hostTable() : nullptr;
        if (table) (table.get()->*request)(row);
    });
}

// Unlike sendLater this runs at once. The selection comes first so that the table handles the
// request with this row already selected, and the local reference keeps the row alive through both
// calls. A row outside a table does neither.
void DNRootCell::selectThenSend(void (NXMediaTableView::*request)(const std::shared_ptr<DNCell>&)) {
    const auto table = hostTable();
    if (!table) return;
    const auto row = self();
    table->cellSelected(row, false);
    (table.get()->*request)(row);
}

void DNRootCell::mouseDoubleClick(const Event&) {
    // A file inside a group is edited through its group.
    if (type() == 0) editRootCell();
}

void DNRootCell::hoverEntered(const Event* event) {
    // A refused entry returns before anything changes, so the look set up below and the one undone
    // in hoverExited stay in pairs.
    if (!hoverGate_.takeEntry(bounds().width())) return;
    setActionsButtonState(false);
    setToolBarButtonState(1);
    const auto node = data();
    // A row without a node counts as not playing. Only showing the icon depends on the playing
    // state; hoverExited hides it in either case.
    if (!node || !node->isPlaying()) thumbnailView_->setPlayIconHidden(false);
    profileView_->hoverEntered();
    DNCell::hoverEntered(event);
}

void DNRootCell::hoverExited(const Event* event) {
    if (!hoverGate_.takeExit()) return;
    setActionsButtonState(true);
    setToolBarButtonState(0);
    thumbnailView_->setPlayIconHidden(true);
    profileView_->hoverExited();
    DNCell::hoverExited(event);
}

void DNRootCell::onPlayClicked() {
    if (const auto table = hostTable()) table->cellPlayPressed(self());
}

void DNRootCell::onChangeCurProfileSetting() {
    selectThenSend(&NXMediaTableView::cellChangeCurProfilePressed);
}

void DNRootCell::onChangeProfileType() {
    selectThenSend(&NXMediaTableView::cellChangeProfilePressed);
}

void DNRootCell::showInfoOfRootCell() {
    selectThenSend(&NXMediaTableView::onInfoOfCell);
}

void DNRootCell::editRootCell() {
    selectThenSend(&NXMediaTableView::onEditCell);
}

// The toolbar's Rename button leads here and ends in the tag request. The output name is edited in
// place instead, through setEditState.
void DNRootCell::renameRootCell() {
    onSetTag();
}

void DNRootCell::onSetTag() {
    selectThenSend(&NXMediaTableView::cellChangeTagPressed);
}

void DNRootCell::onMoveUp() {
    sendLater(MoveRequestDelay, &NXMediaTableView::cellMoveUp);
}

void DNRootCell::onMoveDown() {
    sendLater(MoveRequestDelay, &NXMediaTableView::cellMoveDown);
}

void DNRootCell::onRemoveCell() {
    sendLater(RemoveRequestDelay, &NXMediaTableView::cellRemove);
}

// The checks go from cheap to final: an empty path, then a file that is gone, then a file manager
// that does not start. Each ends in its own log line, and the caller is told nothing.
void DNRootCell::revealInFileManager(const std::string& path, const char* what) {
    if (path.empty()) {
        DNLog("Show in File Manager: the %s has no file to show.", what);
        return;
    }
    if (!FileManager::fileExists(path)) {
        DNLog("Show in File Manager: the %s %s no longer exists.", what, path.c_str());
        return;
    }
    if (!Workspace::shared().selectFile(path))
        DNLog("Show in File Manager: no file manager could be started for %s.", path.c_str());
}

void DNRootCell::showRootCellDataInFinder() {
    // A row without a node passes an empty path on, which ends in the "no file to show" log line.
    const auto node = fileNode();
    revealInFileManager(node ? node->path() : std::string(), "source file");
}

void DNRootCell::setEditState(bool editing) {
    DNCellEditOutputName(*this, *trackName_output_, editing);
}

// The menu is attached to the background view, so createBackground must have run first; buildRow
// keeps that order. menuForEvent later fetches the menu from there.
std::shared_ptr<Menu> DNRootCell::createCellMenu() {
    const auto row = self();
    auto menu = std::make_shared<Menu>();
    menu->setDelegate(row);
    // Tag 0 marks items that are not looked up again. Edit has a tag of its own because
    // menuWillOpen must find it among the others.
    const auto addItem = [&](const char* title, int tag, void (DNRootCell::*operation)()) {
        auto item = DNCellMenuItem(localizedString(title), row, DNCellAction(row, operation));
        item->setTag(tag);
        menu->addItem(item);
    };
    addItem("Show in File Manager", 0, &DNRootCell::showRootCellDataInFinder);
    menu->addItem(MenuItem::separatorItem());
    addItem("Edit", DNRootCellMenuTagEdit, &DNRootCell::editRootCell);
    addItem("Remove", 0, &DNRootCell::onRemoveCell);
    backgroundView_->setMenu(menu);
    return menu;
}

// The type can change after the menu was built, so whether Edit has an action is decided anew at
// each opening.
void DNRootCell::menuWillOpen(Menu& menu) {
    const auto edit = menu.itemWithTag(DNRootCellMenuTagEdit);
    if (!edit) return;
    // Without an action the item shows disabled.
    if (type() == 0) {
        const auto row = self();
        edit->setAction(row, DNCellAction(row, &DNRootCell::editRootCell));
    } else {
        edit->clearAction();
    }
}

std::shared_ptr<Menu> DNRootCell::menuForEvent(const Event& event) {
    // Both checks are needed: without a background view, or with one that has no menu, the base
    // class decides what to offer.
    if (backgroundView_ && backgroundView_->menu()) return backgroundView_->menu();
    return DNCell::menuForEvent(event);
}
