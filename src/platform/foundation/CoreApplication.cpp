#include "platform/foundation/CoreApplication.h"

#include <QCoreApplication>

namespace platform {

struct CoreApplication::Host {
    std::unique_ptr<QCoreApplication> app;
};

CoreApplication::CoreApplication(int& argc, char** argv) : host_(std::make_unique<Host>()) {
    if (!QCoreApplication::instance()) host_->app = std::make_unique<QCoreApplication>(argc, argv);
}

CoreApplication::~CoreApplication() = default;

bool CoreApplication::exists() { return QCoreApplication::instance() != nullptr; }

}  // namespace platform
