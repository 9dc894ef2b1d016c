/*
 * Checks how the media list's selection answers clicks and direct calls. SelectionList shows a
 * list with several kinds of node and logs selection notifications from before its rows are added.
 * The tests send clicks through cellSelected and compare the selected rows, the selection type,
 * the highlight state of rows and the notifications posted. Highlight and selection are separate
 * things here, since a DVD or title row can be lit without being selected. Post counts add up over
 * a test, so a step inserted in the middle shifts the numbers expected after it.
 */
#include <gtest/gtest.h>

#include "MediaListTestSupport.h"

using namespace platform;
using namespace medialisttest;

namespace {

// Two files, a group of two, two photo slideshows and two DVDs of three titles.
struct SelectionList : ShownList {
    // The order given to add() fixes the main indexes: file1 is 0, file2 is 1, the group is 2, the
    // slideshows are 3 and 4, the DVDs 5 and 6.
    std::shared_ptr<DNFileNode> file1 = fileNode(), file2 = fileNode();
    std::shared_ptr<DNFileGroupNode> group = groupNode(2);
    std::shared_ptr<DNGraphicsNode> photo1 = photoNode(), photo2 = photoNode();
    std::shared_ptr<DNDVDNode> dvdA = dvdNode(3), dvdB = dvdNode(3);
    // Being a member of the derived struct, the log is destroyed before ShownList's destructor
    // takes the list down, so it hears nothing of the teardown.
    NotificationLog posts{NXMediaTableViewSelectionDidChangedNotification};

    SelectionList() { add({file1, file2, group, photo1, photo2, dvdA, dvdB}); }
    std::shared_ptr<RecordingCell> cell(const std::shared_ptr<NXBasicMediaNode>& node) {
        return cellOf(node);
    }
    std::shared_ptr<RecordingCell> title(const std::shared_ptr<DNDVDNode>& dvd, int i) {
        return cellOf(dvd->children()[i]);
    }
    void click(const std::shared_ptr<NXBasicMediaNode>& node, bool append = false) {
        // The third argument is left at its default, and the resulting posts carry true; a test
        // that wants a post carrying false calls cellSelected itself.
        list->cellSelected(cellOf(node), append);
    }
    std::vector<std::shared_ptr<DNCell>> selected() const { return list->viewSelectedCell(); }
};

}  // namespace

TEST(MediaListSelection, AppendingKeepsToOneClassOfRows) {
    SelectionList s;
    s.click(s.file1);
    s.click(s.file2, true);
    EXPECT_EQ(s.list->viewSelectedType(), NXMediaTableSelectionFile);
    ASSERT_EQ(s.selected().size(), 2u);
    EXPECT_EQ(s.selected()[1], s.cell(s.file2));
    EXPECT_EQ(s.cell(s.file2)->state(), DNCellStateSelected);
    // One post for the plain click and one for the append.
    EXPECT_EQ(s.posts.flags(), (std::vector<bool>{true, true}));

    // A grouped file, a group row of another class, a row already selected: nothing changes.
    s.click(s.group->children()[0], true);
    s.click(s.file1, true);
    s.click(s.dvdA, true);
    EXPECT_EQ(s.selected().size(), 2u);
    // Still Unset rather than Normal: the refused append did not touch the row's state at all.
    EXPECT_EQ(s.cell(s.group->children()[0])->state(), DNCellStateUnset);
    EXPECT_EQ(s.posts.seen.size(), 2u);
    // The group row is a file-class row.
    s.click(s.group, true);
    EXPECT_EQ(s.selected().size(), 3u);

    const auto paths = s.list->viewSelectedCellPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0]->mainIndex(), 0);
    EXPECT_EQ(paths[2]->mainIndex(), 2);
    // A child index of -1 marks a path that stops at a top-level row.
    EXPECT_EQ(paths[2]->childIndex(), -1);
    EXPECT_EQ(s.list->viewSelectedNodes(), (NXMediaTableView::NodeArray{s.file1, s.file2, s.group}));
}

TEST(MediaListSelection, AppendDoesNothingBeforeAPlainSelectionOrAcrossSlideshows) {
    SelectionList s;
    // Appending needs an existing selection to extend, so with nothing selected the click is
    // dropped instead of being treated as a plain one.
    s.click(s.file1, true);
    EXPECT_TRUE(s.selected().empty());
    EXPECT_EQ(s.list->viewSelectedType(), NXMediaTableSelectionNone);

    s.click(s.photo1);
    // The type of a selected slideshow is its own node number, not a shared constant. Two
    // slideshows therefore never match, which is why appending photo2 is refused.
    EXPECT_EQ(s.list->viewSelectedType(), s.photo1->nodeID());
    s.click(s.photo2, true);
    EXPECT_EQ(s.selected().size(), 1u);
    // Counts the whole test so far: only the plain click on photo1 posted, neither of the two
    // appends did.
    EXPECT_EQ(s.posts.seen.size(), 1u);

    // Grouped files share their own class.
    s.click(s.group->children()[0]);
    s.click(s.group->children()[1], true);
    EXPECT_EQ(s.list->viewSelectedType(), NXMediaTableSelectionGroupChild);
    EXPECT_EQ(s.selected().size(), 2u);
}

TEST(MediaListSelection, ReclickingTheOnlySelectedRowPostsNothing) {
    SelectionList s;
    s.click(s.file1);
    s.click(s.file1);
    EXPECT_EQ(s.posts.seen.size(), 1u);
    EXPECT_EQ(s.cell(s.file1)->state(), DNCellStateSelected);

    s.click(s.file2, true);
    // file1 is already selected here, but together with file2, so this plain click does change the
    // selection: it shrinks from two rows to one and makes the third post.
    s.click(s.file1);
    EXPECT_EQ(s.posts.seen.size(), 3u);
    ASSERT_EQ(s.selected().size(), 1u);
    EXPECT_EQ(s.cell(s.file2)->state(), DNCellStateNormal);

    // A play request selects without the user's click: observers can tell.
    s.list->cellSelected(s.cell(s.file2), false, false);
    EXPECT_EQ(s.posts.flags(), (std::vector<bool>{true, true, true, false}));
    // Compared with the literal text, while the log subscribes through the constant, so a changed
    // constant fails here.
    EXPECT_EQ(s.posts.seen.back().name, "NXMediaTableViewSelectionDidChangedNotification @_@");
}

TEST(MediaListSelection, TitleClicksMoveTheDVDsCurrentTitleAndItsHighlight) {
    SelectionList s;
    s.click(s.dvdA->children()[0]);
    EXPECT_EQ(s.list->selectedDVDNode(), s.dvdA);
    // The DVD's own row lights up along with its title, though only the title is in the selection.
    EXPECT_EQ(s.cell(s.dvdA)->state(), DNCellStateSelected);
    EXPECT_EQ(s.list->viewSelectedType(), s.dvdA->children()[0]->nodeID());

    s.click(s.dvdA->children()[2]);
    EXPECT_EQ(s.dvdA->titleSelected(), 2);
    EXPECT_EQ(s.title(s.dvdA, 0)->state(), DNCellStateNormal);
    EXPECT_EQ(s.title(s.dvdA, 2)->state(), DNCellStateSelected);
    EXPECT_EQ(s.cell(s.dvdA)->state(), DNCellStateSelected);
    EXPECT_EQ(s.selected(), (std::vector<std::shared_ptr<DNCell>>{s.title(s.dvdA, 2)}));

    s.click(s.dvdB->children()[1]);
    EXPECT_EQ(s.list->selectedDVDNode(), s.dvdB);
    EXPECT_EQ(s.cell(s.dvdA)->state(), DNCellStateNormal);
    EXPECT_EQ(s.title(s.dvdA, 2)->state(), DNCellStateNormal);
    EXPECT_EQ(s.cell(s.dvdB)->state(), DNCellStateSelected);
    EXPECT_EQ(s.title(s.dvdB, 1)->state(), DNCellStateSelected);
    // Three clicks, three posts: lighting and dimming the DVD rows and the old titles adds none.
    EXPECT_EQ(s.posts.seen.size(), 3u);
}

TEST(MediaListSelection, ADVDRowShowsItsCurrentTitleSelectedOutsideTheSelection) {
    SelectionList s;
    // Set before the click, so the DVD's row must light title 1 rather than the first title.
    s.dvdA->setTitleSelected(1);
    s.click(s.dvdA);
    EXPECT_EQ(s.list->viewSelectedType(), NXMediaTableSelectionDVD);
    EXPECT_EQ(s.selected(), (std::vector<std::shared_ptr<DNCell>>{s.cell(s.dvdA)}));
    EXPECT_EQ(s.title(s.dvdA, 1)->state(), DNCellStateSelected);
    EXPECT_EQ(s.list->selectedDVDNode(), s.dvdA);

    // The current title was lit without being selected: moving to another title puts it out.
    s.click(s.dvdA->children()[2]);
    EXPECT_EQ(s.title(s.dvdA, 1)->state(), DNCellStateNormal);
    EXPECT_EQ(s.title(s.dvdA, 2)->state(), DNCellStateSelected);
    EXPECT_EQ(s.cell(s.dvdA)->state(), DNCellStateSelected);

    s.click(s.dvdB);
    EXPECT_EQ(s.cell(s.dvdA)->state(), DNCellStateNormal);
    EXPECT_EQ(s.title(s.dvdA, 2)->state(), DNCellStateNormal);
    // dvdB's current title was never set, so its first title, index 0, is the one lit.
    EXPECT_EQ(s.title(s.dvdB, 0)->state(), DNCellStateSelected);
}

TEST(MediaListSelection, SelectingADVDSelectsItsCurrentTitleRow) {
    SelectionList s;
    s.click(s.file1);
    // Changes the node only; the row is selected later, when selectDvdNode reads the current
    // title.
    s.dvdB->setTitleSelected(2);
    s.list->unselectDvdNode();
    s.list->selectDvdNode(s.dvdB);
    EXPECT_EQ(s.selected(), (std::vector<std::shared_ptr<DNCell>>{s.title(s.dvdB, 2)}));
    EXPECT_EQ(s.cell(s.dvdB)->state(), DNCellStateSelected);
    EXPECT_EQ(s.cell(s.file1)->state(), DNCellStateNormal);
    // One post from the click on file1 and one from selectDvdNode; unselecting when no DVD was
    // selected added nothing.
    EXPECT_EQ(s.posts.seen.size(), 2u);

    s.list->unselectDvdNode();
    EXPECT_EQ(s.list->selectedDVDNode(), nullptr);
    EXPECT_EQ(s.cell(s.dvdB)->state(), DNCellStateNormal);
    EXPECT_EQ(s.title(s.dvdB, 2)->state(), DNCellStateNormal);

    // Not a DVD: nothing happens.
    s.list->setDVDGroupSelect(true, nullptr);
    // Still two, so neither the unselect above nor the call with a null DVD posted.
    EXPECT_EQ(s.posts.seen.size(), 2u);
}

TEST(MediaListSelection, UnselectingEmptiesWithoutPostingAndDeselectAllClearsOnlyTitles) {
    SelectionList s;
    s.click(s.file1);
    s.click(s.file2, true);
    s.list->unselectMovieViewCell();
    EXPECT_TRUE(s.selected().empty());
    EXPECT_EQ(s.cell(s.file1)->state(), DNCellStateNormal);
    EXPECT_EQ(s.posts.seen.size(), 2u);
    // The type outlives the selection: it still says File with no row selected, so it can't be
    // used to test for an empty selection.
    EXPECT_EQ(s.list->viewSelectedType(), NXMediaTableSelectionFile);

    for (const auto& dvd : {s.dvdA, s.dvdB})
        for (const auto& title : dvd->titles()) title->setIsSelected(true);
    // The row passed in belongs to dvdA, yet the flags of dvdB's titles must be cleared as well.
    s.list->cellDeselectAll(s.title(s.dvdA, 0));
    for (const auto& dvd : {s.dvdA, s.dvdB})
        for (const auto& title : dvd->titles()) EXPECT_FALSE(title->isSelected());
    EXPECT_EQ(s.group->children().size(), 2u);
}
