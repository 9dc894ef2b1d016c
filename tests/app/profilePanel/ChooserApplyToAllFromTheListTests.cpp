// The profile chooser's Apply to all as a user reaches it: a row's profile icon opens the chooser
// on the main window, another profile is clicked in the strip and Apply to all pressed, then the
// sheet is closed with Cancel or Done. Apply to all gives every entry the profile at once, so
// either way each row shows the profile and the output name its entry converts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "KitTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNNodeTagController.h"
#include "panels/NXDetailProfileScrollView.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "tableView/DNRootCell.h"

using namespace apptest;
using namespace encoder_test;

namespace {

struct Shown {
    std::string profile;
    std::string outputName;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& shown, std::ostream* os) {
    *os << '"' << shown.profile << "\" \"" << shown.outputName << '"';
}

class ChooserApplyToAll : public ControllerTest {
protected:
    // Three entries converting to MP4; the chooser's recent profiles are MP4 (first) and MKV.
    void SetUp() override {
        ControllerTest::SetUp();
        auto& manager = DNProfileManager::profileManager();
        manager.addRecentUseProfile(catalogueProfile("MKV_profile"), 2);
        manager.addRecentUseProfile(catalogueProfile("MP4_H264_profile"), 2);
        for (const auto& [media, name] :
             {std::pair{"clip-1s.mp4", "one"}, {"mono-1s.mp4", "two"}, {"clip-0.3s.mp4", "three"}}) {
            entries.push_back(fileNodeOf(media, catalogueProfile("MP4_H264_profile"), name));
            addThroughList(entries.back());
            ASSERT_EQ(shownBy(entries.back()),
                      (Shown{"Target format: " + mp4Title(), name + std::string(".mp4")}));
        }
    }

    static std::string mp4Title() { return catalogueProfile("MP4_H264_profile")->title(); }
    static std::string mkvTitle() { return catalogueProfile("MKV_profile")->title(); }

    static std::shared_ptr<DNRootCell> rowOf(const std::shared_ptr<DNFileNode>& node) {
        return std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(node.get()));
    }
    static Shown shownBy(const std::shared_ptr<DNFileNode>& node) {
        auto row = rowOf(node);
        if (!row) return {};
        return {row->profileName()->stringValue(), row->trackName_output()->stringValue()};
    }
    // What the conversion of the entry uses: its profile's title and the name of the file the
    // output path the builder makes would have.
    static Shown convertedBy(const std::shared_ptr<DNFileNode>& node) {
        const auto profile = node->curProfileOfSelectTrack();
        const std::string path = GenOutputFilePath("/nonexistent-folder", node->nodeInfo()->outputName(),
                                                   profile->fileNameSuffix());
        return {"Target format: " + profile->title(), platform::FileManager::lastPathComponent(path)};
    }

    NXProfileChooserController& chooser() const {
        return *controller->profileController->profileChooseController();
    }
    bool chooserShown() const {
        return controller->profileController && controller->profileController->profileChooseController() &&
               window->attachedSheet() == chooser().choosePanel.get();
    }
    // A click on the point of the view, in the view's own coordinates, in the chooser's sheet.
    // Clicks find their window by its title, and the main window and the sheet have none.
    void clickInChooser(platform::View& view, platform::Point point) {
        chooser().choosePanel->setTitle("profile chooser");
        kittest::click(*chooser().choosePanel, view.convertPointToView(point, nullptr));
    }
    void clickButton(platform::Button& button) { clickInChooser(button, button.bounds().center()); }

    // The user's steps: the first entry's profile icon, MKV clicked in the strip, Apply to all.
    void applyMkvToAllFromTheFirstRow() {
        selectRow(entries.front());
        rowOf(entries.front())->onChangeCurProfileSetting();
        ASSERT_TRUE(chooserShown());
        NXDetailProfileScrollView& strip = *chooser().detaileProfileTableController->tableView();
        ASSERT_EQ(chooser().detaileProfileTableController->selectedProfile()->title(), mp4Title());
        clickInChooser(*strip.documentView(), {100, NXDetailProfileScrollView::kCellHeight + 20});
        ASSERT_EQ(chooser().detaileProfileTableController->selectedProfile()->title(), mkvTitle());
        clickButton(*chooser().apply2AllButton);
        ASSERT_TRUE(chooserShown()) << "Apply to all leaves the sheet open";
    }

    std::vector<std::shared_ptr<DNFileNode>> entries;
};

}  // namespace

TEST_F(ChooserApplyToAll, EveryRowShowsWhatItsEntryConvertsWithAfterCancelOrDone) {
    const Shown mkvOne{"Target format: " + mkvTitle(), "one.mkv"};
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "Apply to all, then Done" : "Apply to all, then Cancel");
        for (const auto& entry : entries) entry->setProfile(catalogueProfile("MP4_H264_profile"));
        platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
        ASSERT_EQ(shownBy(entries.front()), (Shown{"Target format: " + mp4Title(), "one.mp4"}));

        applyMkvToAllFromTheFirstRow();
        EXPECT_EQ(shownBy(entries.front()), mkvOne) << "the rows change while the sheet is open";
        clickButton(done ? *chooser().doneButton : *chooser().cancelButton);
        ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
        clock->advance(1);  // Done refreshes the rows after a moment

        for (const auto& entry : entries) {
            SCOPED_TRACE(entry->nodeInfo()->outputName());
            EXPECT_EQ(entry->curProfileOfSelectTrack()->title(), mkvTitle());
            EXPECT_EQ(shownBy(entry), convertedBy(entry));
        }
        EXPECT_EQ(shownBy(entries.front()), mkvOne);
        EXPECT_EQ(shownBy(entries.back()), (Shown{"Target format: " + mkvTitle(), "three.mkv"}));
    }
}

// The conversion itself writes the files the rows name.
TEST_F(ChooserApplyToAll, TheConversionWritesTheFilesTheRowsNameAfterCancel) {
    const std::string folder = useNewOutputFolder();
    applyMkvToAllFromTheFirstRow();
    clickButton(*chooser().cancelButton);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));

    std::vector<std::string> shown;
    for (const auto& entry : entries) shown.push_back(shownBy(entry).outputName);
    std::sort(shown.begin(), shown.end());

    EXPECT_TRUE(convertTheList(120));
    EXPECT_EQ(entriesOf(folder), shown);
    EXPECT_EQ(shown, (std::vector<std::string>{"one.mkv", "three.mkv", "two.mkv"}));
}
