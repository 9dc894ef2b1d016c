#include "platform/kit/FontChooserPresenter.h"

#include <QFontDialog>

#include "platform/kit/DialogSession.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

// The dialog's point sizes stand for the program's points unchanged: converting them through the
// screen's resolution would draw a font picked at 24 larger than 24.
QFont dialogFont(const Font& font) {
    QFont q = font.family().empty() ? QFont() : QFont(QString::fromStdString(font.family()));
    q.setPointSizeF(font.pointSize() > 0 ? font.pointSize() : 12.0);
    q.setBold(font.isBold());
    return q;
}

Font fromDialogFont(const QFont& q) {
    return Font(q.family().toStdString(), q.pointSizeF(), q.bold());
}

class QtFontChooserPresenter : public FontChooserPresenter {
public:
    void chooseFont(const Font& current, Window* parent,
                    std::function<void(std::optional<Font>)> done) override {
        auto* dialog = new QFontDialog(dialogFont(current), parent ? WindowAccess::widget(*parent) : nullptr);
        dialog->setOption(QFontDialog::DontUseNativeDialog, true);
        // At its own size the dialog cuts the longer style names ("Condensed Bold Oblique").
        dialog->resize(dialog->sizeHint() + QSize(160, 0));
        runDialogAsSheetOrModal(dialog, parent, [dialog, done = std::move(done)](bool accepted) {
            std::optional<Font> chosen;
            if (accepted) chosen = fromDialogFont(dialog->selectedFont());
            return [done, chosen] {
                if (done) done(chosen);
            };
        });
    }
};

std::shared_ptr<FontChooserPresenter>& current() {
    static std::shared_ptr<FontChooserPresenter> presenter;
    return presenter;
}

}  // namespace

FontChooserPresenter& FontChooserPresenter::shared() {
    if (!current()) current() = std::make_shared<QtFontChooserPresenter>();
    return *current();
}

std::shared_ptr<FontChooserPresenter> FontChooserPresenter::setShared(
    std::shared_ptr<FontChooserPresenter> presenter) {
    auto previous = std::move(current());
    current() = presenter ? std::move(presenter) : std::make_shared<QtFontChooserPresenter>();
    return previous;
}

}  // namespace platform
