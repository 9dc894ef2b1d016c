/*
 * Runs Qt's colour dialog behind a replaceable presenter held in one function-local static.
 * shared() creates the Qt presenter on first use, and setShared() swaps in another.
 */
#include "platform/kit/ColorChooserPresenter.h"

#include <QColorDialog>

#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/DialogSession.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

class QtColorChooserPresenter : public ColorChooserPresenter {
public:
    void chooseColor(const Color& current, Window* parent,
                     std::function<void(std::optional<Color>)> done) override {
        auto* dialog = new QColorDialog(toQColor(current.withAlpha(1)),
                                        parent ? WindowAccess::widget(*parent) : nullptr);
        dialog->setOption(QColorDialog::DontUseNativeDialog, true);
        // Copied because the callback may run after `current`, a reference, has gone.
        const double alpha = current.alpha;
        runDialogAsSheetOrModal(dialog, parent, [dialog, alpha, done = std::move(done)](bool accepted) {
            std::optional<Color> chosen;
            if (accepted) chosen = fromQColor(dialog->selectedColor()).withAlpha(alpha);
            // The colour is read while the dialog exists; the returned closure holds only `done`
            // and the result, so it does not depend on the dialog.
            return [done, chosen] {
                if (done) done(chosen);
            };
        });
    }
};

std::shared_ptr<ColorChooserPresenter>& current() {
    static std::shared_ptr<ColorChooserPresenter> presenter;
    return presenter;
}

}  // namespace

ColorChooserPresenter& ColorChooserPresenter::shared() {
    if (!current()) current() = std::make_shared<QtColorChooserPresenter>();
    return *current();
}

std::shared_ptr<ColorChooserPresenter> ColorChooserPresenter::setShared(
    std::shared_ptr<ColorChooserPresenter> presenter) {
    // Moving out hands the caller the old presenter, or null if none had been created yet.
    auto previous = std::move(current());
    current() = presenter ? std::move(presenter) : std::make_shared<QtColorChooserPresenter>();
    return previous;
}

}  // namespace platform
