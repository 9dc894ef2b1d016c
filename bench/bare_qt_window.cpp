// The start-up benchmark's baseline: a bare Qt program that shows one empty window, reporting its
// first paint as the program's kit does (VANTREL_REPORT_FIRST_PAINT names a descriptor or a path;
// the line "first-paint <CLOCK_MONOTONIC seconds>" goes there once the window has painted).
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <string>

#include "platform/kit/FirstPaintReport.h"

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (reported_) return;
        reported_ = true;
        const std::string target = platform::firstPaintReportTarget();
        if (target.empty()) return;
        QMetaObject::invokeMethod(
            qApp, [target] { platform::writeFirstPaintReport(target); }, Qt::QueuedConnection);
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
