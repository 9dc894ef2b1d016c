/*
 * Makes the surroundings each controller test runs in and takes them down again. SetUp registers
 * the panels' interface files, replaces the launcher, makes the virtual clock and the window, then
 * gives the controller its outlets and player before launching it. TearDown goes the other way,
 * ending running work first and dropping the controller, the window and the clock in that order.
 * In between, runUntil drives everything: it turns the real main loop while it moves the virtual
 * clock, and both the batch helper and TearDown wait through it.
 */
#include "ControllerTestSupport.h"

#include <chrono>
#include <mutex>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/DNWebAddresses.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/loaderPanel/DNFileLoaderPanel.h"
#include "controls/DNButton.h"
#include "controls/NXOnOffSwitchControl.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileNode.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "platform/system/Workspace.h"
#include "tableView/NXMediaTableView.h"

namespace apptest {

void ScriptedPlayer::startPlaybackWithNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    startedWith.push_back(node);
    // Set before the post, so an observer that asks isPlayerBegin while it handles the
    // notification already gets true. The started flag stays as it was; a test that needs it sets
    // it by hand.
    begun = true;
    post(NXQVPlayerControlPlaybackWillStart);
}

void ScriptedPlayer::stopPlay() {
    // Counts each call, even one with nothing to stop, while the end notification goes out only if
    // playback had begun. Two stops in a row after one start give stops == 2 and a single
    // notification.
    ++stops;
    if (!begun) return;
    begun = started = paused = false;
    post(NXQVPlayerControlPlaybackDidEnd);
}

void ScriptedPlayer::pauseOrContinue() {
    paused = !paused;
    post(NXQVPlayerControlPlaybackStatusChanged);
}

void ScriptedPlayer::post(const char* notification) {
    platform::NotificationCenter::defaultCenter().post(notification, this);
}

std::shared_ptr<NXAction> CountingStep::action() {
    // shared_from_this needs the step to be owned by a shared_ptr already; a step made on the
    // stack would throw std::bad_weak_ptr here.
    return NXAction::actionWithTarget(shared_from_this(), &CountingStep::run);
}

namespace {

std::shared_ptr<TerminateRecorder>& recorder() {
    static auto made = std::make_shared<TerminateRecorder>();
    return made;
}

// Held while the launcher records a command, so that launches coming from different threads cannot
// damage the vector.
std::mutex launchesLock;

}  // namespace

platform::Application& testApplication() {
    static platform::Application* const app = [] {
        // An application that already exists is used as it is, and one is made only if there is
        // none; either way the recorder becomes its delegate. The argument variables are static so
        // that they outlive this initializer, which runs once.
        if (!platform::Application::exists()) {
            static int argc = 1;
            static char name[] = "app_controller_tests";
            static char* argv[] = {name, nullptr};
            static platform::Application made(argc, argv);
        }
        platform::Application& shared = platform::Application::shared();
        shared.setDelegate(recorder());
        return &shared;
    }();
    return *app;
}

TerminateRecorder& terminateRecorder() {
    return *recorder();
}

void ControllerTest::SetUp() {
    NXRegisterProgressPanelNib();
    NXRegisterProfilePanelNib();
    DNRegisterFileLoaderNib();
    // Records the command line and reports success without starting a program. The lambda holds
    // this fixture's address, so TearDown must put the real launcher back before the fixture is
    // gone.
    platform::Workspace::shared().setLauncher(
        [this](const std::vector<std::string>& argv, platform::ExitHandler) {
            std::lock_guard lock(launchesLock);
            launches.push_back(argv);
            return true;
        });
    auto settings = DNSetting::shareSetting()->appSetting();
    settings->setIsShutdowWhenDone(false);
    settings->setIsOpenFolderWhenDone(false);
    // A launch in a test never asks the maker's server for updates, nor does a check the test
    // starts: the list's address is a closed port on this machine.
    settings->setUpdateCheckMode(4);
    platform::UserDefaults::standard().setString("http://127.0.0.1:9/update.plist", kDNUpdateListAddressKey);

    // Made before the window and the controller, and dropped after both in TearDown, so neither
    // outlives the clock.
    clock = std::make_unique<platform::VirtualClock>();
    window = std::make_shared<platform::Window>(platform::Rect(100, 100, 900, 600));
    window->makeKeyAndOrderFront();
    const auto& content = window->contentView();

    controller = std::make_shared<NXAppController>();
    controller->mainWindow = window;
    controller->tableView = std::make_shared<NXMediaTableView>(platform::Rect(0, 0, 560, 600));
    controller->subWindowTrackView =
        std::make_shared<platform::ImageView>(platform::Rect(570, 300, 320, 240));
    controller->outputFolderField = std::make_shared<platform::TextField>(platform::Rect(570, 560, 320, 22));
    controller->rightAreaBox = std::make_shared<platform::View>(platform::Rect(560, 100, 340, 100));
    controller->playAndStop = std::make_shared<DNButton>(platform::Rect(570, 220, 30, 30));
    controller->pauseAndGoon = std::make_shared<DNButton>(platform::Rect(610, 220, 30, 30));
    controller->capureSnap = std::make_shared<DNButton>(platform::Rect(650, 220, 30, 30));
    controller->openFile = std::make_shared<DNButton>(platform::Rect(690, 220, 30, 30));
    controller->fullScreen = std::make_shared<DNButton>(platform::Rect(730, 220, 30, 30));
    controller->mergeAllButton = std::make_shared<NXOnOffSwitchControl>(platform::Rect(570, 20, 60, 24));
    controller->playedDuration = std::make_shared<platform::TextField>(platform::Rect(570, 260, 80, 18));
    controller->leftDuration = std::make_shared<platform::TextField>(platform::Rect(800, 260, 80, 18));
    // The outlets have different types, so the vector's element type is spelled out to convert
    // each to a plain view.
    for (const std::shared_ptr<platform::View>& view : std::vector<std::shared_ptr<platform::View>>{
             controller->tableView, controller->subWindowTrackView, controller->outputFolderField,
             controller->rightAreaBox, controller->playAndStop, controller->pauseAndGoon,
             controller->capureSnap, controller->openFile, controller->fullScreen, controller->mergeAllButton,
             controller->playedDuration, controller->leftDuration}) {
        content->addSubview(view);
    }
    controller->setPlayer(player);
    // Read only here, after the outlets and the player are in place; a test that wants no launch
    // must clear the flag before this SetUp runs.
    if (launchesController) controller->onApplicationDidFinishLaunching();
}

void ControllerTest::TearDown() {
    // A batch still converting is stopped and waited for while the controller that owns it is
    // alive.
    if (controller->progressController && controller->progressController->isRunning()) {
        controller->progressController->stopAndWaitForEnd();
    }
    // A load still running finishes behind its alerts; answer them so that it can end.
    runUntil([&] {
        // Answers whatever alerts are up on every turn, since a load may raise another after one
        // is answered. The result of the wait is not looked at, so after 60 seconds teardown goes
        // on regardless.
        while (alerts->respondToSheet({})) {
        }
        return !controller->fileLoader || !controller->fileLoader->isLoading();
    });
    clock->advance(1.0);  // lets running sheet and title animations end
    controller.reset();
    window->close();
    window.reset();
    clock.reset();
    platform::Workspace::shared().setLauncher(platform::launchDetached);
    platform::LocalizedStrings::setPreferredLanguages({});
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : {kNotPressentDiffType, NXMergeExistsMediaNodeKey, kAppCustomizeLanguage,
                            kAppleLanguages, kSafeTerminateKey}) {
        defaults.removeObjectForKey(key);
    }
}

bool ControllerTest::runUntil(const std::function<bool()>& predicate, double seconds, double tick) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The predicate is asked before the deadline is, so a condition that already holds gives true
    // without a turn of the loop.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::RunLoop::main().runUntil(predicate, 0.02);
        // Asked again after the turn, so the clock stands still once the condition holds. With a
        // tick of 1.0, ten turns that leave it unmet move virtual time on by ten seconds; a tick
        // of 0 never moves it.
        if (tick > 0 && !predicate()) clock->advance(tick);
    }
    return true;
}

bool ControllerTest::convertTheList(double seconds) {
    int ends = 0;
    // Observing starts before the click, so an end posted during the click itself is counted too.
    // The lambda refers to the local counter, which is why the observer is removed before
    // returning, also after a timeout.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXProgressDidEndNotification, nullptr, [&](const platform::Notification&) { ++ends; });
    controller->onStartConvertClick(nullptr);
    const bool ended = runUntil([&] { return ends > 0; }, seconds, 1.0);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    return ended;
}

void ControllerTest::addThroughList(const std::shared_ptr<NXBasicMediaNode>& node) {
    controller->tableView->addMovieNode(node);
}

void ControllerTest::selectRow(const std::shared_ptr<NXBasicMediaNode>& node, bool append) {
    // The row is looked up by the node's address, so the node must have been given its row
    // beforehand.
    controller->tableView->cellSelected(DNCell::cellOfNode(node.get()), append);
}

std::vector<std::string> ControllerTest::alertMessages() const {
    std::vector<std::string> messages;
    for (const auto& shown : alerts->shown) messages.push_back(shown.messageText);
    return messages;
}

std::shared_ptr<DNFileNode> plainFileNode(const std::string& name) {
    auto node = std::make_shared<DNFileNode>();
    // The path is only text; no file is made for it.
    node->setPath("/media/holiday/" + name);
    node->nodeInfo()->setOutputName(name);
    return node;
}

std::shared_ptr<DNDVDNode> discNode(int titles) {
    auto dvd = std::make_shared<DNDVDNode>();
    for (int i = 0; i < titles; ++i) {
        auto title = std::make_shared<DNDVDTitle>();
        title->setIndex(i);
        // Lengths grow by 60 with each title, so titles can be told apart: discNode(3) gives
        // indexes 0, 1, 2 with lengths 60, 120, 180.
        title->setLength(60 * (i + 1));
        dvd->appendTitle(title);
        title->setParent(dvd);
    }
    return dvd;
}

}  // namespace apptest
