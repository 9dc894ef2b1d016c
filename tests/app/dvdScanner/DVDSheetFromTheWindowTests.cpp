// The main window's DVD commands with the Load DVD sheet: the image and folder commands open the
// sheet on the main window on their tab, built once and kept; the chosen DVD lands in the media
// list as a DVD row, and the first load offers the disc profiles.
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "DVDTestSupport.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "controls/TabView.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "model/DNDVDNode.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "tableView/DNDVDRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace apptest;

namespace {

class DVDSheetFromTheWindow : public ControllerTest {
protected:
    void SetUp() override {
        NXRegisterDVDScanerNib();
        ControllerTest::SetUp();
    }
    NXProfileChooserController* chooser() const {
        return controller->profileController ? controller->profileController->profileChooseController().get()
                                             : nullptr;
    }

    platform::fakes::ScopedFilePanelPresenter filePanels;
};

TEST_F(DVDSheetFromTheWindow, AChosenImageAndFolderBecomeDVDRowsOfTheList) {
    struct Case {
        const char* what;
        void (NXAppController::*command)(platform::MenuItem*);
        NXDVDScanerPanel::Tab tab;
        std::string chosen;
    };
    const Case cases[] = {
        {"image", &NXAppController::dvdLoad_ISO, NXDVDScanerPanel::TabImage, dvd_testing::fixtureImage()},
        {"folder", &NXAppController::dvdLoad_Path, NXDVDScanerPanel::TabFolder, dvd_testing::fixtureFolder()},
    };
    std::shared_ptr<NXDVDScanerPanel> sheet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = list().size();
        ((*controller).*c.command)(nullptr);
        if (!sheet) sheet = controller->dvdScanerPanel;
        ASSERT_TRUE(sheet);
        EXPECT_EQ(controller->dvdScanerPanel, sheet) << "built once";
        ASSERT_EQ(window->attachedSheet(), sheet->dvdLoadPanel.get());
        EXPECT_EQ(sheet->tabView->indexOfSelectedItem(), c.tab);
        sheet->scaner()->setPacing(0, 0.5);

        filePanels->answers.push_back({true, {c.chosen}});
        (c.tab == NXDVDScanerPanel::TabImage ? sheet->isoBrowseButton : sheet->folderBrowseButton)
            ->performClick();
        sheet->okbutton->performClick();
        ASSERT_TRUE(runUntil([&] { return list().size() == before + 1; }));
        auto dvd = std::dynamic_pointer_cast<DNDVDNode>(list().back());
        ASSERT_TRUE(dvd);
        EXPECT_EQ(dvd->nodeInfo()->displayName(), "TINYDVD");
        EXPECT_TRUE(std::dynamic_pointer_cast<DNDVDRootCell>(DNCell::cellOfNode(dvd.get()))) << "a DVD row";
        // The first DVD opens the chooser on the disc profiles once the load has finished.
        if (before == 0) {
            ASSERT_TRUE(runUntil(
                [&] { return chooser() && window->attachedSheet() == chooser()->choosePanel.get(); }));
            EXPECT_EQ(chooser()->profileType(), 1);
            chooser()->cancelClick(nullptr);
        }
        ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
    }
    EXPECT_EQ(list().size(), 2u);
}

// A DVD folder or disc image dropped on the list loads without the Load DVD sheet: the progress
// sheet shows, and each readable source becomes a DVD row.
TEST_F(DVDSheetFromTheWindow, DroppedFolderAndImageBecomeDVDRowsWithoutTheSheet) {
    controller->movieViewDragedFilesEntered_ofType({dvd_testing::fixtureFolder()}, 2);
    ASSERT_TRUE(controller->dvdScanerPanel);
    EXPECT_NE(window->attachedSheet(), controller->dvdScanerPanel->dvdLoadPanel.get());
    ASSERT_TRUE(runUntil([&] { return list().size() == 1; }));
    ASSERT_TRUE(
        runUntil([&] { return chooser() && window->attachedSheet() == chooser()->choosePanel.get(); }));
    chooser()->cancelClick(nullptr);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));

    controller->movieViewDragedFilesEntered_ofType({dvd_testing::fixtureImage()}, 3);
    ASSERT_TRUE(runUntil([&] { return list().size() == 2; }));
    for (const auto& node : list())
        EXPECT_TRUE(std::dynamic_pointer_cast<DNDVDRootCell>(DNCell::cellOfNode(node.get()))) << "a DVD row";
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));
}

}  // namespace
