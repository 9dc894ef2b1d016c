// The camera recorder on the offscreen platform. Generated sources stand in for the camera and the
// microphone, so device choice, hot-plug, the live picture, the level meter and real recordings
// (read back with ffprobe) all run for real; only the device nodes themselves are left out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>

#include "KitTestSupport.h"
#include "Utilities/DNRecordingName.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXCameraRecorderSetting.h"
#include "camera/NXCameraRecorderController.h"
#include "camera/NXCameraTransformers.h"
#include "camera/NXTimerRemaidView.h"
#include "camera/NXWaveView.h"
#include "controls/DNButton.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "platform/capture/CaptureDevices.h"
#include "platform/capture/DeviceWatcher.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PixelImage.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "screenrecord/DNCapturePreviewView.h"
#include "support/MountedFolder.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

using platform::Value;
using platform::capture::DeviceKind;
using platform::capture::PixelSize;
namespace fs = std::filesystem;

namespace {

// Left half blue, right half red: the mirrored preview shows red on the left.
constexpr const char* kPattern = "color=c=red:s=160x120:r=15,drawbox=x=0:y=0:w=80:h=120:c=blue:t=fill";
// A steady tone keeps the level meter above silence and gives recordings a sound stream to find.
constexpr const char* kTone = "sine=frequency=440:sample_rate=44100";

// Runs the main loop while it waits, so timers, device changes and notifications are delivered in
// the meantime. It returns false when the time is up; a condition that is never true makes it a
// pause during which the program keeps working.
bool waitFor(const std::function<bool()>& condition, double seconds = 10) {
    return platform::RunLoop::main().runUntil(condition, seconds);
}

// The path stands between single quotes in a shell command, so it must not contain one itself.
// Error output is merged into the result, so a failed check shows what ffprobe said.
std::string ffprobe(const std::string& path) {
    const std::string command =
        "ffprobe -v error -show_entries stream=codec_type,codec_name:format=duration "
        "-of default=noprint_wrappers=1 '" +
        path + "' 2>&1";
    std::string output;
    // If the command cannot be started the result stays empty, and the checks on its text then
    // fail.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

// Skips the nine characters of "duration=" and reads up to the end of the number, so
// "duration=1.066667" gives 1.066667. Without that entry the answer is 0, which is below the least
// length a test accepts.
double probedSeconds(const std::string& probe) {
    const auto at = probe.find("duration=");
    return at == std::string::npos ? 0 : std::atof(probe.c_str() + at + 9);
}

platform::Date localDate(int year, int month, int day, int hour, int minute, int second) {
    return platform::Date{vantrel::testing::localSeconds(year, month, day, hour, minute, second)};
}

// Gives each test a fresh controller, an empty recordings folder and known settings, with alerts
// and opened files recorded instead of shown. TMPDIR must be set, since the folder and the
// temporary recordings are placed under it. Tests either record from generated sources or call
// recordingDidFinish directly with a small file, which checks the filing of a recording without
// any capture.
class CameraRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(std::getenv("TMPDIR")) / "camera-recordings";
        // Also clears away a plain file of this name, which one of the tests puts in the folder's
        // place.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The settings object is shared by the whole program, so values left by an earlier test
        // are overwritten here, before the controller is made.
        setting = DNSetting::shareSetting()->cameraSetting();
        setting->setDefaultTargetPlace(folder.string());
        setting->setIsFinishedOpenIt(true);
        setting->setIsShowInFinder(false);
        setting->setIsAutoAdd2ConvertList(true);
        setting->setVolume(0.5f);
        // Nothing is really opened: the command is stored and reported as started. The lambda
        // captures this fixture, so TearDown has to put another launcher in its place.
        platform::Workspace::shared().setLauncher(
            [this](const std::vector<std::string>& argv, platform::ExitHandler) {
                launched.push_back(argv);
                return true;
            });
        controller = NXCameraRecorderController::create();
        ASSERT_TRUE(controller);
    }
    // The controller goes first, so that it no longer uses the sources when they are taken away.
    void TearDown() override {
        controller.reset();
        // The source list outlives a test. A new identifier used in this fixture's tests has to be
        // added here, or its device would turn up in the tests that follow.
        for (const char* id : {"test:front", "test:back", "test:usb", "test:tone"})
            platform::capture::unregisterTestSource(id);
        // Puts back a launcher that really starts programs.
        platform::Workspace::shared().setLauncher(
            [](const std::vector<std::string>& argv, platform::ExitHandler onExit) {
                return platform::launchDetached(argv, std::move(onExit));
            });
    }
    void registerCamera(const char* id, const char* name) {
        platform::capture::registerTestSource(DeviceKind::Camera, id, name, kPattern);
    }
    void registerTone() {
        platform::capture::registerTestSource(DeviceKind::SoundInput, "test:tone", "Tone", kTone);
    }
    // A complete movie file standing for a finished recording in the temporary folder.
    std::string temporaryRecording(const std::string& name) {
        const fs::path path = fs::path(std::getenv("TMPDIR")) / name;
        // The content is not a real movie; it serves where a file is only moved, kept or measured,
        // never played.
        std::ofstream(path) << "movie";
        return path.string();
    }
    std::vector<std::string> movies() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A folder is listed in no particular order, so the names are sorted to make the result
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the controller, so it is destroyed after it: an alert raised while the
    // controller goes away still meets the fake.
    platform::fakes::PresenterScope<platform::AlertPresenter, platform::fakes::FakeAlertPresenter> alerts;
    std::shared_ptr<NXCameraRecorderSetting> setting;
    std::shared_ptr<NXCameraRecorderController> controller;
    std::vector<std::vector<std::string>> launched;
    fs::path folder;
};

}  // namespace

// The single transformer turns one size into its title, and the list transformer exchanges a whole
// menu. The names must be registered before they can be looked up.
TEST(CameraResolutionTransformers, TurnSizesIntoTitlesAndBack) {
    NXRegisterCameraTransformers();
    const auto one = platform::ValueTransformer::valueTransformerForName("NXResolutionTransformer");
    ASSERT_TRUE(one && one->allowsReverseTransformation());
    // A size that is not in the table, such as 800x600, is shown as "Default", just like the size
    // 0x0; a null stays null.
    const std::pair<Value, Value> forward[] = {
        {Value(), Value()},
        {NXSizeValue({1920, 1080}), Value("HD")},
        {NXSizeValue({320, 240}), Value("320x240")},
        {NXSizeValue({960, 540}), Value("960x540")},
        {NXSizeValue({800, 600}), Value("Default")},
        {NXSizeValue({0, 0}), Value("Default")},
    };
    for (const auto& [size, title] : forward)
        EXPECT_EQ(one->transformedValue(size), title) << size.description();
    // An unlisted title or a value that is no text gives 0x0, so 800x600 does not survive the way
    // there and back.
    const std::pair<Value, Value> reverse[] = {
        {Value(), Value()},
        {Value("HD"), NXSizeValue({1920, 1080})},
        {Value("1280x720"), NXSizeValue({1280, 720})},
        {Value("Default"), NXSizeValue({0, 0})},
        {Value("800x600"), NXSizeValue({0, 0})},
        {Value(7), NXSizeValue({0, 0})},
    };
    for (const auto& [title, size] : reverse)
        EXPECT_EQ(one->reverseTransformedValue(title), size) << title.description();

    const auto list = platform::ValueTransformer::valueTransformerForName("NXRArrayTransformer");
    ASSERT_TRUE(list && list->allowsReverseTransformation());
    // The expected menus are built from the resolution table itself, so they follow its order and
    // its length.
    Value titles = Value::array(), sizes = Value::array();
    for (const auto& row : NXCameraResolutions()) {
        titles.append(Value(row.title));
        sizes.append(NXSizeValue(row.size));
    }
    // One listed size, one unlisted size and one text: the answer is still the full list of
    // titles, which shows that the elements are not translated one by one.
    const Value threeSizes(platform::Array{NXSizeValue({640, 480}), NXSizeValue({1, 1}), Value("x")});
    const std::pair<Value, Value> lists[] = {
        {Value(), Value()},
        {threeSizes, titles},
        {Value::array(), Value()},
        {Value(platform::Array{Value("HD")}), Value()},
    };
    for (const auto& [in, out] : lists) EXPECT_EQ(list->transformedValue(in), out) << in.description();
    // The reverse works the same way: a single "HD" brings the full list of sizes, while an empty
    // list or a list of sizes gives null.
    const std::pair<Value, Value> reverseLists[] = {
        {Value(), Value()},
        {Value(platform::Array{Value("HD")}), sizes},
        {Value::array(), Value()},
        {threeSizes, Value()},
    };
    for (const auto& [in, out] : reverseLists)
        EXPECT_EQ(list->reverseTransformedValue(in), out) << in.description();
    EXPECT_EQ(titles[0], Value("Default"));
    // The resolution menu uses this order too, so choosing its item 6 means HD.
    EXPECT_EQ(titles[6], Value("HD"));
}

TEST(CameraTimeDisplay, SplitsWholeSecondsAndDrawsWhiteDigitsInTheirSlots) {
    NXTimerRemaidView view;
    struct Case {
        std::uint32_t seconds, hours, minutes, secs;
        const char* shown;
    } cases[] = {{3725, 1, 2, 5, "010205"},
                 {0, 0, 0, 0, "000000"},
                 {59, 0, 0, 59, "000059"},
                 {3600 * 123 + 61, 123, 1, 1, "1230101"}};
    for (const auto& c : cases) {
        view.setTimeSeconds(c.seconds);
        EXPECT_EQ((std::array{view.hours(), view.minutes(), view.seconds()}),
                  (std::array{c.hours, c.minutes, c.secs}));
        EXPECT_EQ(NXTimerRemaidView::digits(c.hours) + NXTimerRemaidView::digits(c.minutes) +
                      NXTimerRemaidView::digits(c.secs),
                  c.shown);
    }
    view.setBackgroundImageName("CR_timer_background.png");
    // The view takes its size from this picture, so without it the bitmap drawn below would have
    // no proper size.
    ASSERT_TRUE(view.backgroundImage().isValid());
    EXPECT_EQ(view.frame().size, view.backgroundImage().size());
    view.setTimeSeconds(3725);
    platform::BitmapContext bitmap(view.frame().size);
    view.drawRect(bitmap.context(), view.bounds());
    const auto picture = platform::PixelImage::fromImage(bitmap.image());
    // Each slot holds white digits; the background between them has none.
    auto whiteIn = [&](int from, int to) {
        int white = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < picture.height(); ++y) {
                const auto p = picture.pixel(x, y);
                white += p.red > 0.9 && p.green > 0.9 && p.blue > 0.9;
            }
        return white;
    };
    // The three slots are 26 columns wide and start at 14, 57 and 99; more than 20 white pixels in
    // each means that digits were drawn there.
    for (const int x : {14, 57, 99}) EXPECT_GT(whiteIn(x, x + 26), 20) << x;
    EXPECT_EQ(whiteIn(0, 12), 0);
}

TEST(CameraLevelMeter, LightsSegmentsByDecibelsAndOnlyWhileRendering) {
    // The scale is in decibels: 0.5 is about -6 dB and lights 21, 0.1 is -20 dB and lights 14, so
    // a segment stands for 2 dB. Seven segments' worth of 2 dB steps twice over below -20 dB is
    // -48 dB, where nothing is lit; 1/256 lies just under that. Zero and not-a-number light
    // nothing, and peaks above 1 stop at the full meter.
    const std::pair<float, int> levels[] = {{0.f, 0},
                                            {std::numeric_limits<float>::quiet_NaN(), 0},
                                            {1.0f / 256, 0},
                                            {0.5f, 21},
                                            {0.1f, 14},
                                            {1.f, NXWaveView::kSegments},
                                            {3.f, NXWaveView::kSegments}};
    for (const auto& [peak, lit] : levels) EXPECT_EQ(NXWaveView::litSegments(peak), lit) << peak;

    NXWaveView meter(platform::Rect(0, 0, 246, 14));
    meter.setLevel(1.f);
    EXPECT_EQ(meter.level(), 0.f) << "a meter that is not rendering took a level";
    meter.startRendering();
    meter.setLevel(1.f);
    // Draws the meter afresh and reads a pixel near its right end at half height, which lies in
    // the last segment and is lit only at full level.
    auto lastSegment = [&] {
        platform::BitmapContext bitmap(meter.frame().size);
        meter.drawRect(bitmap.context(), meter.bounds());
        return platform::PixelImage::fromImage(bitmap.image()).pixel(238, 7);
    };
    const auto loud = lastSegment();
    EXPECT_GT(loud.red, 0.8);
    EXPECT_LT(loud.green, 0.4);
    // The level is not set again here: stopping alone must darken the segment.
    meter.stopRendering();
    const auto quiet = lastSegment();
    EXPECT_LT(quiet.red, 0.4);
}

// 15:07:09 becomes "PM 03.07.09", and five past midnight becomes "AM 00.05.00", so the hour there
// is 00 and not 12. The locale is passed in so that the half-day words do not depend on the
// machine.
TEST(CameraRecordingNames, DatedInTheTwelveHourClock) {
    const std::pair<platform::Date, const char*> cases[] = {
        {localDate(2013, 5, 4, 15, 7, 9), "Kelo Camera Recorder 2013-05-04 at PM 03.07.09.mov"},
        {localDate(2026, 12, 13, 0, 5, 0), "Kelo Camera Recorder 2026-12-13 at AM 00.05.00.mov"},
    };
    for (const auto& [date, name] : cases)
        EXPECT_EQ(NXCameraRecorderController::recordingFileName(date, "en_US"), name);
}

TEST(CameraDeviceWatcher, HearsVideoNodesAndTestSourcesComeAndGo) {
    const fs::path dev = fs::path(std::getenv("TMPDIR")) / "dev";
    fs::create_directories(dev);
    int changes = 0;
    // Watches a folder of the test's own instead of the real device folder, so making and removing
    // a plain file plays the part of a camera coming and going.
    platform::capture::DeviceWatcher watcher([&] { ++changes; }, dev.string());
    ASSERT_TRUE(watcher.watchesFolder());
    std::ofstream(dev / "video3") << "";
    EXPECT_TRUE(waitFor([&] { return changes > 0; }, 5)) << "a new video node went unnoticed";
    // One change may cause more than one call, so each step remembers the count reached and waits
    // for it to grow rather than for an exact number.
    const int afterNode = changes;
    fs::remove(dev / "video3");
    EXPECT_TRUE(waitFor([&] { return changes > afterNode; }, 5)) << "a removed video node went unnoticed";
    const int afterRemoval = changes;
    // Generated sources have no file in the watched folder, so this change has to reach the
    // watcher by another way.
    platform::capture::registerTestSource(DeviceKind::Camera, "test:usb", "USB", kPattern);
    EXPECT_TRUE(waitFor([&] { return changes > afterRemoval; }, 5));
    // This test has no fixture to clean up after it, so the source is removed here.
    platform::capture::unregisterTestSource("test:usb");
}

TEST_F(CameraRecorder, ChoosesTheLastDevicesAndFollowsCamerasComingAndGoing) {
    // A real camera would be listed beside the generated ones and upset the counts and the choices
    // below.
    if (!platform::capture::videoNodesIn("/dev").empty()) GTEST_SKIP() << "this machine has a camera";
    // Before the controller has been made ready there is no list of sizes at all, not an empty
    // one.
    EXPECT_TRUE(controller->valueForKey("videoResolutions").isNull());
    registerTone();
    controller->getReadyToRecord();
    // No camera at all: the sound input alone is chosen and the window says there is no camera.
    EXPECT_FALSE(controller->selectedVideoDevice());
    // Compared with the last listed input instead of the tone's identifier, since the machine may
    // have sound inputs of its own.
    EXPECT_EQ(controller->selectedAudioDevice(), controller->audioDevices().back().uniqueId);
    EXPECT_TRUE(controller->hasRecordingDevice());
    EXPECT_EQ(controller->previewMessage(), "No camera is connected.");
    EXPECT_FALSE(controller->previewMessageField->isHidden());
    // A sound input alone counts as a recording device, yet it is not enough to start a recording.
    EXPECT_FALSE(controller->startAndStop->isEnabled());

    registerCamera("test:front", "Front");
    // The new camera is noticed while the loop runs, so the list cannot be checked straight after
    // registering.
    ASSERT_TRUE(waitFor([&] { return controller->videoDevices().size() == 1; }));
    EXPECT_FALSE(controller->selectedVideoDevice()) << "a camera plugged in was chosen by itself";
    EXPECT_EQ(controller->previewMessage(), "Choose a camera to see its picture.");
    // The first camera stands at index 2 of the menu; index 0 is the entry that stands for no
    // choice. The selection is set from code, so the handler is called by hand.
    controller->videoDevicePopUp->selectItemAtIndex(2);
    controller->onVideoDeviceChosen(nullptr);
    EXPECT_EQ(controller->selectedVideoDevice(), "test:front");
    EXPECT_TRUE(controller->previewMessage().empty());
    EXPECT_TRUE(controller->startAndStop->isEnabled());
    // The live picture arrives mirrored: the pattern's red right half shows on the left.
    ASSERT_TRUE(waitFor([&] { return controller->recodQTCaptureView->frameImage().isValid(); }));
    const auto frame = platform::PixelImage::fromImage(controller->recodQTCaptureView->frameImage());
    // Both samples lie ten pixels in from an edge, far from the border between the two colours,
    // where scaling could mix them.
    EXPECT_GT(frame.pixel(10, frame.height() / 2).red, 0.8);
    EXPECT_GT(frame.pixel(frame.width() - 10, frame.height() / 2).blue, 0.8);
    // The meter follows the tone.
    ASSERT_TRUE(waitFor([&] { return controller->audioLevelView->level() > 0.05f; }));

    platform::capture::unregisterTestSource("test:front");
    ASSERT_TRUE(waitFor([&] { return controller->videoDevices().empty(); }));
    // Losing the chosen camera clears the choice, and the menu returns to its entry 0.
    EXPECT_FALSE(controller->selectedVideoDevice());
    EXPECT_EQ(controller->previewMessage(), "No camera is connected.");
    EXPECT_EQ(controller->videoDevicePopUp->indexOfSelectedItem(), 0);
    EXPECT_TRUE(controller->window()->imageOfWindow().savePNG(kittest::picturesFolder() +
                                                              "/camera-recorder-no-camera.png"));

    // With two cameras listed when capture starts, the last one is chosen.
    registerCamera("test:back", "Back");
    registerCamera("test:usb", "USB");
    // A second controller is needed because the first has already made its choice; devices are
    // chosen by themselves only when a controller gets ready.
    auto second = NXCameraRecorderController::create();
    second->getReadyToRecord();
    EXPECT_EQ(second->selectedVideoDevice(), "test:usb");
    EXPECT_EQ(second->videoDevicePopUp->titleOfSelectedItem(), "USB");
}

TEST_F(CameraRecorder, RecordsTheCameraAndToneIntoADatedMovieAndHandsItOn) {
    registerCamera("test:front", "Front");
    registerTone();
    controller->getReadyToRecord();
    ASSERT_EQ(controller->selectedVideoDevice(), "test:front");
    // Chosen by its identifier, so that a sound input of the machine cannot end up in the
    // recording.
    controller->setSelectedAudioDevice("test:tone");
    // The clock starts before the recording does, so the time measured later is an upper limit for
    // the length of the movie.
    const auto started = std::chrono::steady_clock::now();
    controller->setRecording();
    ASSERT_TRUE(controller->isRecording());
    // The camera must not be changed while it is being recorded.
    EXPECT_FALSE(controller->videoDevicePopUp->isEnabled());
    EXPECT_EQ(controller->timeRecordView->seconds(), 0u);
    // The display is brought up to date at every turn of the loop, not only by its timer.
    ASSERT_TRUE(waitFor(
        [&] {
            controller->updateAudioLevelCallback();
            return controller->timeRecordView->seconds() == 1;
        },
        60));
    // Closing is refused during a recording, and the reason appears as a sheet on the recorder
    // window; the recording itself goes on.
    EXPECT_FALSE(controller->windowShouldClose(*controller->window()));
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText,
              "Please stop video recording before leaving the camera recorder.");
    EXPECT_EQ(alerts->shown[0].sheetParent, controller->window().get());
    // Asking for a recording while one runs ends it: here as soon as the display said 1.
    controller->setValueForKey(Value(true), "recording");
    const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Stopping does not complete the movie at once. Its final path is known only when the
    // finishing is over, so nothing about the file is checked before that.
    ASSERT_TRUE(waitFor([&] { return !controller->isFinishing(); }, 60));
    EXPECT_EQ(controller->timeRecordView->seconds(), 0u);

    ASSERT_TRUE(controller->lastRecordedFile());
    const std::string movie = *controller->lastRecordedFile();
    EXPECT_EQ(fs::path(movie).parent_path(), folder);
    // A search that may only match at position 0 tests whether the name begins with this text.
    EXPECT_EQ(fs::path(movie).filename().string().rfind("Kelo Camera Recorder ", 0), 0u) << movie;
    const std::string probe = ffprobe(movie);
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
    // The display shows whole seconds cut towards zero: it said 1 only once a whole second was
    // recorded. The movie is no longer than the recording ran, give or take the picture that may
    // run one slot ahead and the sound encoder's lead-in and padding.
    constexpr double kFrameInterval = 1.0 / 15;
    constexpr double kSoundFrame = 1024.0 / 48000;
    // A picture slot is about 0.067 seconds and a sound frame about 0.021. The movie must
    // therefore last at least 0.933 seconds, and at most about 0.176 seconds longer than the
    // measured run.
    EXPECT_GE(probedSeconds(probe), 1.0 - kFrameInterval) << probe;
    EXPECT_LE(probedSeconds(probe), ran + 2 * kFrameInterval + 2 * kSoundFrame) << probe;
    // The mask can only be read by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    // A mask of 022, for example, must give 0644.
    EXPECT_EQ(fs::status(movie).permissions(), static_cast<fs::perms>(0666 & ~umask))
        << "the recording kept its temporary file's private permissions";
    EXPECT_EQ(controller->fileListNeedToConvert(), std::vector<std::string>{movie});
    ASSERT_EQ(launched.size(), 1u);
    // The movie is handed to the opening program as a file URL in the last argument, not as a
    // plain path.
    EXPECT_EQ(launched[0].back(), platform::fileURLForPath(movie));
    // The list depends on the setting at the time of asking: switching it off empties the list
    // although the recorded file is still there.
    setting->setIsAutoAdd2ConvertList(false);
    EXPECT_TRUE(controller->fileListNeedToConvert().empty());
    // Nothing of the recording is left in the temporary folder.
    for (const auto& entry : fs::directory_iterator(platform::StandardFolders::userTemporaryFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind("QTRecorder_", 0), std::string::npos)
            << entry.path();
}

TEST_F(CameraRecorder, TwoRecordingsFinishedInOneSecondAreBothKept) {
    setting->setIsFinishedOpenIt(false);
    // Every name the next seconds could give is taken once already.
    const platform::Date now = platform::Date::now();
    std::vector<fs::path> earlier;
    // The name holds the time to the second, and the test cannot know in which second a recording
    // is filed. Taking the names of six seconds from now makes a clash certain as long as both are
    // filed within that time.
    for (int second = 0; second < 6; ++second) {
        earlier.push_back(folder / NXCameraRecorderController::recordingFileName(
                                       platform::Date{now.secondsSince1970 + second}));
        std::ofstream(earlier.back()) << "earlier";
    }
    const auto before = movies();
    controller->recordingDidFinish(temporaryRecording("QTRecorder_a.mov"), "");
    // Copied now, because the next recording replaces it.
    const auto first = controller->lastRecordedFile();
    controller->recordingDidFinish(temporaryRecording("QTRecorder_b.mov"), "");
    const auto after = movies();
    ASSERT_EQ(after.size(), before.size() + 2) << "a recording was lost";
    ASSERT_TRUE(first && controller->lastRecordedFile());
    EXPECT_NE(*first, *controller->lastRecordedFile());
    for (const auto& path : {*first, *controller->lastRecordedFile()}) {
        // A taken name is avoided by adding a part that begins with " (".
        EXPECT_NE(path.find(" ("), std::string::npos) << path;
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    // The files that held the names first must keep their content, so nothing was overwritten to
    // make room.
    for (const auto& path : earlier) {
        std::ifstream kept(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier") << path;
    }
    // The temporary files are gone, so the recordings were moved and not merely copied.
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("TMPDIR")) / "QTRecorder_a.mov"));
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("TMPDIR")) / "QTRecorder_b.mov"));
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(CameraRecorder, ARecordingMovedIntoTheFolderGetsThePermissionsTheUmaskGives) {
    setting->setIsFinishedOpenIt(false);
    // The masks must give 0644, 0664 and 0600. The last shows that no permission is added beyond
    // what the mask allows.
    for (const mode_t mask : {022, 002, 077}) {
        const std::string recorded = temporaryRecording("QTRecorder_private.mov");
        // Starts from a file that only its owner may read and write. If it were moved unchanged,
        // the first two masks would give the wrong result.
        fs::permissions(recorded, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        // The mask is changed only around the call and put back before the first assertion, so a
        // failing check cannot leave it altered for other tests.
        const mode_t saved = ::umask(mask);
        controller->recordingDidFinish(recorded, "");
        ::umask(saved);
        ASSERT_TRUE(controller->lastRecordedFile()) << mask;
        EXPECT_EQ(fs::status(*controller->lastRecordedFile()).permissions(),
                  static_cast<fs::perms>(0666 & ~mask))
            << std::oct << mask;
    }
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(CameraRecorder, ARecordingThatCannotBeMovedOrIsIncompleteStaysWhereItIsAndIsNotHandedOn) {
    // The recordings folder's place is taken by a file: the move fails.
    fs::remove_all(folder);
    // The second case meets this obstacle too, yet reports the recording error: an incomplete
    // recording is dealt with before any move is tried.
    std::ofstream(folder) << "not a folder";
    struct Case {
        const char* error;
        const char* message;
        const char* detail;
    } cases[] = {
        {"", "The recording could not be moved into the recordings folder.", "camera-recordings"},
        {"The movie could not be written: No space left on device", "The recording could not be completed.",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        alerts->shown.clear();
        const std::string recorded = temporaryRecording("QTRecorder_kept.mov");
        controller->recordingDidFinish(recorded, c.error);
        // Whatever went wrong, the temporary file may be the only copy of the recording, so it
        // must remain.
        EXPECT_TRUE(fs::exists(recorded)) << c.message;
        EXPECT_FALSE(controller->lastRecordedFile()) << c.message;
        EXPECT_TRUE(controller->fileListNeedToConvert().empty()) << c.message;
        EXPECT_TRUE(launched.empty()) << c.message;
        ASSERT_EQ(alerts->shown.size(), 1u) << c.message;
        EXPECT_EQ(alerts->shown[0].messageText, c.message);
        EXPECT_NE(alerts->shown[0].informativeText.find(c.detail), std::string::npos)
            << alerts->shown[0].informativeText;
        // The alert has to name the kept file, or the user could not find it.
        EXPECT_NE(alerts->shown[0].informativeText.find(recorded), std::string::npos)
            << alerts->shown[0].informativeText;
        // Answers the sheet, so that it is out of the way before the next case raises its own.
        alerts->respondToSheet({});
        fs::remove(recorded);
    }
    fs::remove(folder);
}

TEST_F(CameraRecorder, SizeAndVolumeControlsReachTheSessionAndTheSettings) {
    registerCamera("test:front", "Front");
    controller->getReadyToRecord();
    const auto titles = controller->resolutionPopUp->itemTitles();
    EXPECT_EQ(titles, (std::vector<std::string>{"Default", "320x240", "352x288", "640x480", "960x540",
                                                "1280x720", "HD"}));
    EXPECT_EQ(controller->resolutionPopUp->indexOfSelectedItem(), 0);
    // The order ends with item 0, so the test also sees the size go back from a fixed one to 0x0.
    const std::pair<int, PixelSize> choices[] = {{6, {1920, 1080}}, {1, {320, 240}}, {0, {0, 0}}};
    for (const auto& [index, size] : choices) {
        controller->resolutionPopUp->selectItemAtIndex(index);
        // Selecting from code only moves the selection; sending the action is what carries it to
        // the controller.
        controller->resolutionPopUp->sendAction();
        EXPECT_EQ(controller->resolution(), size) << index;
    }
    // The other direction: a size set on the controller must move the menu.
    controller->setResolution({640, 480});
    EXPECT_EQ(controller->resolutionPopUp->titleOfSelectedItem(), "640x480");

    EXPECT_DOUBLE_EQ(controller->volumeSlider->doubleValue(), 0.5);
    controller->volumeSlider->setDoubleValue(0.25);
    controller->volumeSlider->sendAction();
    EXPECT_FLOAT_EQ(setting->volume(), 0.25f);
    // A volume above 1 is cut to 1, and both the stored setting and the slider show the cut value.
    controller->setAudioPreviewVolume(3.f);
    EXPECT_FLOAT_EQ(setting->volume(), 1.f);
    EXPECT_DOUBLE_EQ(controller->volumeSlider->doubleValue(), 1.0);
}

TEST_F(CameraRecorder, SettingsSheetOpensOnTheRecorderWindowAndStoresItsSwitches) {
    controller->window()->makeKeyAndOrderFront();
    controller->recorderRequestSetting(nullptr);
    EXPECT_EQ(controller->window()->attachedSheet(), controller->settingPanel.get());
    EXPECT_EQ(controller->targetFolderField->stringValue(), folder.string());
    EXPECT_EQ(controller->finishedOpenItBox->state(), 1);
    // The box is changed from code, so its handler has to be called for the setting to follow.
    controller->showInFinderBox->setState(1);
    controller->onShowInFinderChanged(nullptr);
    controller->autoAddBox->setState(0);
    controller->onAutoAddChanged(nullptr);
    EXPECT_TRUE(setting->isShowInFinder());
    EXPECT_FALSE(setting->isAutoAdd2ConvertList());
    // The folder is chosen in a panel on the sheet; Cancel keeps the old one.
    platform::fakes::ScopedFilePanelPresenter panels;
    const std::string chosen = (folder / "chosen").string();
    fs::create_directories(chosen);
    // The answers are used up in order: the first panel is cancelled and the second returns the
    // new folder. The loop below expects the old folder after the first and the new one after the
    // second.
    panels->answers = {{false, {}}, {true, {chosen}}};
    for (const auto& expected : {folder.string(), chosen}) {
        controller->chooseRecordTargetFolder(nullptr);
        EXPECT_EQ(setting->defaultTargetPlace(), expected);
        EXPECT_EQ(controller->targetFolderField->stringValue(), expected);
    }
    ASSERT_EQ(panels->shown.size(), 2u);
    // The panel belongs to the settings sheet and not to the window under it, and it opens in the
    // folder in use.
    EXPECT_EQ(panels->shown[0].sheetParent, controller->settingPanel.get());
    EXPECT_EQ(panels->shown[0].directory, folder.string());
    controller->endRecorderSettingSheet(nullptr);
    EXPECT_FALSE(controller->window()->attachedSheet());
}

TEST_F(CameraRecorder, DraggingOnThePictureMovesTheWindowAndDraggingElsewhereDoesNot) {
    auto& window = *controller->window();
    window.makeKeyAndOrderFront();
    // Remembered before any drag, since each expected position is worked out from it.
    const platform::Point start = window.frame().origin;
    const platform::Rect picture = controller->recodQTCaptureView->frame();
    struct Case {
        const char* where;
        platform::Point pressed;
        bool moves;
    } cases[] = {
        {"the picture", {picture.minX() + 20, picture.minY() + 20}, true},
        {"the time display", controller->timeRecordView->frame().center(), false},
    };
    platform::Point expected = start;
    for (const auto& c : cases) {
        // The pressed point is fixed in screen coordinates, because the window moves under the
        // pointer and its own coordinates shift with it.
        const platform::Point onScreen = window.convertPointToScreen(c.pressed);
        kittest::press(window, c.pressed);
        // The pointer goes right by the step and down by half of it, so 10 means (10, -5) on the
        // screen. The point is converted back to window coordinates at each step, since the last
        // step may have moved the window.
        for (const double step : {10.0, 25.0, 40.0}) {
            const platform::Point at =
                window.convertPointFromScreen({onScreen.x + step, onScreen.y - step / 2});
            QTest::mouseMove(kittest::qtWindow(window), kittest::qtPoint(window, at));
            kittest::pump();
        }
        kittest::release(window, window.convertPointFromScreen({onScreen.x + 40, onScreen.y - 20}));
        // Only a drag on the picture shifts the expected origin, by the full (40, -20). The second
        // case starts from that place and must leave the window there.
        if (c.moves) expected = {expected.x + 40, expected.y - 20};
        EXPECT_EQ(window.frame().origin, expected) << c.where;
    }
}

TEST_F(CameraRecorder, ARecordingsFolderThatTakesNoFilesIsRefusedWhenChosenAndBeforeARecording) {
    // A read-only folder cannot be set up on each machine; the test is then skipped with the
    // reason.
    const auto readOnly =
        vantrel::testing::MountedFolder::readOnly(vantrel::testing::makeTempFolder("read-only"));
    if (!readOnly.whyNot().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
    vantrel::testing::noteWeakerForm(readOnly.weakerForm());
    controller->window()->makeKeyAndOrderFront();
    controller->recorderRequestSetting(nullptr);
    platform::fakes::ScopedFilePanelPresenter panels;
    panels->answers = {{true, {readOnly.path()}}};
    controller->chooseRecordTargetFolder(nullptr);
    // A refused folder must change neither the stored setting nor the field that shows it.
    EXPECT_EQ(setting->defaultTargetPlace(), folder.string());
    EXPECT_EQ(controller->targetFolderField->stringValue(), folder.string());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "The output folder cannot be written to.");
    EXPECT_EQ(alerts->shown[0].sheetParent, controller->settingPanel.get());
    controller->endRecorderSettingSheet(nullptr);

    // A folder stored earlier that has become read-only since: nothing is recorded for it.
    setting->setDefaultTargetPlace(readOnly.path());
    registerCamera("test:front", "Front");
    controller->getReadyToRecord();
    controller->setRecording();
    EXPECT_FALSE(controller->isRecording());
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[1].messageText, "The output folder cannot be written to.");
    // The settings sheet is closed by now, so the alert hangs on the recorder window.
    EXPECT_EQ(alerts->shown[1].sheetParent, controller->window().get());
}

TEST_F(CameraRecorder, ARecordingTooLargeForTheFoldersDiskSaysTheDiskIsFullAndWhereTheRecordingIsKept) {
    // The two sizes are 1048576 and 102400 bytes. The recording below has 262144 bytes, which is
    // less than the first but more than the second.
    const auto disc = vantrel::testing::MountedFolder::nearlyFull(vantrel::testing::makeTempFolder("disc"),
                                                                  std::size_t{1} << 20, 100 << 10);
    if (!disc.whyNot().empty()) GTEST_SKIP() << "no small disc here: " << disc.whyNot();
    setting->setIsFinishedOpenIt(false);
    setting->setDefaultTargetPlace(disc.path());
    const std::string recorded = temporaryRecording("QTRecorder_large.mov");
    // Lengthens the small file to 256 KiB without writing that much content; only its size matters
    // here.
    fs::resize_file(recorded, 256 << 10);
    controller->recordingDidFinish(recorded, "");
    // The temporary file may be given up only after the move has succeeded completely, so here it
    // must still have its full length.
    EXPECT_EQ(fs::file_size(recorded), 256u << 10) << "the recording was not kept whole";
    EXPECT_FALSE(controller->lastRecordedFile());
    EXPECT_TRUE(controller->fileListNeedToConvert().empty());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "The disk of the recordings folder is full.");
    for (const std::string& told : {disc.path(), recorded})
        EXPECT_NE(alerts->shown[0].informativeText.find(told), std::string::npos)
            << alerts->shown[0].informativeText;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disc.path())) left.push_back(entry.path().filename());
    // What was written before the space ran out must be removed again, leaving only the file that
    // fills the disc.
    EXPECT_EQ(left, std::vector<std::string>{"filler"})
        << "a part of the recording was left on the full disc";
}

TEST_F(CameraRecorder, ClosingWhenIdleGivesUpTheDevicesAndSaysSo) {
    registerCamera("test:front", "Front");
    controller->getReadyToRecord();
    controller->window()->makeKeyAndOrderFront();
    int closed = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXCameraRecorderWindowWillCloseNotification, nullptr,
        [&](const platform::Notification&) { ++closed; });
    // No recording is running, so the window closes without asking and announces it exactly once.
    EXPECT_TRUE(controller->window()->performClose());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(controller->hasRecordingDevice());
    EXPECT_FALSE(controller->audioLevelView->isRendering());
    EXPECT_TRUE(alerts->shown.empty());
    // The callback refers to a local counter, so it is removed before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(CameraRecorder, ACameraPulledOutWhileRecordingEndsTheRecordingAndKeepsWhatWasRecorded) {
    if (!platform::capture::videoNodesIn("/dev").empty()) GTEST_SKIP() << "this machine has a camera";
    setting->setIsFinishedOpenIt(false);
    registerCamera("test:front", "Front");
    controller->getReadyToRecord();
    controller->setRecording();
    ASSERT_TRUE(controller->isRecording());
    // Lets the loop run for one second, so that there are pictures to keep before the camera goes.
    waitFor([] { return false; }, 1.0);
    platform::capture::unregisterTestSource("test:front");
    // The recording ends first and its file is completed afterwards, so both states must be over
    // before the file is looked at.
    ASSERT_TRUE(waitFor([&] { return !controller->isRecording() && !controller->isFinishing(); }));
    EXPECT_FALSE(controller->selectedVideoDevice());
    EXPECT_EQ(controller->previewMessage(), "No camera is connected.");
    ASSERT_TRUE(controller->lastRecordedFile());
    // A video stream that ffprobe can read shows that the movie was closed properly and not just
    // cut off.
    EXPECT_NE(ffprobe(*controller->lastRecordedFile()).find("codec_name=h264"), std::string::npos);
}
