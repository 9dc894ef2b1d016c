// Helpers of the application shell's tests: the main window controller with its outlets made by
// hand in a shown window (no interface file), a player driver that plays nothing but says what a
// real one would, a step that counts its runs, the alerts answered from a script, and the main
// loop run on the virtual clock while real work (loading, converting) goes on in other threads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Utilities/NXAction.h"
#include "app/NXAppController.h"
#include "fakes/FakeAlertPresenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Application.h"
#include "playerModel/NXQVPlayerControl.h"

namespace platform {
class ImageView;
class TextField;
class View;
class Window;
}  // namespace platform
class DNButton;
class DNDVDNode;
class DNFileNode;
class NXOnOffSwitchControl;

namespace apptest {

// A player driver that starts nothing. It keeps the state a test gives it and posts each of the
// seven player notifications when asked, as a real driver does while it plays.
class ScriptedPlayer : public NXQVPlayerControl {
public:
    bool playable = true;
    bool begun = false;
    bool started = false;
    bool paused = false;
    int mode = 0;
    double time = 0;
    int stops = 0;
    std::vector<std::shared_ptr<NXBasicMediaNode>> startedWith;

    bool canPlay() const override { return playable; }
    bool isPlayerBegin() const override { return begun; }
    bool isPlayerStartedPlaying() const override { return started; }
    bool isPlayerPuased() const override { return paused; }
    int playbackMode() const override { return mode; }
    double currentPlaybackTime() const override { return time; }
    void startPlaybackWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
    void stopPlay() override;
    void pauseOrContinue() override;
    // As the real driver: the position is the place sought until the player tells another.
    void seekToDuration(double seconds) override { time = seconds; }

    void post(const char* notification);
};

// A step an action runs; counts its runs.
class CountingStep : public platform::Object, public std::enable_shared_from_this<CountingStep> {
public:
    void run() { ++runs; }
    int runs = 0;
    std::shared_ptr<NXAction> action();
};

// The application object, made once for the whole program, whose delegate refuses every request
// to terminate and counts them: quitting must never end the test program.
struct TerminateRecorder : platform::ApplicationDelegate {
    int requests = 0;
    platform::TerminateReply applicationShouldTerminate(platform::Application&) override {
        ++requests;
        return platform::TerminateReply::Cancel;
    }
};
platform::Application& testApplication();
TerminateRecorder& terminateRecorder();

// Every test: a virtual clock, scripted alerts, a shown window and the controller with its
// outlets and a scripted player, launched as the delegate launches it; the interface files of
// the sheets it opens are registered, the user defaults it writes are removed afterwards.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the main loop (real time, for other threads' hand-overs) until the predicate holds,
    // moving the virtual clock on by `tick` seconds between turns; false after `seconds`.
    bool runUntil(const std::function<bool()>& predicate, double seconds = 60, double tick = 0.05);
    // Clicks Start and runs the main loop until the batch has ended; false after `seconds`.
    bool convertTheList(double seconds = 60);

    std::vector<std::shared_ptr<NXBasicMediaNode>>& list() const { return *controller->mediaFiles(); }
    // Adds a node through the media list, which asks the controller for its row.
    void addThroughList(const std::shared_ptr<NXBasicMediaNode>& node);
    // Selects the row of the node (appending to the selection or not).
    void selectRow(const std::shared_ptr<NXBasicMediaNode>& node, bool append = false);
    // The message texts of the alerts shown so far.
    std::vector<std::string> alertMessages() const;

    // Whether SetUp launches the controller as the delegate's launch does.
    bool launchesController = true;
    std::unique_ptr<platform::VirtualClock> clock;
    platform::fakes::ScopedAlertPresenter alerts;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<ScriptedPlayer> player = std::make_shared<ScriptedPlayer>();
    std::shared_ptr<NXAppController> controller;
    std::vector<std::vector<std::string>> launches;
};

std::shared_ptr<DNFileNode> plainFileNode(const std::string& name);
std::shared_ptr<DNDVDNode> discNode(int titles);

}  // namespace apptest
