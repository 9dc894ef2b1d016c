#include "platform/kit/WindowPresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Application.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuQt.h"
#include "platform/kit/ScreenQt.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

// Stands in for window modality where the parent's menu bar and close button must keep working:
// Qt's modality would block the whole parent window, menu bar and close requests included. Input
// aimed at the rest of the parent is dropped; a click there brings the sheet forward.
class ParentContentBlocker : public QObject {
public:
    ParentContentBlocker(QWidget* parent, QWidget* sheet) : QObject(sheet), parent_(parent), sheet_(sheet) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isInput(event->type()) || !parent_) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != parent_) return false;
        QWidget* bar = parent_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (bar && (widget == bar || bar->isAncestorOf(widget))) return false;
        if (event->type() == QEvent::MouseButtonPress && sheet_) {
            sheet_->raise();
            sheet_->activateWindow();
        }
        return true;
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                return true;
            default:
                return false;
        }
    }

    QPointer<QWidget> parent_;
    QPointer<QWidget> sheet_;
};

// The blocker lives as a child of the sheet's widget while the sheet is shown.
void removeParentContentBlocker(QWidget* sheet) {
    std::vector<ParentContentBlocker*> found;
    for (QObject* child : sheet->children())
        if (auto* blocker = dynamic_cast<ParentContentBlocker*>(child)) found.push_back(blocker);
    for (auto* blocker : found) delete blocker;
}

class QtWindowPresenter : public WindowPresenter {
public:
    void presentSheet(Window& sheet, Window& parent) override {
        QWidget* sheetWidget = WindowAccess::widget(sheet);
        QWidget* parentWidget = WindowAccess::widget(parent);
        const Rect parentFrame = parent.frame();
        const Rect sheetFrame = sheet.frame();
        sheetWidget->setParent(parentWidget, Qt::Sheet | Qt::Dialog);
        if (sheet.leavesParentMenusWorking()) {
            sheetWidget->setWindowModality(Qt::NonModal);
            removeParentContentBlocker(sheetWidget);
            new ParentContentBlocker(parentWidget, sheetWidget);
        } else {
            sheetWidget->setWindowModality(Qt::WindowModal);
        }
        // The menu bar stays with the parent, which the sheet blocks; keys such as Quit still work.
        if (Application::exists() && Application::shared().mainMenu() &&
            !sheetWidget->property("everyWindowKeys").toBool()) {
            addEveryWindowShortcuts(sheetWidget, *Application::shared().mainMenu());
            sheetWidget->setProperty("everyWindowKeys", true);
        }
        // Hangs from the top edge of the parent, centred.
        sheet.setFrameOrigin(
            {parentFrame.midX() - sheetFrame.width() / 2, parentFrame.maxY() - sheetFrame.height()});
        sheet.makeKeyAndOrderFront();
    }

    void dismissSheet(Window& sheet, Window& parent) override {
        QWidget* sheetWidget = WindowAccess::widget(sheet);
        const bool hadKeyboard = sheetWidget->isActiveWindow();
        removeParentContentBlocker(sheetWidget);
        sheetWidget->hide();
        sheetWidget->setWindowModality(Qt::NonModal);
        sheetWidget->setParent(nullptr, Qt::Window);
        // The parent takes the keyboard back, as no window manager may be there to give it.
        if (hadKeyboard) parent.makeKeyWindow();
    }

    ModalResponse runModal(Window& window) override {
        QWidget* widget = WindowAccess::widget(window);
        const Qt::WindowModality before = widget->windowModality();
        const bool visible = widget->isVisible();
        if (visible) widget->hide();  // modality changes only take effect on show
        widget->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        Session session{&window, &loop, ModalResponseAbort};
        sessions_.push_back(&session);
        // A modal window the user closes ends its session rather than leaving the loop running.
        const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
            WindowWillCloseNotification, &window,
            [this, &window](const Notification&) { stopModal(window, ModalResponseAbort); });
        window.makeKeyAndOrderFront();
        if (!session.done) loop.exec(QEventLoop::DialogExec);
        NotificationCenter::defaultCenter().removeObserver(token);
        std::erase(sessions_, &session);
        if (QWidget* still = WindowAccess::widget(window)) {
            still->hide();
            still->setWindowModality(before);
            if (visible) still->show();
        }
        return session.code;
    }

    void stopModal(Window& window, ModalResponse code) override {
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
            Session* s = *it;
            if (s->window != &window || s->done) continue;
            s->code = code;
            s->done = true;
            s->loop->exit(0);
            return;
        }
    }

private:
    struct Session {
        Window* window;
        QEventLoop* loop;
        ModalResponse code;
        bool done = false;
    };
    std::vector<Session*> sessions_;
};

std::shared_ptr<WindowPresenter>& current() {
    static std::shared_ptr<WindowPresenter> presenter;
    return presenter;
}

}  // namespace

std::shared_ptr<WindowPresenter> makeQtWindowPresenter() {
    return std::make_shared<QtWindowPresenter>();
}

WindowPresenter& WindowPresenter::shared() {
    if (!current()) current() = makeQtWindowPresenter();
    return *current();
}

std::shared_ptr<WindowPresenter> WindowPresenter::setShared(std::shared_ptr<WindowPresenter> presenter) {
    auto previous = std::move(current());
    current() = presenter ? std::move(presenter) : makeQtWindowPresenter();
    return previous;
}

}  // namespace platform
