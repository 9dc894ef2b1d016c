// The start-up benchmark's baseline: a bare Qt program that shows one empty window, reporting its
// first paint as the program's kit does (VANTREL_REPORT_FIRST_PAINT names a descriptor or a path;
// the line "first-paint <CLOCK_MONOTONIC seconds>" goes there once the window has painted).
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

void writeFirstPaintLine(const std::string& target) {
    const bool descriptor = target.find_first_not_of("0123456789") == std::string::npos;
    const int fd = descriptor ? std::atoi(target.c_str())
                              : ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    dprintf(fd, "first-paint %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    ::close(fd);
}

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (reported_) return;
        reported_ = true;
        const char* target = std::getenv("VANTREL_REPORT_FIRST_PAINT");
        if (!target || !*target) return;
        QMetaObject::invokeMethod(
            qApp, [target = std::string(target)] { writeFirstPaintLine(target); }, Qt::QueuedConnection);
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(960, 640);
    window.show();
    return app.exec();
}
