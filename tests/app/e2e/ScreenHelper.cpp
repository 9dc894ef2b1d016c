// Stands in for what the screen-recording tests need around the program:
//   screen_helper quadrants X Y W H   a borderless window at that place whose quarters are red,
//                                     green (top), blue, white (bottom), with a frame counter on a
//                                     black strip at the top that counts up 20 times a second
//   screen_helper close WINDOW        asks a window to close as a window manager's close button
//                                     does (WM_DELETE_WINDOW)
//   screen_helper disc FOLDER FREE    a small filesystem over FOLDER with only FREE bytes left;
//                                     prints the path to write into (or "no disc: " and why) and
//                                     keeps the filesystem until its standard input closes
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/MountedFolder.h"

// After Qt's headers: Xlib's macros (Bool, Status, ...) would break them.
#include <X11/Xlib.h>

namespace {

class Quadrants : public QWidget {
public:
    Quadrants() {
        setWindowFlags(Qt::FramelessWindowHint);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        timer->start(50);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, QColor(255, 0, 0));
        p.fillRect(w, 0, width() - w, h, QColor(0, 200, 0));
        p.fillRect(0, h, w, height() - h, QColor(0, 0, 255));
        p.fillRect(w, h, width() - w, height() - h, QColor(255, 255, 255));
        p.fillRect(w - 50, 4, 100, 24, Qt::black);
        p.setPen(Qt::white);
        p.drawText(QRect(w - 50, 4, 100, 24), Qt::AlignCenter, QString::number(frame_));
    }

private:
    int frame_ = 0;
};

int closeWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int holdNearlyFullDisc(const std::string& folder, std::size_t freeBytes) {
    const auto disc = vantrel::testing::MountedFolder::nearlyFull(folder, std::size_t{4} << 20, freeBytes);
    std::cout << (disc.whyNot().empty() ? disc.path() : "no disc: " + disc.whyNot()) << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "close") return closeWindow(std::strtoul(argv[2], nullptr, 0));
    if (argc == 4 && std::string(argv[1]) == "disc") return holdNearlyFullDisc(argv[2], std::strtoul(argv[3], nullptr, 0));
    if (argc != 6 || std::string(argv[1]) != "quadrants") {
        std::fprintf(stderr, "usage: %s quadrants X Y W H | close WINDOW | disc FOLDER FREE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    Quadrants window;
    window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    window.show();
    return app.exec();
}
