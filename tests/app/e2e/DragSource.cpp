// A stand-in for the file manager in the end-to-end tests: a small window at a given place that,
// pressed with the mouse, drags the file named on its command line as a text/uri-list.
// Usage: e2e_drag_source FILE X Y
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {
        setText(QFileInfo(path_).fileName());
        setAlignment(Qt::AlignCenter);
        setStyleSheet("background: #ffd54f; border: 2px solid #8d6e00;");
        setWindowTitle("e2e drag source");
        resize(160, 60);
    }

protected:
    // The drag starts on the press itself, so the test only needs to hold the button and move.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("drag finished: %s\n", result == Qt::IgnoreAction ? "ignored" : "accepted");
        std::fflush(stdout);
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE X Y\n", argv[0]);
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(QString(argv[2]).toInt(), QString(argv[3]).toInt());
    source.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
