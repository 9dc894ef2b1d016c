// Runs one of Qt's standard dialogs for a presenter: as a sheet on a window, or modally when
// there is none. Internal to the kit.
#pragma once

#include <QDialog>

#include <functional>

namespace platform {

class Window;

// Takes ownership of `dialog` (made with the parent's widget as its parent, or none). With a
// parent the dialog opens window-modal and `finished` runs when it closes; without one it runs
// modally and `finished` runs before this returns. `finished` gets whether the user accepted it
// and may read the dialog, which is deleted afterwards.
void runDialogAsSheetOrModal(QDialog* dialog, Window* parent, std::function<void(bool accepted)> finished);

}  // namespace platform
