// DNYTBUpdateController: the update wizard, a sheet on the main window that shows a progress bar
// while the update list is fetched, then says whether a newer version exists and offers its
// download page; and the silent launch-time test. The fetch runs on a detached thread of its
// own; the bar's steps and every change of the sheet run on the main loop. Each opening starts a
// new check with its own stop flag, and only the check of the current opening may touch the
// sheet, so a check left from a cancelled opening never reaches a reopened one. The interface
// file "TYTBUpdateForm" builds it for its owner, the main window controller. Main thread only,
// except the class-level checks, which block the calling thread for the fetch.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/kit/Forward.h"
#include "platform/kit/Nib.h"

class DNLinkButton;

// The two texts a result can show (their translations are looked up when shown).
inline constexpr const char* kDNNewVersionText =
    "New version is available for this application. We recommend that you upgrade to the latest version "
    "with optimized functionality.";
inline constexpr const char* kDNLatestVersionText = "You are using the latest version of this application.";

class DNYTBUpdateController : public std::enable_shared_from_this<DNYTBUpdateController> {
public:
    // What one check found: -1 the list could not be had, 1 a newer version, 0 up to date.
    struct CheckResult {
        int code = -1;
        std::string title;        // the text the result view shows
        std::string downloadURL;  // "DownloadURLReg"; empty when absent
        std::string failureReason;
    };
    // Runs on the check thread.
    using Checker = std::function<CheckResult()>;
    enum class Stage { Closed, Progress, Result, Failure };

    DNYTBUpdateController();

    // Fetches the list and answers whether it names a newer version than the running one; false
    // on any failure, whose reason goes to `failureReason` when given. Blocks for the fetch.
    static bool hasNewVersion(std::string* failureReason = nullptr);
    // "CFBundleShortVersionString" of the bundle.
    static std::string getcurrentVersion();
    // Fetches the list and compares (blocks for the fetch).
    static CheckResult checkServerInformation();
    // The comparison alone: versions compare part by part, a missing part counting as 0.
    static CheckResult resultForServerVersion(const std::optional<std::string>& serverVersion,
                                              const std::string& runningVersion,
                                              const std::optional<std::string>& downloadURL);

    // The check each opening runs; the real fetch unless a test gives another.
    void setChecker(Checker checker) { checker_ = std::move(checker); }

    void showUpgradePanel(const std::shared_ptr<platform::Window>& window);
    void endProgressIndecator(const CheckResult& result);
    void resetUpgradePanel();
    void cancelUpdateWindow(platform::Control* sender);
    // Opens the download page, when it is an http or https address, and closes the sheet.
    void onVisitWebSite(platform::Control* sender);
    void onCheckManually(platform::Control* sender);
    void upgradeSheetDidEnd();

    Stage stage() const { return stage_; }
    bool isShown() const { return stage_ != Stage::Closed; }
    // Whether the current opening's check has answered.
    bool checkAnswered() const { return check_ && check_->result.has_value(); }
    const std::string& upgradeURLReg() const { return upgradeURLReg_; }
    void setUpgradeURLReg(const std::string& address) { upgradeURLReg_ = address; }

    // Outlets, set by the interface file. Both views fill the panel; one shows at a time.
    std::shared_ptr<platform::Panel> upgradePanel;
    std::shared_ptr<platform::ProgressIndicator> progressIndicator;
    std::shared_ptr<platform::TextField> internetFailed;
    std::shared_ptr<platform::Button> cancelCheckButton;
    std::shared_ptr<platform::Button> cancelPanel;
    std::shared_ptr<platform::Button> vistWebButton;
    std::shared_ptr<DNLinkButton> checkManually;
    std::shared_ptr<platform::View> progressView;
    std::shared_ptr<platform::View> upgradeInfoView;
    std::shared_ptr<platform::TextField> appNameField;
    std::shared_ptr<platform::TextField> upgradeTitle;

private:
    struct Check {
        std::atomic<bool> exitCheckNewVersion{false};
        std::optional<CheckResult> result;  // main thread only
        int step = 0;
    };

    void startCheckThread(const std::shared_ptr<Check>& check);
    void scheduleStep(const std::shared_ptr<Check>& check);
    void step(const std::shared_ptr<Check>& check);
    void checkDidAnswer(const std::shared_ptr<Check>& check, CheckResult result);
    bool isCurrent(const std::shared_ptr<Check>& check) const;
    void showCheckFailure();
    void endSheet();

    Checker checker_;
    std::shared_ptr<Check> check_;
    std::string upgradeURLReg_;
    Stage stage_ = Stage::Closed;
};

// Who loads "TYTBUpdateForm": it gets the controller.
class DNYTBUpdateOwner : public platform::NibOwner {
public:
    std::shared_ptr<DNYTBUpdateController> controller;
};

// Registers the interface file "TYTBUpdateForm"; once is enough.
void DNRegisterUpdateFormNib();
