// The application delegate over a real controller: files the desktop asks to open before and
// after the launch, the Language menu and the restart it offers, and the quit sequence, asking
// first while a real batch converts.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNFileNode.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Window.h"
#include "support/TestEnvironment.h"

using namespace apptest;
using namespace encoder_test;

namespace {

using Strings = std::vector<std::string>;

// Joins a delegate to the window and controller of ControllerTest and replaces its services, so a
// restart is only recorded in relaunches and no address is opened.
class AppDelegateTest : public ControllerTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the base class finds the flag
    // already cleared. The tests that need a launch call applicationDidFinishLaunching themselves.
    AppDelegateTest() { launchesController = false; }

    void SetUp() override {
        // The base class goes first, since the window and controller handed to the delegate below
        // come from it.
        ControllerTest::SetUp();
        delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
        delegate->window = window;
        delegate->appController = controller;
        KeloVideoZadodededAppDelegate::Services services;
        // Program and arguments are kept as one list, the program first. relauncherStarts is read
        // at the time of the call, so a test can still change it after SetUp.
        services.launch = [this](const std::string& program, const Strings& arguments) {
            Strings call{program};
            call.insert(call.end(), arguments.begin(), arguments.end());
            relaunches.push_back(call);
            return relauncherStarts;
        };
        services.openURL = [](const std::string&) {};
        delegate->setServices(services);
    }

    void TearDown() override {
        // The delegate is released before the base class takes down the window and controller it
        // refers to.
        delegate.reset();
        ControllerTest::TearDown();
    }

    // A Help menu holding the help item, as the menu bar has it; the Language item joins it.
    std::shared_ptr<platform::Menu> addHelpMenu() {
        auto menu = std::make_shared<platform::Menu>("Help");
        delegate->helpMainMenuBarItem = menu->addItemWithTitle("Help");
        delegate->resetMenuBarItemCurrentName();
        return menu;
    }

    // Returns the tag of each checked item, so comparing the result with a list of one also proves
    // that no second item is checked.
    static std::vector<int> checkedTags(const platform::Menu& menu) {
        std::vector<int> tags;
        for (const auto& item : menu.items()) {
            if (item->state() == platform::OnState) tags.push_back(item->tag());
        }
        return tags;
    }

    // Works only for a row that holds a DNFileNode: at() throws for a row that does not exist, and
    // the cast result is used without a check.
    std::string nodePath(std::size_t row) const {
        return std::dynamic_pointer_cast<DNFileNode>(list().at(row))->path();
    }

    std::shared_ptr<KeloVideoZadodededAppDelegate> delegate;
    std::vector<Strings> relaunches;
    bool relauncherStarts = true;
};

TEST_F(AppDelegateTest, FilesOpenedBeforeTheLaunchWaitForItAndOnlyTheLatestRequestIsAdded) {
    // The folder is made but the file is not, so loading this path would raise an alert. The empty
    // alert list further down therefore shows that the second request replaced the first.
    const std::string gone = vantrel::testing::makeTempFolder("gone") + "/gone.mp4";
    delegate->application_openFiles({gone});
    delegate->application_openFiles({media("clip.mp4")});
    EXPECT_EQ(delegate->remoteContentFile(), Strings{media("clip.mp4")});

    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(delegate->remoteContentFile().empty());
    // The two steps stand on either side of the pause: 0.7 s is still short of 0.75 s, and 0.8 s
    // in all is past it.
    clock->advance(0.7);
    EXPECT_FALSE(controller->fileLoader) << "the files wait 0.75 s after the launch";
    clock->advance(0.1);
    ASSERT_TRUE(controller->fileLoader);
    ASSERT_TRUE(runUntil([&] { return list().size() == 1 && !controller->fileLoader->isLoading(); }));
    EXPECT_EQ(nodePath(0), media("clip.mp4"));
    EXPECT_EQ(alertMessages(), Strings{}) << "the earlier request, a missing file, was never loaded";
    // The first load offers the profile chooser; a later load waits for the window's sheet to go.
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() != nullptr; }));
    controller->profileController->profileChooseController()->doneClick(nullptr);

    // Once launched, a request goes to the controller, which adds it after the same pause.
    delegate->application_openFiles({media("clip2.mp4")});
    // After the launch the delegate holds nothing back, unlike the request before it, which stayed
    // in remoteContentFile.
    EXPECT_TRUE(delegate->remoteContentFile().empty());
    ASSERT_TRUE(runUntil([&] { return list().size() == 2 && !controller->fileLoader->isLoading(); }));
    EXPECT_EQ(nodePath(1), media("clip2.mp4"));
}

TEST_F(AppDelegateTest, AFileNamedInLatin1OnTheCommandLineLoadsAndConvertsUnderItsOwnName) {
    // A Latin-1 desktop's name: bytes that are not UTF-8, kept as they are all the way.
    const std::string source = vantrel::testing::makeTempFolder("latin1") + "/M\xfcller \xd6l.mp4";
    // A real clip is copied under the odd name, because the test goes on to read its tracks and
    // convert it.
    std::filesystem::copy_file(media("clip-1s.mp4"), source);
    const Strings files = platform::Application::filesFromArguments({source});
    ASSERT_EQ(files, Strings{source});
    const std::string folder = useNewOutputFolder();

    delegate->application_openFiles(files);
    delegate->applicationDidFinishLaunching();
    clock->advance(0.8);
    ASSERT_TRUE(controller->fileLoader);
    // The wait also ends on an alert, so a failed load is reported by the next line with its
    // message instead of running into the time limit.
    ASSERT_TRUE(runUntil([&] { return !alertMessages().empty() || !list().empty(); }));
    ASSERT_EQ(alertMessages(), Strings{});
    ASSERT_TRUE(runUntil([&] { return !controller->fileLoader->isLoading(); }));
    ASSERT_EQ(list().size(), 1u);
    const auto node = std::dynamic_pointer_cast<DNFileNode>(list().front());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->path(), source);
    EXPECT_EQ(node->videoTracks().size(), 1u);
    EXPECT_EQ(node->audioTracks().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() != nullptr; }));
    controller->profileController->profileChooseController()->doneClick(nullptr);
    // The profile chooser has to be gone before the conversion starts from the same window.
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));

    // Set after the chooser has closed, so the profile the test needs replaces whatever the
    // chooser gave the node.
    node->setProfile(catalogueProfile("MP4_H264_profile"));
    EXPECT_TRUE(convertTheList());
    // A hex escape takes in every hex digit that follows it. It ends correctly here because "l" is
    // not one; a letter from a to f would need the string to be split.
    EXPECT_EQ(entriesOf(folder), Strings{"M\xfcller \xd6l.mp4"});
    EXPECT_TRUE(probe(folder + "/M\xfcller \xd6l.mp4").readable);
}

TEST_F(AppDelegateTest, TheLanguageMenuListsElevenCodesAndChecksTheSavedOne) {
    const struct {
        const char* saved;  // empty: never chosen; "tlh" is no code of the menu
        int checkedTag;
    } cases[] = {{"", 0}, {"de", 3}, {"zh-Hans", 10}, {"tlh", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        auto& defaults = platform::UserDefaults::standard();
        // An empty entry removes the key, so the case is a choice never made and not a stored
        // empty string.
        if (*c.saved) {
            defaults.setString(c.saved, kAppCustomizeLanguage);
        } else {
            defaults.removeObjectForKey(kAppCustomizeLanguage);
        }
        // The delegate from SetUp is replaced once the setting is in place, so that each case
        // starts with a fresh menu.
        delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
        auto help = addHelpMenu();
        ASSERT_TRUE(delegate->languageMenuItem);
        EXPECT_EQ(help->items().back(), delegate->languageMenuItem);
        const auto& languages = *delegate->languageMenuItem->submenu();
        ASSERT_EQ(languages.numberOfItems(), 11);
        // Tags equal row numbers. The checked tags in the table above and the lookup of tag 5 in
        // LanguageChoiceTest rest on this.
        for (int row = 0; row < 11; ++row) EXPECT_EQ(languages.itemAtIndex(row)->tag(), row);
        EXPECT_EQ(languages.itemAtIndex(0)->title(), "Default");
        EXPECT_EQ(languages.itemAtIndex(3)->title(), "Deutsch");
        EXPECT_EQ(checkedTags(languages), std::vector<int>{c.checkedTag});
        EXPECT_EQ(delegate->helpMainMenuBarItem->title(), DNAppName() + " Help");
    }
    // Following the desktop is said in the interface language; the languages keep their own names.
    platform::LocalizedStrings::setPreferredLanguages({"de"});
    // Made after the switch to German, so that its menu titles are looked up in that language.
    delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
    addHelpMenu();
    const auto& german = *delegate->languageMenuItem->submenu();
    EXPECT_EQ(german.itemAtIndex(0)->title(), "Standard");
    EXPECT_EQ(german.itemAtIndex(2)->title(), "日本語");
    // The checks since the switch are all EXPECTs, which do not leave the test early, so a failed
    // one still reaches this reset.
    platform::LocalizedStrings::setPreferredLanguages({});
}

// One answer to the restart question and what must follow. `relaunched` means the relauncher was
// called, even if it could not start; `quits` means the program then asked to end.
struct LanguageChoice {
    const char* name;
    int answer;  // 0 OK, 1 Cancel
    bool relauncherStarts;
    bool relaunched;
    bool quits;
};

// CTest lists the cases by these names.
void PrintTo(const LanguageChoice& c, std::ostream* os) {
    *os << c.name;
}

// AppDelegateTest already derives from the gtest fixture class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class LanguageChoiceTest : public AppDelegateTest, public ::testing::WithParamInterface<LanguageChoice> {};

TEST_P(LanguageChoiceTest, StoresTheChoiceAndRestartsOnlyWhenTheRelauncherRuns) {
    const LanguageChoice& c = GetParam();
    platform::Application& app = testApplication();
    (void)app;
    // The recorder may already hold requests from earlier tests, so only the difference is judged.
    const int quitRequestsBefore = terminateRecorder().requests;
    // Starts from another language, so that finding "fr" afterwards proves the choice was stored.
    platform::UserDefaults::standard().setString("en", kAppCustomizeLanguage);
    addHelpMenu();
    const auto& languages = *delegate->languageMenuItem->submenu();
    relauncherStarts = c.relauncherStarts;
    // The answer is queued beforehand, because the question is asked and answered inside
    // performAction.
    alerts->answers.push_back({c.answer});

    ASSERT_TRUE(languages.itemWithTag(5)->performAction());  // "fr"

    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "Are you sure you want to restart the application now?");
    EXPECT_EQ(alerts->shown[0].buttonTitles, (Strings{"OK", "Cancel"}));
    // Holds in all three cases: the choice is saved and checked even when the restart is cancelled
    // or fails.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kAppCustomizeLanguage), "fr");
    EXPECT_EQ(checkedTags(languages), std::vector<int>{5});
    const std::string bundle = platform::Bundle::main().bundlePath();
    // The relauncher is given the bundle to start and the id of this process.
    const std::vector<Strings> expected{
        {bundle + "/Contents/fws/appRelauncher", bundle, std::to_string(::getpid())}};
    EXPECT_EQ(relaunches, c.relaunched ? expected : std::vector<Strings>{});
    EXPECT_EQ(terminateRecorder().requests - quitRequestsBefore, c.quits ? 1 : 0);
}

// In the third case the user agrees but the relauncher returns false: one call is recorded, no
// quit is requested, and the program stays open.
INSTANTIATE_TEST_SUITE_P(Answers, LanguageChoiceTest,
                         ::testing::Values(LanguageChoice{"OkRestarts", 0, true, true, true},
                                           LanguageChoice{"CancelKeepsRunning", 1, true, false, false},
                                           LanguageChoice{"ARelauncherThatCannotStartKeepsRunning", 0, false,
                                                          true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, TheQuitSequenceMarksTheSafeEndAndWritesSettingsAndRecentProfiles) {
    auto& defaults = platform::UserDefaults::standard();
    // Starts as true, so the false read back below can only come from the quit sequence.
    defaults.setBool(true, kSafeTerminateKey);
    const std::string folder = vantrel::testing::makeTempFolder("chosen-output");
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(folder);
    auto profile = catalogueProfile("MP4_H264_profile");
    DNProfileManager::profileManager().addRecentUseProfile(profile, 2);

    delegate->applicationWillTerminate();

    // A second object reads the file at the same path, so the checks see what was written to disk
    // and not values held in memory.
    platform::UserDefaults onDisk(defaults.path());
    EXPECT_FALSE(onDisk.boolForKey(kSafeTerminateKey));
    // A missing key could read as false too; this shows that the value was really stored.
    EXPECT_FALSE(onDisk.objectForKey(kSafeTerminateKey).isNull());
    EXPECT_EQ(DNSetting::settingFromDefaults(onDisk)->appSetting()->videoOutputDirectory(), folder);
    DNProfileManager reread(onDisk, platform::Bundle::main().resourcePath());
    ASSERT_FALSE(reread.recentVideoProfiles().empty());
    EXPECT_EQ(reread.recentVideoProfiles().front()->GlobalID(), profile->GlobalID());
}

TEST_F(AppDelegateTest, QuittingDuringABatchAsksAndQuitStopsTheBatchFirst) {
    const std::string folder = useNewOutputFolder();
    // Has to live until the end of the test, so that the batch is still running when each question
    // is asked.
    PacedConverter paced;  // the three seconds of the clip last three seconds
    list().push_back(fileNodeOf("clip.mp4", catalogueProfile("MP4_H264_profile"), "one"));
    controller->onStartConvertClick(nullptr);
    ASSERT_TRUE(controller->progressController);
    ASSERT_TRUE(controller->hasWorkInProgress());

    // One answer is queued for each question expected. The first two cancel, once through the
    // application and once through the window, and the batch must survive both.
    alerts->answers.push_back({1});  // Cancel
    EXPECT_EQ(delegate->applicationShouldTerminate(testApplication()), platform::TerminateReply::Cancel);
    ASSERT_EQ(alertMessages(), Strings{"Quit while converting?"});
    EXPECT_EQ(alerts->shown[0].buttonTitles, (Strings{"Quit", "Cancel"}));
    EXPECT_TRUE(controller->progressController->isRunning());
    alerts->answers.push_back({1});
    EXPECT_FALSE(delegate->windowShouldClose(*window)) << "closing the window asks the same";
    EXPECT_TRUE(controller->progressController->isRunning());

    alerts->answers.push_back({0});  // Quit
    // The reply comes only once the batch has stopped, so the work and the output folder can be
    // checked straight away without waiting.
    EXPECT_EQ(delegate->applicationShouldTerminate(testApplication()), platform::TerminateReply::Now);
    EXPECT_FALSE(controller->hasWorkInProgress());
    EXPECT_TRUE(entriesOf(folder).empty()) << "no half-written output is left";
    delegate->applicationWillTerminate();
    // Three attempts make three questions; applicationWillTerminate adds none.
    EXPECT_EQ(alerts->shown.size(), 3u) << "asked once per attempt, and not again while quitting";
}

TEST_F(AppDelegateTest, QuittingWithNothingRunningDoesNotAsk) {
    // A file that is only listed is not work in progress, so neither way of quitting may ask.
    list().push_back(plainFileNode("clip.avi"));
    EXPECT_EQ(delegate->applicationShouldTerminate(testApplication()), platform::TerminateReply::Now);
    EXPECT_TRUE(delegate->windowShouldClose(*window));
    EXPECT_TRUE(alerts->shown.empty());
}

}  // namespace
