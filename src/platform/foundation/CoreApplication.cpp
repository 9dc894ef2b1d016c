#include "platform/foundation/CoreApplication.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>

#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform {

struct CoreApplication::Host {
    std::unique_ptr<QCoreApplication> app;
    // Set by whoever posts the notification first, so observers that save state run only once.
    std::atomic<bool> terminationPosted{false};
    ObserverToken terminationObserver = 0;
    QMetaObject::Connection aboutToQuit;
};

CoreApplication::CoreApplication(int& argc, char** argv) : host_(std::make_unique<Host>()) {
    if (!QCoreApplication::instance()) host_->app = std::make_unique<QCoreApplication>(argc, argv);
    // Qt's application object has just taken the person's locale for numbers too.
    Locale::keepProgramNumbersPortable();
    Host* host = host_.get();
    host->terminationObserver = NotificationCenter::defaultCenter().addObserver(
        ApplicationWillTerminateNotification, nullptr,
        [host](const Notification&) { host->terminationPosted = true; });
    host->aboutToQuit =
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [host] {
            if (!host->terminationPosted.exchange(true))
                NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification);
        });
}

CoreApplication::~CoreApplication() {
    QObject::disconnect(host_->aboutToQuit);
    // Without an event loop that quit, the end is told here, while the application object exists.
    if (!host_->terminationPosted.exchange(true)) {
        NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification);
    }
    NotificationCenter::defaultCenter().removeObserver(host_->terminationObserver);
}

bool CoreApplication::exists() {
    return QCoreApplication::instance() != nullptr;
}

}  // namespace platform
