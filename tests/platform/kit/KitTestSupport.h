// Helpers of the interface kit's tests: windows driven through Qt's own input path (QTest on
// the offscreen platform) and a view that writes down the events it gets.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QTimer>
#include <Qt>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Event.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"

class QWindow;

namespace kittest {

// A shown window with the content area at `contentRect` (screen coordinates) and a unique title.
std::shared_ptr<platform::Window> showWindow(const platform::Rect& contentRect, bool flippedContent = false);

// The window's Qt window (it must have been shown).
QWindow* qtWindow(const platform::Window& window);
// The Qt position of a point of the window's base coordinates.
QPoint qtPoint(const platform::Window& window, platform::Point base);

void click(platform::Window& window, platform::Point base, Qt::KeyboardModifiers modifiers = {},
           Qt::MouseButton button = Qt::LeftButton);
void doubleClick(platform::Window& window, platform::Point base);
void press(platform::Window& window, platform::Point base);
void release(platform::Window& window, platform::Point base);
void moveMouse(platform::Window& window, platform::Point base);
void keyClick(platform::Window& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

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

// Lets Qt deliver what is queued.
void pump();

// Where the tests leave pictures for a person to look at (made on first use).
std::string picturesFolder();

struct SeenEvent {
    platform::EventType type;
    platform::Point inView;
    std::uint32_t modifierFlags;
    int clickCount;
    std::uint16_t keyCode;
    std::string characters;
    std::string charactersIgnoringModifiers;
};

// Records mouse and key events and passes them on unless told to keep them.
class RecordingView : public platform::View {
public:
    explicit RecordingView(const platform::Rect& frame, bool flipped = false, bool keepEvents = true);
    std::vector<SeenEvent> events;
    bool acceptsFirstResponder() const override { return true; }

    void mouseDown(const platform::Event& e) override;
    void mouseDragged(const platform::Event& e) override;
    void mouseUp(const platform::Event& e) override;
    void mouseEntered(const platform::Event& e) override;
    void mouseExited(const platform::Event& e) override;
    void mouseMoved(const platform::Event& e) override;
    void keyDown(const platform::Event& e) override;
    void scrollWheel(const platform::Event& e) override;

private:
    void record(const platform::Event& e);
    bool keep_;
};

}  // namespace kittest
