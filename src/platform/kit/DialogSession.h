// Runs one of Qt's standard dialogs for a presenter: as a sheet on a window, or modally when
// there is none. Internal to the kit.
#pragma once

#include <QDialog>

#include <functional>

namespace platform {

class Window;

// What a dialog hands back: read from the dialog when it closes, it answers the work that
// delivers the answer (or nothing).
template <class Result>
using DialogAnswer = std::function<std::function<void()>(Result)>;

// Connects `read` to the dialog's closing. `read` runs while the dialog can still be read; the
// work it answers runs from the main run loop, once Qt's own code for the closing button has
// returned. A dialog that deletes itself on close marks its deletion for the depth of that code,
// so work run inside it that spins an event loop (a blocking animation) would have the dialog
// deleted under Qt's code, which then writes to freed memory.
void whenDialogFinishes(QDialog* dialog, DialogAnswer<int> read);

// Takes ownership of `dialog` (made with the parent's widget as its parent, or none). With a
// parent the dialog opens window-modal and `finished` reads it when it closes; without one it runs
// modally and `finished` reads it, and its work runs, before this returns. `finished` gets
// whether the user accepted it; the dialog is deleted afterwards.
void runDialogAsSheetOrModal(QDialog* dialog, Window* parent, DialogAnswer<bool> finished);

}  // namespace platform
