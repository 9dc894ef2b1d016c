/*
 * Sets up and takes down the surroundings of a progress sheet test. SetUp replaces the shared
 * launcher, turns two shared settings off and subscribes to the end notification before it loads
 * the sheet through a short-lived nib owner. Launches and end codes collect in the fixture's
 * vectors while runUntil turns the main loop.
 */
#include "ProgressSheetTestSupport.h"

#include <chrono>
#include <mutex>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "platform/kit/Nib.h"
#include "platform/system/Workspace.h"

namespace progress_test {

namespace {

class PanelOwner : public NXProgressPanelOwner {
public:
    void setProgressController(std::shared_ptr<NXProgressController> controller) override {
        controller_ = std::move(controller);
    }
    std::shared_ptr<NXProgressController> controller_;
};

std::mutex launchesLock;

}  // namespace

std::shared_ptr<NXProgressController> loadProgressSheet() {
    NXRegisterProgressPanelNib();
    // The owner dies with this call; the returned shared pointer keeps the controller alive.
    PanelOwner owner;
    if (!platform::Nib::loadNibNamed("NXProgressPanel", owner)) return nullptr;
    return owner.controller_;
}

void ProgressSheetTest::SetUp() {
    // Starts nothing: true reports success, and the exit handler is dropped, so no exit status
    // follows.
    platform::Workspace::shared().setLauncher(
        [this](const std::vector<std::string>& argv, platform::ExitHandler) {
            std::lock_guard lock(launchesLock);
            launches.push_back(argv);
            return true;
        });
    auto settings = DNSetting::shareSetting()->appSetting();
    settings->setIsShutdowWhenDone(false);
    settings->setIsOpenFolderWhenDone(false);
    endObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        NXProgressDidEndNotification, nullptr, [this](const platform::Notification& n) {
            // This form of any_cast gives null instead of throwing; -1 is then recorded, so
            // ended() still turns true.
            const int* object = std::any_cast<int>(&n.object);
            endObjects.push_back(object ? *object : -1);
        });
    clock = std::make_unique<platform::VirtualClock>();
    window = std::make_shared<platform::Window>(platform::Rect(100, 100, 640, 420));
    window->makeKeyAndOrderFront();
    sheet = loadProgressSheet();
    ASSERT_TRUE(sheet);
}

void ProgressSheetTest::TearDown() {
    // The observer captures this, so it must not outlive the fixture.
    platform::NotificationCenter::defaultCenter().removeObserver(endObserver_);
    sheet.reset();
    if (window) window->orderOut();
    window.reset();
    clock.reset();
    platform::Workspace::shared().setLauncher(platform::launchDetached);
}

bool ProgressSheetTest::runUntil(const std::function<bool()>& predicate, double seconds, double tick) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::RunLoop::main().runUntil(predicate, 0.02);
        // The turn may just have met the predicate; another tick would move virtual time past the
        // awaited state.
        if (tick > 0 && !predicate()) clock->advance(tick);
    }
    return true;
}

}  // namespace progress_test
