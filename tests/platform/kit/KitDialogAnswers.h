// Answers a modal dialog of Qt's the way a person would: once it is up, from the event loop.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace kittest {

// Calls `answer` with the modal dialog of type T once it is up (or gives up after two seconds).
template <class T>
void answerWhenShown(std::function<void(T*)> answer) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, answer = std::move(answer)] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        } else if (++*tries > 200) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

}  // namespace kittest
