// platform::GuiApplication: the graphical event-loop host (a Qt widgets application). Fonts,
// text and windows need it; drawing into bitmaps alone does not. Construct it once on the main
// thread, before anything else makes a core-only host, and keep it for the process's life. It
// does what CoreApplication does besides (main thread, termination notification).
#pragma once

#include <memory>

namespace platform {

class GuiApplication {
public:
    GuiApplication(int& argc, char** argv);
    ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    // Whether a graphical host exists in this process.
    static bool exists();
    // Makes the graphical host, for the rest of the process, if no host exists yet; returns
    // whether a graphical host exists afterwards (false when a core-only host was made first,
    // which cannot be changed any more).
    static bool ensure();

private:
    struct Host;
    std::unique_ptr<Host> host_;
};

}  // namespace platform
