// The test disc dropped on the main window, its titles to be merged, then given the MKV backup,
// which writes one file a title: the person is told before anything is converted, and Start makes
// exactly the files the row names, the chosen name with each title's number.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ControllerTestSupport.h"
#include "DVDTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Panel.h"
#include "support/MediaStreams.h"
#include "support/TestEnvironment.h"
#include "tableView/DNDVDRootCell.h"

using namespace apptest;

namespace {

// Reads the profile straight from the plist in the program's resources, so the test depends on
// what that file says about joining titles.
std::shared_ptr<DNProfile> shippedDVDProfile(const std::string& name) {
    return DNProfile::parserFromContentOfFile(platform::Bundle::main().resourcePath() +
                                              "/configFiles/Profiles/DVD/" + name + ".plist");
}

class DVDMergeUnderOneTitleProfile : public ControllerTest {
protected:
    void SetUp() override {
        // Registered before the base SetUp, because that is where the controller is launched.
        NXRegisterDVDScanerNib();
        ControllerTest::SetUp();
    }
    // Null until the controller has made its profile controller, so waits test the pointer before
    // they look at the sheet.
    NXProfileChooserController* chooser() const {
        return controller->profileController ? controller->profileController->profileChooseController().get()
                                             : nullptr;
    }
};

TEST_F(DVDMergeUnderOneTitleProfile, IsToldBeforeStartAndEachTitleBecomesTheFileTheRowNames) {
    const std::string folder = vantrel::testing::makeTempFolder("output");
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(folder);
    controller->movieViewDragedFilesEntered_ofType({dvd_testing::fixtureFolder()}, 2);
    ASSERT_TRUE(runUntil([&] { return list().size() == 1; }));
    // Adding the disc brings up the profile chooser. It is cancelled and its sheet waited off the
    // window, so the profiles given below come only from giveProfileToEveryEntry and the later
    // alert finds the window free.
    ASSERT_TRUE(
        runUntil([&] { return chooser() && window->attachedSheet() == chooser()->choosePanel.get(); }));
    chooser()->cancelClick(nullptr);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
    const auto dvd = std::dynamic_pointer_cast<DNDVDNode>(list().front());
    ASSERT_TRUE(dvd);
    const auto row = std::dynamic_pointer_cast<DNDVDRootCell>(DNCell::cellOfNode(dvd.get()));
    ASSERT_TRUE(row);
    ASSERT_EQ(dvd->titles().size(), 3u);
    // Titles 2 (1 s) and 3 (2 s) chosen and merged under a profile that joins titles.
    for (std::size_t i = 0; i < 3; ++i) dvd->titles()[i]->setIsSelected(i > 0);
    dvd->setTitleSelected(1);
    controller->giveProfileToEveryEntry(shippedDVDProfile("DVD_MacGen_MP4_H264_profile"));
    // The switch can be used only once the joining profile has reached the row; a click before
    // that would not show that merging was turned on by hand.
    ASSERT_TRUE(runUntil([&] { return row->mergeSwitch()->enable(); }));
    row->mergeSwitch()->mouseDown(platform::Event{});
    ASSERT_TRUE(dvd->mergeIntoOne());
    // No alert so far, which lets the checks below take shown[0] and a count of one as the warning
    // itself.
    ASSERT_TRUE(alerts->shown.empty());

    controller->giveProfileToEveryEntry(shippedDVDProfile("DVD_MKV_Backup_profile"));
    ASSERT_TRUE(runUntil([&] { return !alerts->shown.empty(); })) << "the person is not told";
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"Titles will not be merged"});
    EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    EXPECT_EQ(alerts->shown[0].informativeText,
              "TINYDVD: \u201cDVD to MKV Backup\u201d makes a file of its own for each title, so titles "
              "cannot be merged.");
    // The output folder is still empty when the warning is up. A folder that cannot be listed
    // counts as empty here too.
    EXPECT_TRUE(platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{}).empty());
    // The new profile takes back the merge in the node and in the row alike: the flag is cleared,
    // the switch goes off and it can no longer be turned on.
    EXPECT_FALSE(dvd->mergeIntoOne());
    EXPECT_FALSE(row->mergeSwitch()->isOn());
    EXPECT_FALSE(row->mergeSwitch()->enable());
    alerts->respondToSheet({});

    int ends = 0;
    // Added before Start so that the end cannot be missed, and removed once the wait is over
    // because the lambda refers to a local counter.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXProgressDidEndNotification, nullptr, [&](const platform::Notification&) { ++ends; });
    controller->onStartConvertClick(nullptr);
    EXPECT_EQ(alerts->shown.size(), 1u) << "nothing more to say at Start";
    EXPECT_TRUE(runUntil([&] { return ends > 0; }, 120, 1.0));
    platform::NotificationCenter::defaultCenter().removeObserver(token);

    // The row names TINYDVD.mkv; each chosen title is that name with its number, of its length.
    const std::string shown = row->trackName_output()->stringValue();
    ASSERT_EQ(shown, "TINYDVD.mkv");
    // Cuts the four characters of ".mkv", so "TINYDVD.mkv" leaves "TINYDVD".
    const std::string stem = shown.substr(0, shown.size() - 4);
    auto made = platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
    // A directory listing has no promised order, so it is sorted before it is compared. Comparing
    // the whole list also catches a merged file or one for title 1, which was not chosen.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{stem + "_T2.mkv", stem + "_T3.mkv"}));
    const std::pair<const char*, double> lengths[] = {{"_T2.mkv", 1.0}, {"_T3.mkv", 2.0}};
    for (const auto& [part, seconds] : lengths) {
        SCOPED_TRACE(part);
        const auto streams = vantrel::testing::readMediaStreams(folder + "/" + stem + part);
        EXPECT_TRUE(streams.opened);
        const auto duration = streams.format.find("duration");
        if (duration == streams.format.end()) {
            // Records the failure without ending the test, so the other file is still checked.
            ADD_FAILURE() << "no duration";
            continue;
        }
        // The ranges are 0.75 to 1.25 s and 1.75 to 2.25 s. They do not meet, so two titles
        // written under each other's names would fail.
        EXPECT_NEAR(std::atof(duration->second.c_str()), seconds, 0.25);
    }
}

}  // namespace
