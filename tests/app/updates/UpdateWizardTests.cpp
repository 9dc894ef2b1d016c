// The interface file "TYTBUpdateForm" on the run loop's virtual clock with the check given by the
// test: the bar's steps, the result, a failure that stops the bar at 50, Cancel and the reset
// 0.3 s later, a reopening while the cancelled opening's check is still out, which address the
// visit button may open; and its layout in every language (its pictures, in progress, with a
// result and after a failure, are left in the pictures folder).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "ControllerTestSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "Utilities/Utilities.h"
#include "app/updates/DNYTBUpdateController.h"
#include "controls/DNLinkButton.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

using Result = DNYTBUpdateController::CheckResult;
using Stage = DNYTBUpdateController::Stage;

namespace {

// A check that answers when the test lets it. Its state outlives the test's handle, since the
// check thread may still be reading it.
class HeldCheck {
public:
    // The result is written before any checker is handed out, so no other thread can be reading it
    // yet.
    explicit HeldCheck(Result result) : state_(std::make_shared<State>()) {
        state_->result = std::move(result);
    }
    // A test that ends early would otherwise leave the check's thread waiting for ever.
    ~HeldCheck() { release(); }
    DNYTBUpdateController::Checker checker() const {
        // The lambda holds the shared state and not this object, so the handle may go away while
        // the check still runs.
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            // Testing the flag covers a release that came before the wait began, as well as a
            // wake-up without one.
            state->released.wait(lock, [&] { return state->open; });
            return state->result;
        };
    }
    // The flag is never cleared, so the second call from the destructor changes nothing, and a
    // check started after the release answers at once.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->released.notify_all();
    }

private:
    struct State {
        Result result;
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

// 99.0 against 1.0 always gives code 1, so the cases differ only in the address the visit button
// would open.
Result newer(const std::string& url = "https://www.quillora.test/download") {
    return DNYTBUpdateController::resultForServerVersion("99.0", "1.0", url);
}
Result upToDate() {
    return DNYTBUpdateController::resultForServerVersion("1.0", "1.0", "https://www.quillora.test/download");
}
// Only the reason is filled in; the code keeps its default, which the wizard treats as a failed
// fetch.
Result failed() {
    Result result;
    result.failureReason = "Could not connect";
    return result;
}

class UpdateWizardTest : public apptest::ControllerTest {
protected:
    void SetUp() override {
        // The flag has to be set before the base set-up runs, since that is where it can take
        // effect.
        launchesController = false;
        ControllerTest::SetUp();
        DNRegisterUpdateFormNib();
        // Loading the interface file fills in the owner, and the wizard under test is taken from
        // there.
        ASSERT_TRUE(platform::Nib::loadNibNamed("TYTBUpdateForm", owner));
        wizard = owner.controller;
    }
    void TearDown() override {
        // A test that stopped half-way may leave the sheet open, so it is closed while the main
        // window still exists.
        if (wizard->isShown()) wizard->cancelUpdateWindow(nullptr);
        ControllerTest::TearDown();
    }
    double bar() const { return wizard->progressIndicator->doubleValue(); }
    bool shows(const std::shared_ptr<platform::View>& view) const { return !view->isHidden(); }
    // The checker goes in first because showing the panel starts the check.
    void open(DNYTBUpdateController::Checker checker) {
        wizard->setChecker(std::move(checker));
        wizard->showUpgradePanel(window);
    }

    DNYTBUpdateOwner owner;
    std::shared_ptr<DNYTBUpdateController> wizard;
};

// The bar gains 10 every 0.1 s of the virtual clock: 0.15 s gives 10, and a further 0.5 s would
// give 60, but it is held at 50 until the check answers. From there 0.45 s brings it to 90, and
// the next step ends the progress stage.
TEST_F(UpdateWizardTest, TheBarRunsToFiftyWhileFetchingThenOnToTheResult) {
    struct Case {
        const char* what;
        Result result;
        bool visitEnabled;
    };
    // The last two are newer versions too, so their button is shown, but it is disabled because
    // their addresses are not web pages.
    const Case cases[] = {
        {"newer", newer(), true},
        {"up to date", upToDate(), false},
        {"newer, download address no web page", newer("javascript:alert(1)"), false},
        {"newer, download address a file", newer("file:///home/user/evil.sh"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldCheck check(c.result);
        open(check.checker());
        EXPECT_EQ(window->attachedSheet(), static_cast<platform::Window*>(wizard->upgradePanel.get()));
        EXPECT_EQ(wizard->stage(), Stage::Progress);
        EXPECT_EQ(wizard->appNameField->stringValue(), DNAppName() + " Update Wizard");
        EXPECT_EQ(wizard->cancelCheckButton->keyEquivalent(), "\r") << "Cancel is the default while it runs";
        EXPECT_EQ(bar(), 0);
        clock->advance(0.15);
        EXPECT_EQ(bar(), 10);
        clock->advance(0.5);
        EXPECT_EQ(bar(), 50) << "the bar waits at 50 for the answer";
        check.release();
        // The clock must stand still during this wait, since the steps that follow are counted
        // from 50.
        ASSERT_TRUE(runUntil([&] { return wizard->checkAnswered(); }, 30, 0));
        clock->advance(0.45);
        EXPECT_EQ(bar(), 90);
        EXPECT_EQ(wizard->stage(), Stage::Progress);
        clock->advance(0.1);
        EXPECT_EQ(wizard->stage(), Stage::Result);
        EXPECT_FALSE(shows(wizard->progressView));
        EXPECT_TRUE(shows(wizard->upgradeInfoView));
        EXPECT_EQ(wizard->upgradeTitle->stringValue(), c.result.title);
        EXPECT_EQ(wizard->cancelPanel->keyEquivalent(), "\r") << "Close is the default once the result shows";
        EXPECT_EQ(shows(wizard->vistWebButton), c.result.code == 1);
        EXPECT_EQ(wizard->vistWebButton->isEnabled(), c.visitEnabled);

        // Launches of the case before would otherwise be counted with this one. The visit action
        // is called directly and not through the button, so the disabled cases also show that the
        // action itself refuses the address.
        launches.clear();
        // Up to date, the sheet offers Close alone; the other addresses are tried and refused.
        if (c.result.code == 1)
            wizard->onVisitWebSite(nullptr);
        else
            wizard->cancelPanel->performClick();
        EXPECT_FALSE(wizard->isShown());
        EXPECT_EQ(window->attachedSheet(), nullptr);
        if (c.visitEnabled) {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0].back(), c.result.downloadURL);
        } else {
            EXPECT_TRUE(launches.empty()) << launches[0].back();
        }
        // The wizard resets its layout 0.3 s after closing; letting that happen here gives the
        // next case a fresh start.
        clock->advance(0.3);
    }
}

// The answer is in before the bar has moved, yet the failure shows only when the bar reaches 50,
// five steps later. After that the bar stays put however long the clock runs, and the sheet
// remains until the user closes it.
TEST_F(UpdateWizardTest, AFailedFetchStopsTheBarAtFiftyWithTheFailureTextAndTheLink) {
    HeldCheck check(failed());
    open(check.checker());
    EXPECT_FALSE(shows(wizard->internetFailed));
    EXPECT_FALSE(shows(wizard->checkManually));
    check.release();
    ASSERT_TRUE(runUntil([&] { return wizard->checkAnswered(); }, 30, 0));
    EXPECT_EQ(wizard->stage(), Stage::Progress) << "the bar first reaches 50";
    clock->advance(0.55);
    EXPECT_EQ(bar(), 50);
    EXPECT_EQ(wizard->stage(), Stage::Failure);
    EXPECT_TRUE(shows(wizard->internetFailed));
    EXPECT_TRUE(shows(wizard->checkManually));
    EXPECT_TRUE(shows(wizard->progressView));
    EXPECT_FALSE(shows(wizard->upgradeInfoView));
    clock->advance(2.0);
    EXPECT_EQ(bar(), 50);
    EXPECT_EQ(window->attachedSheet(), static_cast<platform::Window*>(wizard->upgradePanel.get()))
        << "the sheet waits for the user";

    launches.clear();
    wizard->checkManually->performClick();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].back().rfind("https://", 0), 0u);
    EXPECT_TRUE(wizard->isShown()) << "checking manually keeps the sheet";
    wizard->cancelCheckButton->performClick();
    EXPECT_FALSE(wizard->isShown());
    // The failure texts are hidden by the delayed reset and not by Cancel itself, so the clock has
    // to pass the 0.3 s first.
    clock->advance(0.3);
    EXPECT_FALSE(shows(wizard->internetFailed)) << "reset for the next opening";
    EXPECT_FALSE(shows(wizard->checkManually));
}

// Cancel comes after 0.35 s, when the bar has made three steps and stands at 30. The check is
// still out at that moment and is released only afterwards, so its "newer" answer arrives at a
// closed wizard.
TEST_F(UpdateWizardTest, CancelClosesAtOnceAndTheStoppedCheckShowsNothing) {
    HeldCheck check(newer());
    open(check.checker());
    clock->advance(0.35);
    wizard->cancelCheckButton->performClick();
    EXPECT_FALSE(wizard->isShown());
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(wizard->upgradePanel->isVisible());
    check.release();
    // This gives the check's thread time to deliver its answer, while the bar's clock is left for
    // the next line to move.
    runUntil([] { return false; }, 0.3, 0);
    clock->advance(0.3);
    EXPECT_TRUE(shows(wizard->progressView)) << "back in its progress layout";
    EXPECT_FALSE(shows(wizard->upgradeInfoView));
    EXPECT_FALSE(shows(wizard->internetFailed));
    // Two more seconds would be ample for the remaining steps, so a bar still at 30 shows that its
    // timer was stopped.
    clock->advance(2.0);
    EXPECT_EQ(wizard->stage(), Stage::Closed);
    EXPECT_FALSE(shows(wizard->upgradeInfoView));
    EXPECT_EQ(bar(), 30) << "the bar stopped where Cancel found it";
}

// The first opening's check answers "newer" after the user cancelled it and opened the wizard
// again; the reopened sheet shows its own answer only.
TEST_F(UpdateWizardTest, ACheckLeftFromACancelledOpeningNeverTouchesTheReopenedSheet) {
    HeldCheck old(newer());
    open(old.checker());
    clock->advance(0.35);
    wizard->cancelUpdateWindow(nullptr);
    // Only 0.1 s of the 0.3 s has passed, so the reset from the first opening is still due when
    // the sheet opens again.
    clock->advance(0.1);  // reopened within the reset pause
    HeldCheck current(failed());
    open(current.checker());
    EXPECT_EQ(bar(), 0);
    old.release();
    runUntil([] { return false; }, 0.3, 0);
    // This runs past the time of the old reset and gives the bar its five steps. Had the old
    // answer been accepted, the bar would have gone on beyond 50 towards the result.
    clock->advance(0.6);
    EXPECT_EQ(wizard->stage(), Stage::Progress) << "the old answer continued nothing";
    EXPECT_EQ(bar(), 50);
    current.release();
    ASSERT_TRUE(runUntil([&] { return wizard->checkAnswered(); }, 30, 0));
    // No clock step is needed this time: the bar already waits at 50, so the failure shows as soon
    // as the answer is in.
    EXPECT_EQ(wizard->stage(), Stage::Failure);
    clock->advance(2.0);
    EXPECT_FALSE(shows(wizard->upgradeInfoView));
    // An empty address shows that the old answer did not leave its download address behind either.
    EXPECT_EQ(wizard->upgradeURLReg(), "");
}

// Opened from the window's action and its menu item, once the interface file is there.
TEST_F(UpdateWizardTest, TheWindowsActionOpensTheWizardOnTheMainWindow) {
    // The main window's controller makes a wizard of its own, separate from the fixture's. The
    // tear-down closes only the fixture's, so this one is cancelled here.
    controller->checkNewVersion(nullptr);
    ASSERT_TRUE(controller->u2bUpdateController);
    EXPECT_EQ(window->attachedSheet(),
              static_cast<platform::Window*>(controller->u2bUpdateController->upgradePanel.get()));
    controller->u2bUpdateController->cancelUpdateWindow(nullptr);
}

class UpdateWizardLayoutTest : public layout_checks::LanguageTest {};

TEST_P(UpdateWizardLayoutTest, EveryStageShowsItsWholeText) {
    const std::string language = GetParam();
    // The language is chosen before the interface file is loaded, so that the wizard is built with
    // its texts.
    ASSERT_TRUE(useLanguage());
    platform::VirtualClock clock;
    DNRegisterUpdateFormNib();
    DNYTBUpdateOwner owner;
    ASSERT_TRUE(platform::Nib::loadNibNamed("TYTBUpdateForm", owner));
    DNYTBUpdateController& wizard = *owner.controller;
    const std::string pictures = kittest::picturesFolder() + "/update-wizard-";
    // Checks the layout of the stage now on screen and then saves its picture; stage and language
    // are both in the file name, so no picture replaces another.
    auto picture = [&](const std::string& stage) {
        layout_checks::expectCleanLayout(*wizard.upgradePanel->contentView());
        EXPECT_TRUE(
            wizard.upgradePanel->imageOfWindow(2).savePNG(pictures + stage + "-" + language + ".png"));
    };

    auto held = std::make_shared<HeldCheck>(newer());
    wizard.setChecker(held->checker());
    wizard.showUpgradePanel(nullptr);
    clock.advance(0.3);
    picture("progress");
    // The result is handed over directly, without waiting for the bar, while the held check is
    // still out.
    wizard.endProgressIndecator(newer());
    picture("result");
    wizard.cancelUpdateWindow(nullptr);
    // The check is let go only after the sheet has closed, so its answer belongs to an opening
    // that is over.
    held->release();
    clock.advance(0.3);

    held = std::make_shared<HeldCheck>(failed());
    wizard.setChecker(held->checker());
    wizard.showUpgradePanel(nullptr);
    held->release();
    const bool answered = platform::RunLoop::main().runUntil([&] { return wizard.checkAnswered(); }, 30);
    ASSERT_TRUE(answered);
    // The answer is already in, so five steps of 0.1 s bring the bar to 50 and with it the failure
    // stage.
    clock.advance(0.5);
    ASSERT_EQ(wizard.stage(), Stage::Failure);
    picture("failure");
    wizard.cancelUpdateWindow(nullptr);
    clock.advance(0.3);
}

// Each language of the program becomes a test of its own, so a text that does not fit is reported
// under the language concerned.
INSTANTIATE_TEST_SUITE_P(Languages, UpdateWizardLayoutTest,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
