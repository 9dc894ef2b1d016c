// platform::CoreApplication: owns the process's event-loop host (a Qt core application) when no
// graphical application has been made. Construct it once, on the main thread, before anything
// uses RunLoop::main(); it marks the calling thread as the main thread. When the event loop is
// quitting it posts ApplicationWillTerminateNotification, once, unless that was posted already.
#pragma once

#include <memory>

namespace platform {

class CoreApplication {
public:
    CoreApplication(int& argc, char** argv);
    ~CoreApplication();
    CoreApplication(const CoreApplication&) = delete;
    CoreApplication& operator=(const CoreApplication&) = delete;

    // Whether an event-loop host exists in this process (made by us or by the interface kit).
    static bool exists();

private:
    struct Host;
    std::unique_ptr<Host> host_;
};

}  // namespace platform
