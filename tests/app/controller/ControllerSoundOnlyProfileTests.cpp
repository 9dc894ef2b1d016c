// A sound-only profile chosen for sources without sound, through the real chooser on the main
// window over real files: the first load's choice, one source's chooser and Apply to all. A source
// without sound keeps its profile and one warning names it; the sources with sound take the choice.
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "assistants/DNFileLoader.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNFileNode.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/kit/Window.h"
#include "tableView/DNCell.h"

using namespace apptest;
using namespace encoder_test;

namespace {

constexpr std::int32_t kMP3Profile = 13001001;
constexpr const char* kRefusalMessage = "Some sources keep their profile";
constexpr const char* kRefusalText =
    "A sound-only profile needs sound, and these sources have none:\nsilent-1s.mp4";

class SoundOnlyProfileTest : public ControllerTest {
protected:
    // The sound-only profile is the newest recent one, so every chooser opens with it selected.
    void SetUp() override {
        ControllerTest::SetUp();
        DNProfileManager::profileManager().addRecentUseProfile(catalogueProfile("MP3_profile"), 2);
    }

    NXProfileChooserController* chooser() const {
        return controller->profileController ? controller->profileController->profileChooseController().get()
                                             : nullptr;
    }
    bool chooserShown() const { return chooser() && window->attachedSheet() == chooser()->choosePanel.get(); }
    std::shared_ptr<DNFileNode> withSound() const {
        return std::dynamic_pointer_cast<DNFileNode>(list().at(0));
    }
    std::shared_ptr<DNFileNode> silent() const { return std::dynamic_pointer_cast<DNFileNode>(list().at(1)); }

    // Loads a file with sound and one without, both given a video profile, with no chooser up.
    void loadBothWithVideoProfile() {
        controller->addFilesFromContentOfFiles({media("clip-1s.mp4"), media("silent-1s.mp4")});
        ASSERT_TRUE(runUntil(
            [&] { return list().size() == 2 && !controller->fileLoader->isLoading() && chooserShown(); }));
        ASSERT_FALSE(withSound()->audioTracks().empty());
        ASSERT_TRUE(silent()->audioTracks().empty());
        for (const auto& node : {withSound(), silent()})
            node->setProfile(catalogueProfile("MP4_H264_profile"));
        ASSERT_EQ(selectedInChooser(), kMP3Profile);
    }
    std::int32_t selectedInChooser() const {
        auto profile = chooser()->detaileProfileTableController->selectedProfile();
        return profile ? profile->GlobalID() : 0;
    }
    void openChooserFor(const std::shared_ptr<DNFileNode>& node) {
        selectRow(node);
        controller->movieViewCellRequestChangeCurrnetProfile(DNCell::cellOfNode(node.get())->nodePath());
        ASSERT_TRUE(chooserShown());
        ASSERT_EQ(selectedInChooser(), kMP3Profile);
    }
    void expectOneRefusal(std::size_t alertsBefore, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(runUntil([&] { return alerts->shown.size() == alertsBefore + 1; }));
        const auto& alert = alerts->shown.back();
        EXPECT_EQ(alert.messageText, kRefusalMessage);
        EXPECT_EQ(alert.informativeText, kRefusalText);
        EXPECT_EQ(alert.sheetParent, window.get());
        alerts->respondToSheet({});
    }
    static std::int32_t profileOf(const std::shared_ptr<DNFileNode>& node) {
        return node->curProfileOfSelectTrack()->GlobalID();
    }
};

}  // namespace

TEST_F(SoundOnlyProfileTest, TheFirstLoadsChoiceLeavesTheSilentSourceAsItWasAndSaysWhy) {
    loadBothWithVideoProfile();
    const std::int32_t videoProfile = profileOf(silent());
    const std::size_t before = alerts->shown.size();
    chooser()->doneClick(nullptr);
    expectOneRefusal(before, "the first load");
    EXPECT_EQ(profileOf(withSound()), kMP3Profile);
    EXPECT_EQ(profileOf(silent()), videoProfile);
}

TEST_F(SoundOnlyProfileTest, OneSourcesChooserRefusesTheSilentSourceAndGivesItToTheOneWithSound) {
    // The first load's chooser goes first, as it does for a user; then both sources are given a
    // video profile again.
    loadBothWithVideoProfile();
    std::size_t before = alerts->shown.size();
    chooser()->doneClick(nullptr);
    expectOneRefusal(before, "the first load");
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
    clock->advance(1);
    for (const auto& node : {withSound(), silent()}) node->setProfile(catalogueProfile("MP4_H264_profile"));
    const std::int32_t videoProfile = profileOf(silent());

    openChooserFor(silent());
    before = alerts->shown.size();
    chooser()->doneClick(nullptr);
    expectOneRefusal(before, "the silent source's chooser");
    EXPECT_EQ(profileOf(silent()), videoProfile);
    EXPECT_EQ(profileOf(withSound()), videoProfile) << "only the chosen source was asked about";

    openChooserFor(withSound());
    before = alerts->shown.size();
    chooser()->doneClick(nullptr);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
    clock->advance(1);
    EXPECT_EQ(alerts->shown.size(), before) << "a source with sound takes it without a word";
    EXPECT_EQ(profileOf(withSound()), kMP3Profile);

    // Apply to all from the chooser: the silent source is refused again, the other keeps the choice.
    openChooserFor(withSound());
    before = alerts->shown.size();
    chooser()->apply2AllButton->performClick();
    chooser()->cancelClick(nullptr);
    expectOneRefusal(before, "apply to all");
    EXPECT_EQ(profileOf(silent()), videoProfile);
    EXPECT_EQ(profileOf(withSound()), kMP3Profile);
}
