// The screen recorder's windows on the offscreen platform, where the screen cannot be captured:
// the count-down and its timing, the region frame, the region choice, the settings sheet's values,
// the sound-input menu, the movie names, and what finished, failed and impossible recordings lead to.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "KitTestSupport.h"
#include "Utilities/DNScreenRecorderSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "platform/capture/CaptureDevices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PixelImage.h"
#include "platform/kit/Button.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Screen.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "screenrecord/DNAudioDeviceMenu.h"
#include "screenrecord/DNCountDown.h"
#include "screenrecord/DNRecordFrame.h"
#include "screenrecord/DNSRWindowController.h"
#include "screenrecord/DNScreenRecorder.h"
#include "support/MountedFolder.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

using platform::Point;
using platform::Rect;
using platform::capture::CaptureDevice;
using platform::capture::DeviceKind;

namespace {

// Builds the moment from local wall-clock time, so the file names expected below hold in whatever
// time zone the tests run.
platform::Date localDate(int year, int month, int day, int hour, int minute, int second) {
    return platform::Date{vantrel::testing::localSeconds(year, month, day, hour, minute, second)};
}

// Gives each test a new window controller and a fake presenter that collects the alerts. The
// settings object is the shared one and outlives the test, so a test that changes other values
// than the two set in SetUp has to put them back.
class RecorderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setting = DNSetting::shareSetting()->screenRecordSetting();
        // Both switches are set for every test, because an earlier one may have left them
        // otherwise.
        setting->setOpenRecordMovie(false);
        setting->setAddToConvertList(true);
        controller = DNSRWindowController::create();
        ASSERT_TRUE(controller);
    }
    // Releases the controller while the fake alert presenter is still in place.
    void TearDown() override { controller.reset(); }

    // Declared first and so destroyed last, after the controller that may show alerts.
    platform::fakes::PresenterScope<platform::AlertPresenter, platform::fakes::FakeAlertPresenter> alerts;
    std::shared_ptr<DNScreenRecorderSetting> setting;
    std::shared_ptr<DNSRWindowController> controller;
};

}  // namespace

// A count of 3 shows 3, 2, 1 and ends after three seconds. A count of 0 still shows its 0 for one
// second, hence the lower limit of 1 on the expected time.
TEST(CountDown, ShowsEachNumberForASecondAndTellsItsTargetAfterTheLast) {
    struct Case {
        int number;
        std::vector<int> shown;
    } cases[] = {{3, {3, 2, 1}}, {1, {1}}, {0, {0}}};
    for (const auto& c : cases) {
        // Time moves only through advance, so nothing really waits and the end can be compared
        // exactly.
        platform::VirtualClock clock;
        auto countDown = DNCountDown::countDown();
        countDown->setCountDownNumber(c.number);
        // A negative value means that the action has not been called yet; the loop below runs on
        // that.
        double endedAfter = -1;
        const double start = clock.now();
        countDown->setAction([&] { endedAfter = clock.now() - start; });
        countDown->displayCountdown();
        std::vector<int> shown;
        // The limit of ten rounds keeps a count-down that never ends from hanging the test.
        for (int second = 0; second < 10 && endedAfter < 0; ++second) {
            // Read before the clock moves on, so the list holds the number on show at the start of
            // each second.
            shown.push_back(countDown->countDownNumber());
            EXPECT_TRUE(countDown->isVisible());
            clock.advance(1.0);
        }
        EXPECT_EQ(shown, c.shown) << c.number;
        EXPECT_DOUBLE_EQ(endedAfter, std::max(1, c.number)) << c.number;
        EXPECT_FALSE(countDown->isVisible());
        EXPECT_FALSE(countDown->isCounting());
    }
}

TEST(RegionFrame, DarkensAllButTheRegionOrOutlinesItWithoutACompositorAndTakesNoClicks) {
    // The region in the screen's own points; the second screen lies right of another one.
    const Rect region(100, 80, 320, 240);
    const Rect screens[] = {Rect(0, 0, 1280, 800), Rect(1920, 0, 1280, 800)};
    // A negative inset enlarges the rectangle, so the outline lies around the region and not on
    // it.
    const Rect outline = region.inset(-DNRecordFrame::kOutlineWidth, -DNRecordFrame::kOutlineWidth);
    // With darkening the window covers the whole screen; without it the window is just the region
    // and its outline. The points inside and outside are counted within the window, which is why
    // both screens use the same ones. Outside the region the alpha is 0.3 for the dark veil and
    // 1.0 for the outline.
    struct Case {
        Rect screen;
        bool darkens;
        Rect window;
        Point inside, outside;
        double outsideAlpha;
    } cases[] = {
        {screens[0], true, screens[0], {200, 200}, {20, 20}, 0.3},
        {screens[0], false, outline, {100, 100}, {1, 1}, 1.0},
        {screens[1], true, screens[1], {200, 200}, {20, 20}, 0.3},
        {screens[1], false, outline.offset(1920, 0), {100, 100}, {1, 1}, 1.0},
    };
    for (const auto& c : cases) {
        DNRecordFrame frame(region, c.darkens, c.screen);
        // Clicks have to reach the programs below the frame.
        EXPECT_TRUE(frame.ignoresMouseEvents());
        EXPECT_EQ(frame.frame(), c.window);
        DNFrameViewExt* view = frame.frameView();
        ASSERT_TRUE(view);
        // The clear part has the region's size in both forms, however large the window around it
        // is.
        EXPECT_EQ(view->clearFrame().size, region.size);
        platform::BitmapContext bitmap(c.window.size);
        // Drawing into a bitmap lets the test read the alpha of single pixels without a
        // compositor.
        view->drawRect(bitmap.context(), view->bounds());
        const platform::PixelImage picture = platform::PixelImage::fromImage(bitmap.image());
        // Fully clear, so nothing of the frame lies over the region itself.
        EXPECT_EQ(picture.pixel(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)).alpha, 0)
            << c.darkens;
        EXPECT_NEAR(picture.pixel(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)).alpha,
                    c.outsideAlpha, 0.01)
            << c.darkens;
    }
}

// The hour is taken modulo 12, so noon and midnight are written 00 and not 12: 15:07:09 becomes
// "PM 03.07.09", 0:05 becomes "AM 00.05.00" and 12:00:59 becomes "PM 00.00.59".
TEST(RecordingNames, DatedInTheTwelveHourClockAndMadeUniqueInTheFolder) {
    const std::pair<platform::Date, const char*> cases[] = {
        {localDate(2013, 5, 4, 15, 7, 9), "Kelo Screen Recorder 2013-05-04 at PM 03.07.09.mov"},
        {localDate(2026, 12, 13, 0, 5, 0), "Kelo Screen Recorder 2026-12-13 at AM 00.05.00.mov"},
        {localDate(2026, 1, 2, 12, 0, 59), "Kelo Screen Recorder 2026-01-02 at PM 00.00.59.mov"},
    };
    // The locale is passed in, so the names do not follow the settings of the machine.
    for (const auto& [date, name] : cases)
        EXPECT_EQ(DNSRWindowController::recordingFileName(date, "en_US"), name);

    // TMPDIR has to be set and the folder free of these names; files left from an earlier run
    // would shift the numbers expected below.
    const auto folder = std::filesystem::path(std::getenv("TMPDIR")) / "names";
    std::filesystem::create_directories(folder);
    const std::string name = cases[0].second;
    // Cuts off the four characters of ".mov", because the number goes before the ending.
    const std::string stem = name.substr(0, name.size() - 4);
    const std::vector<std::string> expected = {name, stem + " (1).mov", stem + " (2).mov"};
    for (const auto& want : expected) {
        const std::string path = DNUniqueFilePath(folder.string(), name);
        EXPECT_EQ(path, (folder / want).string());
        // Creating the file is what makes the name taken, so the next round has to move on to the
        // next number.
        std::ofstream(path) << "taken";
    }
}

TEST(AudioDeviceMenu, NoneFirstThenTheInputsWithTheChosenOneSelected) {
    // The system audio driver is in this list but must not appear in the menu. The microphone's
    // identifier occurs twice, and both entries are kept.
    const std::vector<CaptureDevice> devices = {
        {"pulse:mic", "Microphone", DeviceKind::SoundInput},
        {DNSystemAudioDriverUniqueID, "System Audio", DeviceKind::SoundInput},
        {"pulse:monitor", "Monitor of Speakers", DeviceKind::SoundInput},
        {"pulse:mic", "Microphone again", DeviceKind::SoundInput},
    };
    // The indexes count the separator: None is 0, the separator 1, and the inputs start at 2. Of
    // the two entries with the same identifier the later one is selected, at 4. A chosen input
    // that is no longer there falls back to None.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {std::nullopt, 0}, {"pulse:monitor", 3}, {"pulse:mic", 4}, {"pulse:unplugged", 0}};
    for (const auto& [chosen, selected] : cases) {
        const DNAudioDeviceMenu built = DNBuildAudioDeviceMenu(devices, chosen);
        std::vector<std::string> titles;
        for (const auto& item : built.menu->items())
            titles.push_back(item->isSeparatorItem() ? "-" : item->title());
        EXPECT_EQ(titles, (std::vector<std::string>{"None", "-", "Microphone", "Monitor of Speakers",
                                                    "Microphone again"}));
        EXPECT_EQ(built.selectedIndex, selected) << chosen.value_or("none");
        // None carries no identifier at all, which is how it is told from a real input.
        EXPECT_FALSE(DNAudioDeviceUniqueID(*built.menu->itemAtIndex(0)));
        EXPECT_EQ(DNAudioDeviceUniqueID(*built.menu->itemAtIndex(3)), "pulse:monitor");
    }
}

TEST_F(RecorderWindow, WithoutAScreenToCaptureSaysWhyMakesNoEngineAndGoesAway) {
    controller->window()->makeKeyAndOrderFront();
    int disappeared = 0;
    // The observer writes to a local variable, so it must be removed before the test returns.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DNScreenRecorderWillDisappear, nullptr, [&](const platform::Notification&) { ++disappeared; });
    controller->createCaptureRecorder();
    EXPECT_FALSE(controller->screenRecorder());
    // Stops the test here if there is no alert, since the next lines read the first one.
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "Screen Record Unavailable!");
    EXPECT_NE(alerts->shown[0].informativeText.find("no X display"), std::string::npos);
    EXPECT_EQ(alerts->shown[0].sheetParent, controller->window().get());
    alerts->respondToSheet({});
    // The window goes away after the sheet is answered, which may take some turns of the main
    // loop.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return disappeared > 0; }, 5));
    EXPECT_FALSE(controller->window()->isVisible());
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ScreenRecorderRegion, ComesFromTheScreenItWasChosenOnInPixelsOfTheWholeDesktop) {
    // Screens as the window system places them (points from the desktop's top-left, y down) and
    // regions in each screen's own points (from its lower-left, y up).
    using platform::capture::ScreenArea;
    // The vertical axis is turned over within the screen: a region 240 high at 80 from the bottom
    // of a 1080-high screen starts at 1080 - 80 - 240 = 760 from the top. The screen's own origin
    // is then added, so x becomes 1920 + 100 = 2020. At two pixels a point everything is doubled
    // at the end: (1920 + 100) * 2 = 4040 and (800 - 80 - 240) * 2 = 960. An empty region stands
    // for the whole screen, and parts beyond the screen's edge are cut off.
    struct Case {
        const char* what;
        Rect screen;
        double scale;
        Rect region;
        ScreenArea area;
    } cases[] = {
        {"the only screen", Rect(0, 0, 1920, 1080), 1, Rect(100, 80, 320, 240), {100, 760, 320, 240}},
        {"a screen right of another",
         Rect(1920, 0, 1920, 1080),
         1,
         Rect(100, 80, 320, 240),
         {2020, 760, 320, 240}},
        {"the whole of a screen right of another",
         Rect(1920, 0, 1920, 1080),
         1,
         Rect(),
         {1920, 0, 1920, 1080}},
        {"a region partly left of its screen",
         Rect(1920, 0, 1920, 1080),
         1,
         Rect(-50, 10, 200, 100),
         {1920, 970, 150, 100}},
        {"a screen below another", Rect(0, 1080, 1920, 1080), 1, Rect(0, 0, 200, 100), {0, 2060, 200, 100}},
        {"two pixels a point", Rect(1920, 0, 1280, 800), 2, Rect(100, 80, 320, 240), {4040, 960, 640, 480}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DNScreenRecorder::screenAreaForRegion(c.region, c.screen, c.scale), c.area) << c.what;
}

TEST_F(RecorderWindow, ARegionEqualToTheScreenOrEmptyRecordsTheWholeScreen) {
    const Rect screen = DNSRWindowController::mainScreenBounds();
    // A new controller starts with the whole screen before anything has been chosen.
    EXPECT_EQ(controller->recordRegion(), screen);
    EXPECT_EQ(controller->recordRegionField->stringValue(), DNSRWindowController::regionSizeText(screen));
    // A null text means the size of the whole screen, which depends on the platform the test runs
    // on. The last selection sticks out 50 points to the left, so it is cut from 200 to 150 wide
    // and starts at 0.
    struct Case {
        Rect selection, region;
        int fullscreen;
        const char* shown;
    } cases[] = {
        {Rect(100, 80, 320, 240), Rect(100, 80, 320, 240), 0, "320x240"},
        {screen, screen, 1, nullptr},
        {Rect(), screen, 1, nullptr},
        {Rect(-50, 10, 200, 100), Rect(0, 10, 150, 100), 0, "150x100"},
    };
    // The cases share one controller, so the full-screen box has to be switched on and also off
    // again.
    for (const auto& c : cases) {
        DNAreaSelectWindow selector(screen);
        // Sets the selection directly where a user would drag it, then reports it through the
        // controller's usual handler.
        selector.selectView()->setSelectionArea(c.selection);
        controller->onAreaSelectDidFinished(&selector);
        EXPECT_EQ(controller->recordRegion(), c.region);
        EXPECT_EQ(controller->fullscreen->state(), c.fullscreen);
        EXPECT_EQ(controller->recordRegionField->stringValue(),
                  c.shown ? c.shown : DNSRWindowController::regionSizeText(screen));
    }
}

TEST_F(RecorderWindow, TheRegionWindowStartsFromTheRegionChosenBefore) {
    const Rect screen = DNSRWindowController::mainScreenBounds();
    const Rect chosen(100, 80, 320, 240);
    // For the whole screen the expected rectangle is 800 by 600 in the middle; on a screen of 1280
    // by 800 it would start at 240, 100.
    for (const auto& [region, shown] :
         {std::pair{chosen, chosen},
          // The whole screen leaves the window its own first rectangle.
          std::pair{screen, Rect((screen.width() - 800) / 2, (screen.height() - 600) / 2, 800, 600)}}) {
        // Plays the part of the earlier choice; the window under test is the one that
        // onSetRecordRegion opens afterwards.
        DNAreaSelectWindow earlier(screen);
        earlier.selectView()->setSelectionArea(region);
        controller->onAreaSelectDidFinished(&earlier);
        controller->onSetRecordRegion(nullptr);
        ASSERT_TRUE(controller->screenAreaSelector());
        EXPECT_EQ(controller->screenAreaSelector()->selectionArea(), shown);
        // Hidden so that the next round does not start with this window still on show.
        controller->screenAreaSelector()->orderOut();
    }
}

TEST_F(RecorderWindow, ARecordingsFolderThatTakesNoFilesIsRefusedWhenChosenAndBeforeTheCountDown) {
    const auto readOnly =
        vantrel::testing::MountedFolder::readOnly(vantrel::testing::makeTempFolder("read-only"));
    // Where no such folder can be made the test is skipped with the reason, not failed.
    if (!readOnly.whyNot().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
    vantrel::testing::noteWeakerForm(readOnly.weakerForm());
    // Kept for two uses: to show that the refused choice changed nothing, and to restore the
    // shared setting at the end.
    const std::string before = setting->targetFolder();
    controller->window()->makeKeyAndOrderFront();
    controller->onSettingClick(nullptr);
    platform::fakes::ScopedFilePanelPresenter panels;
    // The fake panel answers as a user who picks the read-only folder and confirms.
    panels->answers = {{true, {readOnly.path()}}};
    controller->onBrowseOutputFolder(nullptr);
    EXPECT_EQ(setting->targetFolder(), before);
    EXPECT_EQ(controller->targetFolder->stringValue(), before);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "The output folder cannot be written to.");
    // The alert belongs to the settings panel here, but to the main window further down, where the
    // settings sheet has been closed.
    EXPECT_EQ(alerts->shown[0].sheetParent, controller->settingPannel.get());
    controller->onSettingPannelOKClick(nullptr);

    // A folder stored earlier that has become read-only since.
    setting->setTargetFolder(readOnly.path());
    controller->onStartRecord(nullptr);
    // The folder is checked before the count-down, so the recorder is still idle and no count-down
    // window was made.
    EXPECT_EQ(controller->recorderState(), DNSRWindowController::Idle);
    EXPECT_FALSE(controller->countDownWindow());
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[1].messageText, "The output folder cannot be written to.");
    EXPECT_EQ(alerts->shown[1].sheetParent, controller->window().get());
    setting->setTargetFolder(before);
}

TEST_F(RecorderWindow, SettingsSheetStoresWholeFrameRatesAndCountDownsOfAtLeastOne) {
    controller->window()->makeKeyAndOrderFront();
    controller->onSettingClick(nullptr);
    ASSERT_EQ(controller->window()->attachedSheet(), controller->settingPannel.get());
    EXPECT_EQ(controller->sessionPreset->numberOfItems(), 9);
    EXPECT_EQ(controller->sessionPreset->itemTitleAtIndex(2), "High");
    EXPECT_EQ(controller->sessionPreset->indexOfSelectedItem(),
              static_cast<int>(setting->sessionPresetIndex()));
    // Selecting an entry and then calling its handler stands in for the user's choice.
    controller->sessionPreset->selectItemAtIndex(7);
    controller->onSesionPresetChanged(nullptr);
    EXPECT_EQ(setting->sessionPresetIndex(), 7u);

    // Fractions are dropped and the result is at least 1: 12.7 gives 12, while 0.4 would give 0
    // and is raised to 1.
    const std::pair<double, unsigned> rates[] = {{0.4, 1}, {1, 1}, {12.7, 12}, {30, 30}};
    for (const auto& [slider, stored] : rates) {
        // Widens the slider's range so that 0.4 lies within it; the lower limit then has to come
        // from the handler.
        controller->maxframerateSlider->setMinValue(0);
        controller->maxframerateSlider->setDoubleValue(slider);
        controller->onMaxFramerateChanged(nullptr);
        EXPECT_EQ(setting->maxFramerate(), stored) << slider;
        EXPECT_EQ(controller->maxframerateField->stringValue(), std::to_string(stored));
    }
    // The same rule as for the frame rates: 3.9 gives 3 and 0.2 gives 1.
    const std::pair<double, unsigned> countDowns[] = {{0.2, 1}, {3.9, 3}, {60, 60}};
    for (const auto& [stepper, stored] : countDowns) {
        controller->countStepper->setMinValue(0);
        controller->countStepper->setDoubleValue(stepper);
        controller->onCoutDownStepperChanged(nullptr);
        EXPECT_EQ(setting->countDown(), stored) << stepper;
        EXPECT_EQ(controller->countdownField->stringValue(), std::to_string(stored));
    }
    // The picture is for looking at; no check compares it.
    controller->settingPannel->imageOfWindow().savePNG(kittest::picturesFolder() +
                                                       "/screen-recorder-settings.png");
    controller->onSettingPannelCancelClick(nullptr);
    EXPECT_FALSE(controller->window()->attachedSheet());
    // The handlers stored each value as it changed, so fixed values are written back for the tests
    // that follow.
    setting->setSessionPresetIndex(2);
    setting->setMaxFramerate(10);
    setting->setCountDown(3);
}

TEST_F(RecorderWindow, TheSoundMenuListsTheInputsAndNoneRemovesTheChoice) {
    // Registered before the settings are initialized, so that the menu built from the inputs can
    // contain it.
    platform::capture::registerTestSource(DeviceKind::SoundInput, "test:tone", "Test Tone", "sine");
    controller->initializeSettings();
    const int tone = controller->audioDevices->indexOfItemWithTitle("Test Tone");
    // None and the separator take the first two places, so a smaller index means that the input
    // was not found where it belongs.
    ASSERT_GE(tone, 2);
    controller->audioDevices->selectItemAtIndex(tone);
    controller->onAudioDeviceChanged(nullptr);
    EXPECT_EQ(controller->selectedAudioDevUniqueID(), "test:tone");
    // Building the menu again must keep the choice and not fall back to None.
    controller->buildAudioDeviceMenu();
    EXPECT_EQ(controller->audioDevices->indexOfSelectedItem(), tone);
    controller->audioDevices->selectItemAtIndex(0);
    controller->onAudioDeviceChanged(nullptr);
    EXPECT_FALSE(controller->selectedAudioDevUniqueID());
    // The registered source would otherwise remain for later tests in the same program.
    platform::capture::unregisterTestSource("test:tone");
}

TEST_F(RecorderWindow, OnlyTheLastCompleteRecordingGoesToTheListAndAFailedOneIsReported) {
    const auto folder = std::filesystem::path(std::getenv("TMPDIR")) / "recordings";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (const char* name : {"one.mov", "two.mov", "three.mov", "cut.mov"}) {
        paths.push_back((folder / name).string());
        std::ofstream(paths.back()) << "movie";
    }
    // An empty error text stands for a recording that was completed.
    for (int i = 0; i < 3; ++i)
        controller->screenRecorder_didFinishRecordingToOutputFile(nullptr, paths[i], "");
    // All three recordings are remembered, as the count further down shows, but only the latest is
    // offered for conversion.
    EXPECT_EQ(controller->fileListNeedToConvert(), std::vector<std::string>{paths[2]});
    controller->screenRecorder_didFinishRecordingToOutputFile(
        nullptr, paths[3], "The movie could not be written: No space left on device");
    // The failed recording neither replaces the last complete one nor counts among the recorded
    // files.
    EXPECT_EQ(controller->fileListNeedToConvert(), std::vector<std::string>{paths[2]});
    EXPECT_EQ(controller->recordFiles().size(), 3u);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "The recording could not be completed.");
    EXPECT_NE(alerts->shown[0].informativeText.find("No space left on device"), std::string::npos);
    EXPECT_NE(alerts->shown[0].informativeText.find(paths[3]), std::string::npos);
    // The switch is looked at when the list is asked for, so turning it off empties the list
    // without a new recording.
    setting->setAddToConvertList(false);
    EXPECT_TRUE(controller->fileListNeedToConvert().empty());
}

TEST_F(RecorderWindow, ClosesWhenIdle) {
    controller->window()->makeKeyAndOrderFront();
    EXPECT_EQ(controller->recorderState(), DNSRWindowController::Idle);
    // An idle recorder closes at once; the empty list of alerts shows that the user was not asked
    // anything.
    EXPECT_TRUE(controller->window()->performClose());
    EXPECT_TRUE(alerts->shown.empty());
}
