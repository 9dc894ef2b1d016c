#include "platform/graphics/GuiApplication.h"

#include <QApplication>
#include <QGuiApplication>

#include "platform/foundation/CoreApplication.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

struct GuiApplication::Host {
    // Declared first so that it is destroyed last, after the core host let go of it.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CoreApplication> core;
};

GuiApplication::GuiApplication(int& argc, char** argv) : host_(std::make_unique<Host>()) {
    // A widgets application is a superset of the plain graphical one, so windows can come later.
    if (!QCoreApplication::instance()) host_->app = std::make_unique<QApplication>(argc, argv);
    host_->core = std::make_unique<CoreApplication>(argc, argv);
}

GuiApplication::~GuiApplication() = default;

bool GuiApplication::exists() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool GuiApplication::ensure() {
    if (QCoreApplication::instance()) return exists();
    if (!RunLoop::isMainThread()) return false;
    // Qt keeps references to the argument count and vector for the application's life.
    static int argc = 1;
    static char program[] = "vantrel";
    static char* argv[] = {program, nullptr};
    static GuiApplication* host = new GuiApplication(argc, argv);
    (void)host;
    return exists();
}

}  // namespace platform
