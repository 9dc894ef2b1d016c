/*
 * Shows alerts with Qt message boxes and manages the replaceable shared presenter. For both modal
 * alerts and sheets, build() makes the box and a list of its buttons parallel to the alert's, and
 * finish() uses that list to turn the clicked button back into an index and to store the check box
 * state. Sheets answer later, so their state lives in a shared map from alert to box, which
 * endSheet() uses to find and withdraw one.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <map>
#include <memory>

#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Button.h"
#include "platform/kit/DialogSession.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

class QtAlertPresenter : public AlertPresenter {
public:
    int runModal(Alert& alert) override {
        std::vector<QAbstractButton*> buttons;
        std::unique_ptr<QMessageBox> box(build(alert, nullptr, buttons));
        box->exec();
        // The box must still exist here, as its clicked button and check box are read; the
        // unique_ptr deletes it on return.
        return finish(alert, *box, buttons);
    }

    void beginSheet(Alert& alert, Window& parent, std::function<void(int)> done) override {
        // Held by shared_ptr because the closing code reads the list after this method has
        // returned.
        auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
        QMessageBox* box = build(alert, WindowAccess::widget(parent), *buttons);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        std::weak_ptr<Alert> weak = alert.weak_from_this();
        Alert* raw = &alert;
        (*sheets_)[raw] = {box, false};
        whenDialogFinishes(box, [box, buttons, weak, raw, sheets = sheets_, done = std::move(done)](int) {
            // The alert is kept alive by the sheet's handler when it is held by shared_ptr.
            auto keep = weak.lock();
            // The entry goes before the handler runs, so a handler that asks finds this sheet no
            // longer up and can begin another for the same alert. Only an entry still holding this
            // box is erased.
            const auto open = sheets->find(raw);
            const bool withdrawn = open != sheets->end() && open->second.withdrawn;
            if (open != sheets->end() && open->second.box == box) sheets->erase(open);
            // A withdrawn sheet was answered by nobody: its check box is not the user's answer.
            const int index = withdrawn ? -1 : finish(*raw, *box, *buttons);
            // The answer is worked out now, while the box can be read, and the returned function
            // carries just the index, the handler and the reference that keeps the alert alive. It
            // can run without touching the box.
            return [keep, done, index] {
                if (done) done(index);
            };
        });
        box->open();
    }

    bool endSheet(Alert& alert) override {
        const auto open = sheets_->find(&alert);
        // The QPointer turns null when the box is destroyed by other means, for instance together
        // with its parent window. A second call before the closing code has run also gets false.
        if (open == sheets_->end() || !open->second.box || open->second.withdrawn) return false;
        // Must be set before done(), since finishing the dialog triggers the closing code that
        // reads the flag.
        open->second.withdrawn = true;
        // Closes it as a button would, from outside the box's own code; the answer and the box's
        // deletion follow from the main loop.
        open->second.box->done(QDialog::Rejected);
        return true;
    }

private:
    struct OpenSheet {
        QPointer<QMessageBox> box;
        bool withdrawn = false;
    };
    // The sheets up now, by alert; shared with their closing code, which may outlive the presenter.
    std::shared_ptr<std::map<const Alert*, OpenSheet>> sheets_ =
        std::make_shared<std::map<const Alert*, OpenSheet>>();

    // Adds one entry to the list per alert button, null for a hidden one, so that list positions
    // equal alert indexes. With the titles "OK", "" and "Later" the list is OK, null, Later, and
    // Later is reported as 2. The caller owns the box when there is no parent.
    static QMessageBox* build(Alert& alert, QWidget* parent, std::vector<QAbstractButton*>& buttons) {
        auto* box = new QMessageBox(parent);
        box->setText(QString::fromStdString(alert.messageText()));
        box->setInformativeText(QString::fromStdString(alert.informativeText()));
        // A message box sizes itself to its title; a name with its reason, or a longer text,
        // reads better on wider lines than that.
        if (alert.informativeText().size() > 40)
            box->setStyleSheet("QLabel#qt_msgbox_informativelabel { min-width: 26em; }");
        // Has to follow setInformativeText, because Qt creates this label only when there is text
        // to show. The lookup goes by Qt's internal object name, so a missing label is tolerated.
        if (alert.informativeTextSelectable()) {
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
                label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        }
        switch (alert.alertStyle()) {
            case AlertStyle::Informational:
                box->setIcon(QMessageBox::Information);
                break;
            case AlertStyle::Critical:
                box->setIcon(QMessageBox::Critical);
                break;
            case AlertStyle::Warning:
                box->setIcon(QMessageBox::Warning);
                break;
        }
        // Comes after setIcon because both set the same picture, and the alert's own icon should
        // win.
        if (alert.icon()) box->setIconPixmap(QPixmap::fromImage(toQImage(alert.icon())));
        const std::string cancel = localizedString("Cancel");
        QAbstractButton* escape = nullptr;
        for (const auto& b : alert.buttons()) {
            if (b->isHidden()) {
                buttons.push_back(nullptr);
                continue;
            }
            // True while only hidden buttons came before, so the first visible one becomes the
            // default even if it is not at index 0.
            const bool first =
                buttons.empty() || std::all_of(buttons.begin(), buttons.end(), [](auto* p) { return !p; });
            QPushButton* qb = box->addButton(QString::fromStdString(b->title()),
                                             first ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
            if (first) box->setDefaultButton(qb);
            // Both the translated and the English title are recognised, so a caller that did not
            // translate its button still gets the Escape key. Escape then counts as pressing that
            // button and answers its index, not -1.
            if (b->title() == cancel || b->title() == "Cancel") escape = qb;
            buttons.push_back(qb);
        }
        if (escape) box->setEscapeButton(escape);
        if (alert.showsSuppressionButton()) {
            auto* check = new QCheckBox(QString::fromStdString(alert.suppressionButton()->title()));
            // Starts from the state the alert already has; finish() writes the user's choice back
            // to the same button.
            check->setChecked(alert.suppressionButton()->state() == OnState);
            box->setCheckBox(check);
        }
        return box;
    }

    static int finish(Alert& alert, QMessageBox& box, const std::vector<QAbstractButton*>& buttons) {
        if (alert.showsSuppressionButton() && box.checkBox())
            alert.suppressionButton()->setState(box.checkBox()->isChecked() ? OnState : OffState);
        // Null when the box closed without a button. The test for null in the loop matters because
        // hidden buttons are null entries too, and comparing alone would report the first of them
        // as pressed.
        QAbstractButton* clicked = box.clickedButton();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (clicked && buttons[i] == clicked) return static_cast<int>(i);
        return -1;
    }
};

// One static behind a function gives shared() and setShared() the same slot, created on first use.
std::shared_ptr<AlertPresenter>& current() {
    static std::shared_ptr<AlertPresenter> presenter;
    return presenter;
}

}  // namespace

// The Qt presenter is made only when first needed. The reference stays good until setShared()
// replaces the presenter and its last owner lets go.
AlertPresenter& AlertPresenter::shared() {
    if (!current()) current() = std::make_shared<QtAlertPresenter>();
    return *current();
}

// Returns null if no presenter had been made yet. Passing that back later installs a Qt presenter,
// so saving and restoring works in that case as well.
std::shared_ptr<AlertPresenter> AlertPresenter::setShared(std::shared_ptr<AlertPresenter> presenter) {
    auto previous = std::move(current());
    current() = presenter ? std::move(presenter) : std::make_shared<QtAlertPresenter>();
    return previous;
}

}  // namespace platform
