// KeloVideoZadodededAppDelegate: the application's delegate. It runs the launch sequence in a
// fixed order and hands the real work to the main window controller, queues the files the
// desktop asks to open until the window is ready, keeps the menu titles and the Language menu, and
// runs the quit sequence (asking first when a conversion or a load would be cut short). The
// interface file "MainMenu" (MainWindowNib.cpp) makes the window, the controller and the menus and
// sets the outlets below. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Application.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Window.h"

namespace platform {
class Control;
class Menu;
class MenuItem;
class Window;
}  // namespace platform
class NXAppController;

inline constexpr const char* kAppCustomizeLanguage = "kAppCustomizeLanguage";
inline constexpr const char* kAppleLanguages = "AppleLanguages";
inline constexpr const char* kSafeTerminateKey = "keyKeloConvertDidSafeTerminate_0.0";

class KeloVideoZadodededAppDelegate : public platform::ApplicationDelegate,
                                      public platform::WindowDelegate,
                                      public platform::NibOwner,
                                      public std::enable_shared_from_this<KeloVideoZadodededAppDelegate> {
public:
    // What the delegate does outside itself, replaced in tests.
    struct Services {
        // Starts a program with arguments without waiting; false when it could not start.
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> launch;
        // Opens a web address in the user's browser.
        std::function<void(const std::string& address)> openURL;
    };

    // KeloVideoZadodededAppDelegate.cpp: launch, opened files, the Language menu's choice and quit
    KeloVideoZadodededAppDelegate();
    ~KeloVideoZadodededAppDelegate() override;

    void setServices(Services services) { services_ = std::move(services); }

    // --- platform::ApplicationDelegate
    void applicationDidFinishLaunching(platform::Application& app) override;
    void openFiles(platform::Application& app, const std::vector<std::string>& files) override;
    platform::TerminateReply applicationShouldTerminate(platform::Application& app) override;
    void applicationWillTerminate(platform::Application& app) override;
    // --- the main window: closing it quits, after the same question as quitting
    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;

    // The launch sequence without the application object (tests).
    void applicationDidFinishLaunching();
    void application_openFiles(const std::vector<std::string>& files);
    // Whether the path is a video file the program takes; adds nothing.
    static bool application_openFile(const std::string& path);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    void applicationWillTerminate();
    void delayCheckMethod();
    void onAppLanguageChanged(platform::MenuItem* sender);
    void setBugReportFlagWhenTerminate();
    void openHelpDocument(platform::MenuItem* sender);
    void terminate(platform::MenuItem* sender);
    // The eleven codes of the Language menu, "Default" first.
    static const std::vector<std::string>& interfaceLanguageCodes();
    // "Dec 13 2017" and "12:15:57" → "Dec-13-2017 12:15:57"; a one-digit day written with two
    // blanks gets a single "-".
    static std::string buildStamp(const std::string& date, const std::string& time);

    // KeloVideoZadodededAppDelegate+Menus.cpp: the menu titles and the Language menu
    void resetMenuBarItemCurrentName();

    const std::vector<std::string>& remoteContentFile() const { return remoteContentFile_; }
    bool isApplicationFinishedLanch() const { return isApplicationFinishedLanch_; }

    // --- outlets, set by the interface file
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<NXAppController> appController;
    std::shared_ptr<platform::MenuItem> aboutMainMenuBarItem;
    std::shared_ptr<platform::MenuItem> quiteMainMenuBarItem;
    std::shared_ptr<platform::MenuItem> helpMainMenuBarItem;
    // The Language item, once added.
    std::shared_ptr<platform::MenuItem> languageMenuItem;

private:
    // KeloVideoZadodededAppDelegate.cpp
    // Asks before work in progress would be cut short, and stops it when the user agrees; false
    // when the user keeps it running.
    bool confirmStoppingWork();

    Services services_;
    std::vector<std::string> remoteContentFile_;
    bool isApplicationFinishedLanch_ = false;
    bool quitting_ = false;
    bool workStopConfirmed_ = false;
};

// Registers the interface file "MainMenu" (the main window, its controller and the menu bar),
// loaded with the delegate as owner; once is enough.
void NXRegisterMainMenuNib();
