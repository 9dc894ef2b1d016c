// The profile chooser offered after the first load into an empty list: real files loaded by the
// file loader, the chooser from its interface file on the main window, and its choice given to
// every source.
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "assistants/DNFileLoader.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Window.h"
#include "support/TestEnvironment.h"
#include "tableView/NXMediaTableView.h"

using namespace apptest;
using namespace encoder_test;

namespace {

class FirstLoadTest : public ControllerTest {
protected:
    NXProfileChooserController* chooser() const {
        return controller->profileController ? controller->profileController->profileChooseController().get()
                                             : nullptr;
    }
    bool chooserShown() const { return chooser() && window->attachedSheet() == chooser()->choosePanel.get(); }
    bool loaded(std::size_t count) const {
        return list().size() == count && controller->fileLoader && !controller->fileLoader->isLoading();
    }
};

}  // namespace

TEST_F(FirstLoadTest, TheFirstLoadOffersTheChooserOnceAndItsChoiceGoesToEverySource) {
    DNProfileManager::profileManager().addRecentUseProfile(catalogueProfile("MP4_H264_profile"), 2);
    controller->addFilesFromContentOfFiles({media("clip.mp4"), media("clip2.mp4")});
    ASSERT_TRUE(runUntil([&] { return loaded(2) && chooserShown(); }));
    EXPECT_TRUE(chooser()->cancelButton->isHidden());
    EXPECT_TRUE(chooser()->apply2AllButton->isHidden());
    EXPECT_EQ(chooser()->profileType(), 2);

    auto other = catalogueProfile("MP4_H264_profile");
    other->setGlobalID(1);
    for (const auto& node : list()) std::dynamic_pointer_cast<DNFileNode>(node)->setProfile(other);
    // The chooser opens on the recently used profiles, the first of them chosen.
    const auto chosen = chooser()->detaileProfileTableController->selectedProfile();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chooser()->doneButton->isEnabled());
    ASSERT_NE(chosen->GlobalID(), 1);
    chooser()->doneClick(nullptr);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
    for (const auto& node : list()) {
        EXPECT_EQ(std::dynamic_pointer_cast<DNFileNode>(node)->curProfileOfSelectTrack()->GlobalID(),
                  chosen->GlobalID());
    }

    // The list is not empty any more: the next load asks nothing.
    controller->addFilesFromContentOfFiles({media("clip-1s.mp4")});
    ASSERT_TRUE(runUntil([&] { return loaded(3); }));
    clock->advance(1);
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

TEST_F(FirstLoadTest, ALoadThatAddedNothingLeavesTheOfferForTheDiscThatFollows) {
    // Earlier, the user opened the chooser for one file's profile and cancelled it, then cleared
    // the list: that file must not decide what the next chooser offers.
    auto file = plainFileNode("a.avi");
    addThroughList(file);
    selectRow(file);
    controller->movieViewCellRequestChangeCurrnetProfile(DNCell::cellOfNode(file.get())->nodePath());
    ASSERT_TRUE(chooserShown());
    EXPECT_FALSE(chooser()->cancelButton->isHidden());
    chooser()->cancelClick(nullptr);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
    controller->clearAll(nullptr);
    ASSERT_TRUE(list().empty());

    const std::string gone = vantrel::testing::makeTempFolder("gone") + "/gone.mp4";
    controller->addFilesFromContentOfFiles({gone});
    ASSERT_TRUE(runUntil([&] {
        alerts->respondToSheet({});
        return loaded(0);
    }));
    ASSERT_EQ(alertMessages(), std::vector<std::string>{DNFileLoader::kSkippedFilesMessage});
    clock->advance(1);
    EXPECT_EQ(window->attachedSheet(), nullptr) << "nothing was added, so nothing to choose for";

    // The disc scanner reports its load with type 2; discs take disc profiles.
    list().push_back(discNode(2));
    platform::NotificationCenter::defaultCenter().post(NXMediaFileLoadFinished, nullptr, {},
                                                       {{DNFileLoader::kMediaLoadTypeKey, std::int32_t{2}}});
    ASSERT_TRUE(runUntil([&] { return chooserShown(); }));
    EXPECT_EQ(chooser()->profileType(), 1);
    EXPECT_TRUE(chooser()->cancelButton->isHidden());
}
