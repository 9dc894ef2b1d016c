// The chooser's parts as a person sees them, drawn to a picture under the build tree: a navigation
// bar with its back button over a strip of profile cells, one selected and recommended.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "panels/NXDetailProfileScrollView.h"
#include "panels/NXNavigationBar.h"
#include "panels/NXProfileButton.h"
#include "platform/foundation/RunLoop.h"

using namespace platform;

namespace {

struct ThreeProfiles : NXProfileViewDelegate {
    int profilesCounts() override { return 3; }
    std::shared_ptr<NXProfilePreviewCell> dataCellForIndex(int index) override {
        std::shared_ptr<NXProfilePreviewCell> cell;
        if (index == 2) {
            cell = std::make_shared<NXDVDProfilePreviewCell>(Rect(0, 0, 460, 80));
        } else {
            cell = std::make_shared<NXProfilePreviewCell>(Rect(0, 0, 460, 80));
        }
        cell->setProfileTitle(index == 2 ? "DVD Video" : "Phone " + std::to_string(index + 1));
        cell->setDescribe("H.264 video for pocket screens");
        cell->setBottomOtherInfomationText("H.264, AAC, 640x360");
        cell->setRecommend(index != 1);
        cell->setConvert_model(index);
        return cell;
    }
};

TEST(ChooserPicture, BarAndStripShowTheirParts) {
    VirtualClock clock;
    auto window = kittest::showWindow(Rect(60, 60, 460, 300));
    auto strip = std::make_shared<NXDetailProfileScrollView>(Rect(0, 0, 460, 240));
    auto bar = std::make_shared<NXNavigationBar>(Rect(0, 240, 460, 30));
    auto button = std::make_shared<NXProfileButton>(Rect(330, 272, 120, 26));
    button->setTitle("Profile");
    auto profiles = std::make_shared<ThreeProfiles>();
    for (const auto& view : std::vector<std::shared_ptr<View>>{strip, bar, button}) {
        window->contentView()->addSubview(view);
    }
    strip->setDelegate(profiles);
    strip->reloadData();
    strip->selectCellAtIndex(1);
    bar->pushWithTitle("Phones");
    clock.advance(NXNavigationBar::kTitleAnimationDuration + 0.05);

    const Image picture = window->contentView()->imageOfView();
    ASSERT_TRUE(picture.savePNG(kittest::picturesFolder() + "/chooser.png"));
    // The selected second cell is blue, the first white; the back button has been drawn.
    EXPECT_TRUE(picture.colorAtPoint({5, 240 - 80 - 40}).isClose(Color::rgb255(56, 117, 215), 0.02));
    EXPECT_TRUE(picture.colorAtPoint({5, 240 - 40}).isClose(Color::whiteColor(), 0.02));
    EXPECT_FALSE(
        picture.colorAtPoint({40, 240 + 2 + 11}).isClose(picture.colorAtPoint({440, 240 + 13}), 0.05));
}

}  // namespace
