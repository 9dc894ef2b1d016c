// Starting a conversion from the main window: the lists and output folders it refuses, each with
// its alert, and a valid list converted by a real batch behind the progress sheet.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Panel.h"
#include "platform/kit/Window.h"
#include "support/TestEnvironment.h"

using namespace apptest;
using namespace encoder_test;

namespace {

using Strings = std::vector<std::string>;

// A folder nobody may write to. Root may write anywhere the mode bits forbid, so for root the
// folder is a read-only filesystem mounted in a mount namespace of the calling thread's own.
// Empty when it was made, else why not.
std::string makeReadOnlyFolder(const std::string& folder) {
    if (::geteuid() != 0) return ::chmod(folder.c_str(), 0555) == 0 ? "" : std::strerror(errno);
    auto failed = [](const char* step) { return std::string(step) + ": " + std::strerror(errno); };
    if (::unshare(CLONE_NEWNS) != 0) return failed("unshare");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("private mounts");
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) return failed("mount");
    return {};
}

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

class ConvertRefusal : public ControllerTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void TearDown() override {
        // The read-only case's filesystem; on the other folders there is nothing to unmount.
        ::umount2(DNSetting::shareSetting()->appSetting()->videoOutputDirectory().c_str(), MNT_DETACH);
        ControllerTest::TearDown();
    }
};

TEST_P(ConvertRefusal, ShowsWhyAndStartsNothing) {
    const std::string why = GetParam().arrange(list());
    if (!why.empty()) GTEST_SKIP() << why;
    controller->onStartConvertClick(nullptr);
    EXPECT_EQ(alertMessages(), Strings{GetParam().message});
    ASSERT_FALSE(alerts->shown.empty());
    EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    EXPECT_FALSE(controller->progressController);
    EXPECT_FALSE(controller->batch());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ConvertRefusal,
    ::testing::Values(Refusal{"AnEmptyList", "No media source!",
                              [](auto&) {
                                  useNewOutputFolder();
                                  return std::string();
                              }},
                      Refusal{"AMissingOutputFolder", "Invalid Output Directory!",
                              [](auto& list) {
                                  list.push_back(plainFileNode("a.avi"));
                                  DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(
                                      vantrel::testing::makeTempFolder("output") + "/gone");
                                  return std::string();
                              }},
                      Refusal{"AReadOnlyOutputFolder", "The output folder cannot be written to.",
                              [](auto& list) {
                                  list.push_back(plainFileNode("a.avi"));
                                  return makeReadOnlyFolder(useNewOutputFolder());
                              }},
                      Refusal{"ADiscWithoutASelectedTitle", "No DVD Title Selected!",
                              [](auto& list) {
                                  list.push_back(discNode(3));
                                  useNewOutputFolder();
                                  return std::string();
                              }},
                      // A disc with a chosen title passes that test and meets the next one.
                      Refusal{"ADiscWithATitleAndAMissingFolder", "Invalid Output Directory!",
                              [](auto& list) {
                                  auto disc = discNode(3);
                                  disc->titles()[1]->setIsSelected(true);
                                  list.push_back(disc);
                                  DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(
                                      vantrel::testing::makeTempFolder("output") + "/gone");
                                  return std::string();
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, AValidListConvertsBehindTheProgressSheet) {
    const std::string folder = useNewOutputFolder();
    int ends = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXProgressDidEndNotification, nullptr, [&](const platform::Notification&) { ++ends; });
    addThroughList(fileNodeOf("clip-1s.mp4", catalogueProfile("MP4_H264_profile"), "one"));

    controller->onStartConvertClick(nullptr);
    EXPECT_TRUE(alerts->shown.empty());
    ASSERT_TRUE(controller->progressController) << "the sheet comes from its interface file";
    ASSERT_TRUE(controller->batch());
    EXPECT_EQ(window->attachedSheet(), controller->progressController->progressPanel_.get());
    EXPECT_TRUE(controller->hasWorkInProgress());

    EXPECT_TRUE(runUntil([&] { return ends > 0; }, 60, 1.0));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(entriesOf(folder), Strings{"one.mp4"});
    EXPECT_TRUE(probe(folder + "/one.mp4").readable);
    EXPECT_FALSE(controller->hasWorkInProgress());
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

}  // namespace
