// The launch and quit sequences, the desktop's open requests and the language change.
#include "app/KeloVideoZadodededAppDelegate.h"

#include <unistd.h>

#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "app/DNAppLanguage.h"
#include "app/NXAppController.h"
#include "app/preferences/NXMainSettingController.h"
#include "controls/NXWindowTransition.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Window.h"
#include "platform/system/Workspace.h"
#include "playerModel/NXQVPlayerControl.h"

namespace {

const char* const kHomePage = "https://www.quillora.com/vantrel/";
const char* const kJapaneseHomePage = "https://www.quillora.com/jp/vantrel/";

// The real services. setServices replaces the whole set, and both callers test their function
// first, so a replacement that leaves one empty switches that effect off.
KeloVideoZadodededAppDelegate::Services defaultServices() {
    KeloVideoZadodededAppDelegate::Services services;
    services.launch = [](const std::string& program, const std::vector<std::string>& arguments) {
        // The program's own path goes first, as argv[0], with its arguments after it.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return platform::launchDetached(argv);
    };
    services.openURL = [](const std::string& address) { DNOpenURL(address); };
    return services;
}

}  // namespace

KeloVideoZadodededAppDelegate::KeloVideoZadodededAppDelegate() : services_(defaultServices()) {}

KeloVideoZadodededAppDelegate::~KeloVideoZadodededAppDelegate() = default;

const std::vector<std::string>& KeloVideoZadodededAppDelegate::interfaceLanguageCodes() {
    return DNInterfaceLanguageCodes();
}

// Works in two passes: first each pair of blanks becomes one "-", then each single blank that is
// left. "Dec  3 2017" turns into "Dec-3 2017" and then "Dec-3-2017"; without the first pass the
// day would get two dashes.
std::string KeloVideoZadodededAppDelegate::buildStamp(const std::string& date, const std::string& time) {
    std::string stamp = date;
    for (std::size_t at; (at = stamp.find("  ")) != std::string::npos;) stamp.replace(at, 2, "-");
    for (char& c : stamp) {
        if (c == ' ') c = '-';
    }
    return stamp + " " + time;
}

// --- launch

void KeloVideoZadodededAppDelegate::applicationDidFinishLaunching(platform::Application&) {
    applicationDidFinishLaunching();
}

// The order matters: the support folder is requested before the controller starts, the controller
// has started before it receives stored files, and the window comes to the front last, after the
// menu titles are set.
void KeloVideoZadodededAppDelegate::applicationDidFinishLaunching() {
    DNProfileManager::checkWhetherAppDamaged();
    NXWindowTransition::transition();
    // The stored language list picks the page: a first entry of exactly "ja" gives the Japanese
    // one, while an empty list or an entry such as "ja-JP" gives the general one.
    if (DNSetting::shareSetting()->firstRun()) {
        const platform::Array languages = platform::UserDefaults::standard().arrayForKey(kAppleLanguages);
        const bool japanese = !languages.empty() && languages.front().toString() == "ja";
        if (services_.openURL) services_.openURL(japanese ? kJapaneseHomePage : kHomePage);
    }
    DNCreateDirectory(DNAppSupportFolder());
    // The default output folder is made at first use; a chosen folder that is gone stays gone.
    DNSetting::createLibraryFolderIfNeeded();
    if (appController) appController->onApplicationDidFinishLaunching();
    // Files requested during the launch were only stored; the controller can take them now that
    // its own start has run.
    if (!remoteContentFile_.empty() && appController)
        appController->addFilesFromContentOfFilesWithDelay(remoteContentFile_);
    remoteContentFile_.clear();
    // From here on application_openFiles goes straight to the controller instead of storing.
    isApplicationFinishedLanch_ = true;
    resetMenuBarItemCurrentName();
    // The timer holds only a weak reference, so a delegate destroyed within the 0.75 seconds is
    // neither kept alive nor called.
    std::weak_ptr<KeloVideoZadodededAppDelegate> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(0.75, [weak] {
        if (auto delegate = weak.lock()) delegate->delayCheckMethod();
    });
    DNLog("BUILD DATE:%s", buildStamp(__DATE__, __TIME__).c_str());
    if (window) {
        // Set before the window is shown, so that closing it goes through windowShouldClose from
        // the start. shared_from_this needs a delegate owned by a shared_ptr.
        window->setDelegate(std::static_pointer_cast<platform::WindowDelegate>(shared_from_this()));
        window->makeKeyAndOrderFront();
    }
}

void KeloVideoZadodededAppDelegate::delayCheckMethod() {
    if (!appController || !NXMainSettingController::needToCheckUpdate()) return;
    // Stored before the answer: a check that hangs or fails still counts for the schedule.
    NXMainSettingController::updateCheckUpdateTime();
    appController->checkAppNewVersion();
}

// --- files from the desktop

void KeloVideoZadodededAppDelegate::openFiles(platform::Application&, const std::vector<std::string>& files) {
    application_openFiles(files);
}

void KeloVideoZadodededAppDelegate::application_openFiles(const std::vector<std::string>& files) {
    if (isApplicationFinishedLanch_) {
        if (appController) appController->addFilesFromContentOfFilesWithDelay(files);
    } else {
        remoteContentFile_ = files;
    }
}

bool KeloVideoZadodededAppDelegate::application_openFile(const std::string& path) {
    return DNIsSupportedVideoFile(path);
}

// --- quit

platform::TerminateReply KeloVideoZadodededAppDelegate::applicationShouldTerminate(platform::Application&) {
    return confirmStoppingWork() ? platform::TerminateReply::Now : platform::TerminateReply::Cancel;
}

// Both ways of quitting come through here: closing the window asks in windowShouldClose, and the
// termination that follows asks again in applicationShouldTerminate. workStopConfirmed_ remembers
// the first yes, so the user answers once.
bool KeloVideoZadodededAppDelegate::confirmStoppingWork() {
    if (workStopConfirmed_ || !appController || !appController->hasWorkInProgress()) return true;
    auto alert = platform::Alert::alertWithMessageText(
        platform::localizedString("Quit while converting?"), platform::localizedString("Quit"),
        platform::localizedString("Cancel"), {},
        platform::localizedString(
            "The conversion or loading in progress will be stopped, and the unfinished file "
            "removed. Your list is not kept after quitting."));
    // An answer other than Quit leaves the flag unset, so the next attempt to quit asks again.
    if (alert->runModal() != platform::AlertDefaultReturn) return false;
    workStopConfirmed_ = true;
    appController->stopWorkInProgress();
    return true;
}

bool KeloVideoZadodededAppDelegate::windowShouldClose(platform::Window&) {
    return confirmStoppingWork();
}

void KeloVideoZadodededAppDelegate::windowWillClose(platform::Window&) {
    if (!applicationShouldTerminateAfterLastWindowClosed() || !platform::Application::exists()) return;
    // Put off to the run loop, so the window finishes closing before the quit sequence starts.
    platform::RunLoop::main().perform([] { platform::Application::shared().terminate(); });
}

void KeloVideoZadodededAppDelegate::applicationWillTerminate(platform::Application&) {
    applicationWillTerminate();
}

void KeloVideoZadodededAppDelegate::applicationWillTerminate() {
    // A second call does nothing, so the settings are saved and the players ended once.
    if (quitting_) return;
    quitting_ = true;
    setBugReportFlagWhenTerminate();
    if (appController) {
        // A signal does not ask: the work in progress stops here, before the settings are saved.
        appController->stopWorkInProgress();
        appController->onApplicationWillTerminate();
        appController->player()->terminatePlayers();
    }
}

void KeloVideoZadodededAppDelegate::setBugReportFlagWhenTerminate() {
    platform::UserDefaults::standard().setBool(false, kSafeTerminateKey);
    platform::UserDefaults::standard().synchronize();
}

void KeloVideoZadodededAppDelegate::terminate(platform::MenuItem*) {
    if (platform::Application::exists()) platform::Application::shared().terminate();
}

void KeloVideoZadodededAppDelegate::openHelpDocument(platform::MenuItem*) {
    DNOpenOnlineGuide();
}

// --- language

void KeloVideoZadodededAppDelegate::onAppLanguageChanged(platform::MenuItem* sender) {
    if (!sender) return;
    const auto& codes = interfaceLanguageCodes();
    // The tag is the row's index in the code list, set when the menu was built. Rejecting an index
    // outside the list keeps the lookup below in range.
    if (sender->tag() < 0 || static_cast<std::size_t>(sender->tag()) >= codes.size()) return;
    auto alert = platform::Alert::alertWithMessageText(
        platform::localizedString("Are you sure you want to restart the application now?"),
        platform::localizedString("OK"), platform::localizedString("Cancel"), {},
        platform::localizedString("Language changes take effect in application the next time you open it."));
    const platform::ModalResponse answer = alert->runModal();
    // Saved whatever the answer was: OK restarts now, while Cancel leaves the new language for the
    // next start, as the alert says.
    platform::UserDefaults::standard().setString(codes[static_cast<std::size_t>(sender->tag())],
                                                 kAppCustomizeLanguage);
    platform::UserDefaults::standard().synchronize();
    // Moves the check mark to the item whose tag matches and takes it off the others.
    if (languageMenuItem && languageMenuItem->submenu()) {
        for (const auto& item : languageMenuItem->submenu()->items()) {
            item->setState(item->tag() == sender->tag() ? platform::OnState : platform::OffState);
        }
    }
    if (answer != platform::AlertDefaultReturn) return;
    const std::string bundle = platform::Bundle::main().bundlePath();
    // The helper gets the bundle's path and this process's id. It has to be started while this
    // process still runs, so it comes before terminate().
    const bool started = services_.launch && services_.launch(bundle + "/Contents/fws/appRelauncher",
                                                              {bundle, std::to_string(::getpid())});
    // Without the helper the program stays open, since quitting now would not bring it back.
    if (!started) {
        DNLog("The relauncher could not be started; the language changes at the next start.");
        return;
    }
    if (platform::Application::exists()) platform::Application::shared().terminate();
}
