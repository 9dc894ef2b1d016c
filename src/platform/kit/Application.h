// platform::Application: the graphical program as a whole: its delegate, the main menu, the
// launch sequence (with the files the desktop asked it to open, which arrive as command-line
// arguments, or from later launches when it runs once per user), modal sessions and termination.
// One per process, made on the main thread before any window; Application::shared() makes one on
// first use when main did not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Forward.h"
#include "platform/kit/Forward.h"
#include "platform/kit/ModalResponse.h"

namespace platform {

enum class TerminateReply { Cancel = 0, Now = 1, Later = 2 };

// Every operation is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(Application&) {}
    virtual void applicationDidFinishLaunching(Application&) {}
    // Files to open, absolute paths of files that exist; called between the two above, and
    // later for the files of each later launch when the program runs once per user.
    virtual void openFiles(Application&, const std::vector<std::string>&) {}
    virtual TerminateReply applicationShouldTerminate(Application&) { return TerminateReply::Now; }
    virtual void applicationWillTerminate(Application&) {}
};

class Application {
public:
    // Makes the graphical host unless one exists. `argv` is kept for arguments().
    // With an `instanceName` the program runs once per user (see InstanceChannel): when a copy of
    // that name is running it gets the files of the arguments, and this one only has to stop.
    Application(int& argc, char** argv, const std::string& instanceName = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& shared();
    static bool exists();

    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }

    // The menu bar's model: each item's submenu is one menu of the bar. Windows that show the
    // main menu follow changes made through setMainMenu.
    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    void setMainMenu(std::shared_ptr<Menu> menu);

    // The program's arguments after its name, as Qt left them.
    const std::vector<std::string>& arguments() const { return arguments_; }
    // The files named by arguments: options (starting with '-') are skipped until "--", file://
    // addresses are decoded, relative paths are taken from the working folder, and names of
    // things that do not exist are reported on stderr and left out.
    static std::vector<std::string> filesFromArguments(const std::vector<std::string>& arguments);

    // Whether a running copy took the files: the delegate then hears nothing and run() returns 0
    // at once, before any window is made.
    bool handedToRunningCopy() const { return handedOver_; }

    // Tells the delegate it will launch, hands it the files of the arguments, and tells it it
    // has launched. Done once; run() does it when it has not been done.
    void finishLaunching();
    bool isRunning() const { return launched_; }
    // Runs the event loop until terminate; returns the exit status.
    int run();
    // Asks the delegate; on Now it is told it will terminate, ApplicationWillTerminateNotification
    // is posted and the event loop ends. Later waits for replyToApplicationShouldTerminate.
    void terminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    // Ends the program in order without asking the delegate first: it is told it will terminate,
    // the notification is posted and the event loop ends. What a termination signal asks for.
    void terminateWithoutAsking();
    // From now on SIGTERM, SIGINT and SIGHUP call terminateWithoutAsking on the main thread
    // (ApplicationSignals.cpp).
    void terminateOnSignals();

    // Modal sessions, through WindowPresenter.
    ModalResponse runModalForWindow(Window& window);
    void stopModalWithCode(ModalResponse code);
    void stopModal() { stopModalWithCode(ModalResponseStop); }
    void abortModal() { stopModalWithCode(ModalResponseAbort); }
    Window* modalWindow() const { return modalWindows_.empty() ? nullptr : modalWindows_.back(); }

    // The window that has the keyboard, or null.
    Window* keyWindow() const;
    static void beep();
    // Asks the desktop to draw the user's eye to the program (the window manager's urgency hint on
    // every visible window). A critical request lasts until the program is active; an
    // informational one the desktop may let go by itself. Nothing happens while the program is
    // active already.
    enum class AttentionRequest { Critical = 0, Informational = 10 };
    void requestUserAttention(AttentionRequest kind);
    // The plain text on the clipboard; empty when it holds none.
    static std::string pasteboardString();
    static void setPasteboardString(const std::string& text);

private:
    Application();
    void willTerminate();
    void runOncePerUser(const std::string& instanceName);
    void receiveFiles(const std::vector<std::string>& files);

    std::unique_ptr<GuiApplication> host_;
    std::weak_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Menu> mainMenu_;
    std::vector<std::string> arguments_;
    std::vector<Window*> modalWindows_;
    std::unique_ptr<InstanceChannel> instanceChannel_;
    // Files waiting for the launch: those of the arguments, then those later launches sent.
    std::vector<std::string> launchFiles_;
    bool handedOver_ = false;
    bool launched_ = false;
    bool terminating_ = false;
    bool willTerminateSent_ = false;
};

}  // namespace platform
