/*
 * Sends input to a test window through Qt and the kittest helpers, pumping after each held move,
 * and records what a view draws by calling its drawRect directly.
 */
#include "ControlsTestSupport.h"

#include <QTest>

namespace controlstest {

using namespace platform;

std::shared_ptr<Window> showWindow(Size contentSize) {
    return kittest::showWindow(Rect({60, 60}, contentSize));
}

void moveHeld(Window& window, Point to) {
    QTest::mouseMove(kittest::qtWindow(window), kittest::qtPoint(window, to));
    kittest::pump();
}

void pressAndMove(Window& window, Point from, const std::vector<Point>& path) {
    kittest::press(window, from);
    for (Point p : path) moveHeld(window, p);
}

void drag(Window& window, Point from, const std::vector<Point>& path) {
    pressAndMove(window, from, path);
    // With an empty path the release falls on the press point, and back() is not called on an
    // empty vector.
    kittest::release(window, path.empty() ? from : path.back());
}

std::unique_ptr<RecordingGraphicsContext> record(View& view) {
    auto context = std::make_unique<RecordingGraphicsContext>(view.isFlipped());
    view.drawRect(*context, view.bounds());
    return context;
}

}  // namespace controlstest
