// Helpers of the progress sheet's tests: the sheet loaded from its interface file, shown on a
// parent window; the desktop requests (power off, open a folder) written down instead of made;
// alerts recorded instead of shown; the end-of-batch notification caught; and the main loop run
// on a virtual clock while real work goes on in other threads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convertAndProfile/progress/NXProgressController.h"
#include "fakes/FakeAlertPresenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Window.h"

namespace progress_test {

// The sheet's controller as the main window controller gets it.
std::shared_ptr<NXProgressController> loadProgressSheet();

// Every test: a parent window, a virtual clock, the desktop requests recorded, the notification
// caught, and the shut-down and open-folder settings off unless the test turns them on.
class ProgressSheetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the main loop (real time, for the worker's hand-overs) until the predicate holds,
    // moving the virtual clock on by `tick` seconds between turns; false after `seconds` of real
    // time.
    bool runUntil(const std::function<bool()>& predicate, double seconds = 60, double tick = 0);
    bool ended() const { return !endObjects.empty(); }

    std::unique_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<NXProgressController> sheet;
    std::vector<std::vector<std::string>> launches;
    std::vector<int> endObjects;
    platform::fakes::ScopedAlertPresenter alerts;

private:
    platform::ObserverToken endObserver_ = 0;
};

}  // namespace progress_test
