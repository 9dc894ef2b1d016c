// Pictures of group rows as a person sees them, left under the build tree for a look: an open
// group of five with the middle member chosen in its strip and its member rows below, and a closed
// group under it.
#include <gtest/gtest.h>

#include "GroupRowTestSupport.h"
#include "KitTestSupport.h"

using namespace platform;
using namespace medialisttest;

TEST(GroupRowPictures, AnOpenGroupOfFiveWithTheMiddleChosenAndAClosedGroup) {
    const double height = 115 + 5 * 85 + 115;
    GroupRowFixture r;
    r.f.s.window->setContentSize(Size(600, height));
    r.f.s.list->setFrameSize(Size(600, height));

    const Color tops[] = {Color::rgb(0.85, 0.35, 0.3), Color::rgb(0.9, 0.7, 0.25), Color::rgb(0.35, 0.7, 0.4),
                          Color::rgb(0.3, 0.55, 0.85), Color::rgb(0.6, 0.4, 0.8)};
    auto open = members({false, false, false, false, false});
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i]->setThumbnail(colourThumbnail(tops[i], Color::rgb(0.15, 0.15, 0.2)));
    const auto openGroup = groupOf(open);
    openGroup->nodeInfo()->setOutputName("Summer holiday");
    auto closed = members({true, true, true});
    const auto closedGroup = groupOf(closed);
    closedGroup->nodeInfo()->setOutputName("Winter");
    r.f.s.add({openGroup, closedGroup});
    // As the list's own add does, so that the empty-list prompt goes.
    NotificationCenter::defaultCenter().post(NXMediaTableViewAmountDidChangedNotification, nullptr, true);
    kittest::pump();

    const auto openRow = r.groupRow(openGroup);
    ASSERT_EQ(openRow->iconsContainer()->content().size(), 5u);
    openRow->iconsContainer()->setSelectionIndex(2);
    r.click(*r.groupRow(closedGroup)->openupButton());
    ASSERT_TRUE(closedGroup->isHiddenChildren());
    r.f.s.list->cellSelected(openRow, false);
    // The strip's turn to the middle item runs on the virtual clock.
    r.f.clock.advance(1);
    kittest::pump();

    const Image picture = r.f.s.window->contentView()->imageOfView();
    ASSERT_TRUE(picture.savePNG(kittest::picturesFolder() + "/group-rows-open-and-closed.png"));
    ASSERT_TRUE(openRow->iconsContainer()->renderLayers().savePNG(kittest::picturesFolder() +
                                                                  "/group-row-strip-of-five.png"));
    EXPECT_EQ(openRow->iconsContainer()->selectionIndex(), 2);
    // The middle item faces the viewer in the middle of the strip.
    const Rect middle = openRow->iconsContainer()->rectForItemAtIndex(2);
    EXPECT_NEAR(middle.midX(), openRow->iconsContainer()->bounds().midX(), 1.0);
    EXPECT_GT(middle.width(), openRow->iconsContainer()->rectForItemAtIndex(0).width());
}
