// Starting a conversion from the main window: the lists and output folders it refuses, each with
// its alert, and a valid list converted by a real batch behind the progress sheet; choosing and
// opening the output folder.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "platform/system/Workspace.h"
#include "support/MountedFolder.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

using namespace apptest;
using namespace encoder_test;

namespace {

using Strings = std::vector<std::string>;

// One list that must be refused: the alert expected and the function that prepares it. The
// function runs inside the test, not when the table is built, because it needs the fixture's list
// and settings.
struct Refusal {
    const char* name;
    const char* message;
    // Fills the list and names the output folder; returns why the case cannot be set up, if so.
    std::function<std::string(std::vector<std::shared_ptr<NXBasicMediaNode>>& list)> arrange;
};

// CTest lists the cases by these names.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

// The read-only case's folder, kept until the case ends.
std::optional<vantrel::testing::MountedFolder> readOnlyFolder;

// Takes the main window, controller and recorded alerts from ControllerTest and adds the table's
// row as a parameter.
class ConvertRefusal : public ControllerTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void TearDown() override {
        // The folder is a global that outlives the fixture, so it must be released here by hand;
        // otherwise it would last into the next case. It goes before the base class takes the rest
        // down.
        readOnlyFolder.reset();
        ControllerTest::TearDown();
    }
};

TEST_P(ConvertRefusal, ShowsWhyAndStartsNothing) {
    const std::string why = GetParam().arrange(list());
    // A machine that cannot provide the case's folder skips the case with the reason instead of
    // failing it.
    if (!why.empty()) GTEST_SKIP() << why;
    controller->onStartConvertClick(nullptr);
    // The whole list of messages is compared, so a second alert after the right one would fail
    // too.
    EXPECT_EQ(alertMessages(), Strings{GetParam().message});
    ASSERT_FALSE(alerts->shown.empty());
    EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    // Neither a progress controller nor a batch may exist after a refusal: the checks have to come
    // before anything is built for the conversion.
    EXPECT_FALSE(controller->progressController);
    EXPECT_FALSE(controller->batch());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ConvertRefusal,
    ::testing::Values(Refusal{"AnEmptyList", "No media source!",
                              [](auto&) {
                                  // A usable folder is set so that the empty list is the one thing
                                  // left to refuse.
                                  useNewOutputFolder();
                                  return std::string();
                              }},
                      Refusal{"AMissingOutputFolder", "Invalid Output Directory!",
                              [](auto& list) {
                                  list.push_back(plainFileNode("a.avi"));
                                  // The temporary folder exists but "gone" inside it is never
                                  // made, so the path is well formed and yet leads nowhere.
                                  DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(
                                      vantrel::testing::makeTempFolder("output") + "/gone");
                                  return std::string();
                              }},
                      Refusal{"AReadOnlyOutputFolder", "The output folder cannot be written to.",
                              [](auto& list) {
                                  list.push_back(plainFileNode("a.avi"));
                                  // Kept in the global because the folder has to stay read-only
                                  // after this function returns, while the test presses Convert.
                                  readOnlyFolder.emplace(vantrel::testing::MountedFolder::readOnly(
                                      vantrel::testing::makeTempFolder("read-only")));
                                  DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(
                                      readOnlyFolder->path());
                                  vantrel::testing::noteWeakerForm(readOnlyFolder->weakerForm());
                                  // Empty when the folder could be made read-only; any other text
                                  // becomes the reason for skipping.
                                  return readOnlyFolder->whyNot();
                              }},
                      Refusal{"ADiscWithoutASelectedTitle", "No DVD Title Selected!",
                              [](auto& list) {
                                  // No title of the disc is marked as selected here, and the
                                  // output folder is good, so the alert can come from the missing
                                  // title alone.
                                  list.push_back(discNode(3));
                                  useNewOutputFolder();
                                  return std::string();
                              }},
                      // A disc with a chosen title passes that test and meets the next one.
                      Refusal{"ADiscWithATitleAndAMissingFolder", "Invalid Output Directory!",
                              [](auto& list) {
                                  auto disc = discNode(3);
                                  // One selected title is enough to pass the title check, and it
                                  // need not be the first: this is the one at index 1.
                                  disc->titles()[1]->setIsSelected(true);
                                  list.push_back(disc);
                                  DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(
                                      vantrel::testing::makeTempFolder("output") + "/gone");
                                  return std::string();
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

using ChosenOutputFolder = ControllerTest;

// The folder is tested when it is chosen, not just when a conversion starts. A refused choice must
// leave both the stored setting and the field on the old folder, and a later good choice must
// still be taken.
TEST_F(ChosenOutputFolder, OneThatTakesNoFilesIsRefusedWhenChosenAndThePreviousOneKept) {
    const std::string previous = useNewOutputFolder();
    // The field is filled by hand so that it and the setting agree at the start; the check after
    // the refusal would otherwise prove nothing about the field.
    controller->outputFolderField->setStringValue(previous);
    const auto readOnly = vantrel::testing::MountedFolder::readOnly(vantrel::testing::makeTempFolder("read-only"));
    if (!readOnly.whyNot().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
    vantrel::testing::noteWeakerForm(readOnly.weakerForm());

    controller->openBrowseOutputPanelDidEnd(1, readOnly.path());
    EXPECT_EQ(alertMessages(), Strings{"The output folder cannot be written to."});
    ASSERT_FALSE(alerts->shown.empty());
    EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    EXPECT_EQ(DNSetting::shareSetting()->appSetting()->videoOutputDirectory(), previous);
    EXPECT_EQ(controller->outputFolderField->stringValue(), previous);

    const std::string writable = vantrel::testing::makeTempFolder("writable");
    controller->openBrowseOutputPanelDidEnd(1, writable);
    // The recorded alerts were not cleared after the refusal, so a count that is still one means
    // the writable folder raised no alert of its own.
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(DNSetting::shareSetting()->appSetting()->videoOutputDirectory(), writable);
}

// Open hands the folder to the desktop's opener; when nothing opens it, the user learns so and
// gets the path to find it by hand.
TEST_F(ControllerTest, AnOutputFolderNothingOpensIsToldWithItsPath) {
    // Whether the opener starts and how it exits are separate questions. A failed start or a
    // nonzero status must be told; status 0, or an opener still running, must not, since a file
    // manager may stay open as long as the user likes.
    const struct {
        const char* what;
        bool starts;
        std::optional<int> exitStatus;  // none: the opener is still running
        bool told;
    } cases[] = {
        {"no opener", false, std::nullopt, true},
        {"the opener found no file manager", true, 3, true},
        {"the folder opened", true, 0, false},
        {"the file manager is still open", true, std::nullopt, false},
    };
    const std::string folder = useNewOutputFolder();
    controller->outputFolderField->setStringValue(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cases share one controller, so the alerts of the case before are dropped first.
        alerts->shown.clear();
        std::vector<std::vector<std::string>> asked;
        // Stands in for starting a real process: it records the command, reports an exit when the
        // case has one, and returns whether the start succeeded.
        platform::Workspace::shared().setLauncher(
            [&](const std::vector<std::string>& argv, platform::ExitHandler onExit) {
                asked.push_back(argv);
                // An opener that failed to start or is still running reports no exit, so the
                // handler is left uncalled for those cases.
                if (c.starts && c.exitStatus && onExit) {
                    // As the real launcher does: from a thread of its own.
                    std::thread([onExit, status = *c.exitStatus] { onExit(status); }).join();
                }
                return c.starts;
            });
        controller->openOutputFolder(nullptr);
        // Gives work that was put off until a later pass, such as an answer to the exit status,
        // its turn before the alerts are read.
        clock->advance(0.1);
        // Exactly one command is expected, even after a failure, and it carries the folder as a
        // file URL rather than a bare path.
        EXPECT_EQ(asked,
                  (std::vector<std::vector<std::string>>{{"xdg-open", platform::fileURLForPath(folder)}}));
        if (!c.told) {
            EXPECT_TRUE(alerts->shown.empty());
            continue;
        }
        ASSERT_EQ(alertMessages(), Strings{"The folder could not be opened."});
        EXPECT_EQ(alerts->shown[0].informativeText,
                  "No file manager opened it. You can find it here:\n" + folder);
        EXPECT_TRUE(alerts->shown[0].informativeTextSelectable);
        EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
        // Answers the sheet so that the next case does not begin with one still open on the
        // window.
        alerts->respondToSheet({});
    }
}

TEST_F(ControllerTest, AValidListConvertsBehindTheProgressSheet) {
    const std::string folder = useNewOutputFolder();
    // A menu as the main window's File menu holds its Add DVD items: a submenu of actions that a
    // batch leaves disabled, and the item that opens it goes with them.
    auto bar = std::make_shared<platform::Menu>();
    auto file = std::make_shared<platform::Menu>("File");
    bar->addItemWithTitle("File")->setSubmenu(file);
    auto adding = std::make_shared<platform::Menu>("Add");
    // This item is not put into actionMenuItems; just the two inside its submenu are. Its enabled
    // state therefore has to be worked out from theirs.
    const auto opener = file->addItemWithTitle("Add");
    opener->setSubmenu(adding);
    for (const char* action : {"loadVideos", "loadPhotos"})
        controller->actionMenuItems.emplace_back(action, adding->addItemWithTitle(action));
    // Sets the menu's state before the batch. Without this starting point, the disabled item seen
    // later would not show that the batch caused it.
    controller->validateActions();
    ASSERT_TRUE(opener->isEnabled());

    int ends = 0;
    // Counts the end of the batch through a reference to a local variable, which is why the
    // observer is removed by its token before the test returns.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXProgressDidEndNotification, nullptr, [&](const platform::Notification&) { ++ends; });
    addThroughList(fileNodeOf("clip-1s.mp4", catalogueProfile("MP4_H264_profile"), "one"));

    controller->onStartConvertClick(nullptr);
    EXPECT_TRUE(alerts->shown.empty());
    ASSERT_TRUE(controller->progressController) << "the sheet comes from its interface file";
    ASSERT_TRUE(controller->batch());
    EXPECT_EQ(window->attachedSheet(), controller->progressController->progressPanel_.get());
    // The batch runs on after the click returns, so the state during the work can be checked here,
    // before the wait below lets it finish.
    EXPECT_TRUE(controller->hasWorkInProgress());
    EXPECT_FALSE(opener->isEnabled()) << "a submenu whose actions wait for the batch";

    EXPECT_TRUE(runUntil([&] { return ends > 0; }, 60, 1.0));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(opener->isEnabled());
    // The items belong to the menu built in this test, so the controller lets go of them before
    // the test ends.
    controller->actionMenuItems.clear();
    // The node's name "one" gives the output its name. The folder was new, so a single entry also
    // shows that no temporary file was left beside the result.
    EXPECT_EQ(entriesOf(folder), Strings{"one.mp4"});
    EXPECT_TRUE(probe(folder + "/one.mp4").readable);
    EXPECT_FALSE(controller->hasWorkInProgress());
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

}  // namespace
