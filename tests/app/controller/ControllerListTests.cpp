// The main window controller and its list of sources: the rule that keeps discs and files apart,
// the conflict question and its "do not ask again", a disc asked for over listed files and files
// over a listed disc, apply to all, the rows it makes, the merge switch, and files added by path.
#include <gtest/gtest.h>

#include <ostream>
#include <typeinfo>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "assistants/DNFileLoader.h"
#include "controls/NXOnOffSwitchControl.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "model/DNBaseEditSetting.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/DNNodeTagController.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Panel.h"
#include "support/TestEnvironment.h"
#include "tableView/DNDVDRootCell.h"
#include "tableView/DNDVDTitleCell.h"
#include "tableView/DNGroupCell.h"
#include "tableView/DNRootCell.h"
#include "tableView/DNRootPhotoCell.h"
#include "tableView/NXMediaTableView.h"

using namespace apptest;
using NodePtr = std::shared_ptr<NXBasicMediaNode>;
using Strings = std::vector<std::string>;

namespace {

// The media type is set explicitly because the controller chooses rows and rules by that type, not
// by the node's class alone.
std::shared_ptr<DNGraphicsNode> slideshowNode() {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setMediaType(NXMediaTypeGraphics);
    return node;
}

// A group of two files, the smallest that merging makes, built directly without the merge switch
// or a selection.
std::shared_ptr<DNFileGroupNode> fileGroup() {
    return DNFileGroupNode::fileGroupNodeWithNodes({plainFileNode("a.avi"), plainFileNode("b.avi")});
}

bool mergeSwitchOn(const NXAppController& controller) {
    return controller.mergeAllButton->state() == platform::OnState;
}

// Sets the button and the stored flag together, since the tests check both. It does not go through
// mergerExistNodeAction, which would also freeze the button for half a second.
void turnMergeSwitchOn(NXAppController& controller) {
    controller.mergeAllButton->setState(platform::OnState);
    platform::UserDefaults::standard().setBool(true, NXMergeExistsMediaNodeKey);
}

}  // namespace

// Just the last entry counts: a file followed by a disc admits discs, and the same two the other
// way round admit files. A slideshow counts with the files, and an empty list takes either kind.
TEST_F(ControllerTest, TheLastSourceDecidesWhichKindMayBeAdded) {
    const struct {
        const char* what;
        std::vector<NodePtr> listed;
        bool files, discs;
    } cases[] = {
        {"empty", {}, true, true},
        {"a disc last", {plainFileNode("a.avi"), discNode(2)}, false, true},
        {"a file last", {discNode(2), plainFileNode("a.avi")}, true, false},
        {"a slideshow last", {slideshowNode()}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is assigned directly, which makes mixed lists possible that the rule under test
        // would keep from arising.
        list() = c.listed;
        EXPECT_EQ(controller->canAddMediaWithType(NXAppController::MediaKindFiles), c.files);
        EXPECT_EQ(controller->canAddMediaWithType(NXAppController::MediaKindDVD), c.discs);
    }
    list().clear();
}

// One answer to the conflict question: whether it was already silenced, the button and the tick,
// then how long the action waits and whether the question is silenced afterwards.
struct ConflictCase {
    const char* name;
    bool suppressedBefore;
    int answer;  // 0 Continue, 1 Cancel; unused when not asked
    bool ticked;
    // In seconds of the test's clock. Zero means the action waits just for the next pass, not that
    // it runs inside the call.
    double actionDelay;  // negative: the action never runs
    bool suppressedAfter;
};

// CTest lists the cases by these names.
void PrintTo(const ConflictCase& c, std::ostream* os) {
    *os << c.name;
}

class ConflictQuestion : public ControllerTest, public ::testing::WithParamInterface<ConflictCase> {};

// Whatever the answer, the question itself removes nothing: the action that follows asks for the
// new sources, and the listed ones go only once one of those has loaded.
TEST_P(ConflictQuestion, ChangesNothingItselfAndRemembersOnlyWhatTheUserAgreedTo) {
    const ConflictCase& c = GetParam();
    addThroughList(plainFileNode("a.avi"));
    list().push_back(discNode(2));
    // Switched on so that a clear would show: emptying the list for new sources turns the switch
    // off, as the disc and file tests further down check.
    turnMergeSwitchOn(*controller);
    platform::UserDefaults::standard().setBool(c.suppressedBefore, kNotPressentDiffType);
    auto step = std::make_shared<CountingStep>();

    // The action is handed over rather than run, and the step counts its runs, so both an early
    // run and a second one would be noticed.
    controller->askForMakeSoure2ClearAdded(step->action());
    // A silenced question must go straight on without an alert, so there is no sheet to answer in
    // that case.
    if (c.suppressedBefore) {
        EXPECT_TRUE(alerts->shown.empty());
    } else {
        ASSERT_EQ(alertMessages(), Strings{"Conflict between two media!"});
        EXPECT_EQ(alerts->shown[0].buttonTitles, (Strings{"Continue", "Cancel"}));
        EXPECT_TRUE(alerts->shown[0].showsSuppressionButton);
        EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
        ASSERT_TRUE(alerts->respondToSheet({c.answer, c.ticked}));
    }

    EXPECT_EQ(list().size(), 2u);
    EXPECT_TRUE(mergeSwitchOn(*controller));
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey));
    // The tick takes effect together with Continue alone: ticked with Cancel, the stored flag
    // stays off and the next conflict asks again.
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey(kNotPressentDiffType), c.suppressedAfter);
    EXPECT_EQ(step->runs, 0) << "the action never runs inside the question";
    if (c.actionDelay < 0) {
        // Two seconds are four times the delay that follows Continue, so an action that was merely
        // late would show up here.
        clock->advance(2);
        EXPECT_EQ(step->runs, 0);
        return;
    }
    if (c.actionDelay > 0) {
        // For a delay of 0.5 the clock goes to 0.49, where nothing may have run, and then by 0.02
        // to 0.51, where the action must have run once. For a delay of 0 this step is left out and
        // the 0.02 alone is enough.
        clock->advance(c.actionDelay - 0.01);
        EXPECT_EQ(step->runs, 0);
    }
    clock->advance(0.02);
    EXPECT_EQ(step->runs, 1);
    // Checked again after the action, because clearing the list is not the question's job even
    // once its action has run.
    EXPECT_EQ(list().size(), 2u);
}

// Continue and Cancel are each tried with and without the tick; the silenced case has no sheet, so
// its answer and tick go unused.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConflictQuestion,
    ::testing::Values(ConflictCase{"SuppressedActsOnTheNextPass", true, 0, false, 0, true},
                      ConflictCase{"ContinueActsHalfASecondLater", false, 0, false, 0.5, false},
                      ConflictCase{"ContinueTickedIsRemembered", false, 0, true, 0.5, true},
                      ConflictCase{"CancelNeverActs", false, 1, false, -1, false},
                      ConflictCase{"CancelTickedRemembersNothing", false, 1, true, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A disc asked for while files are listed: the files go only when a disc has loaded, whatever
// the user does before that.
class DiscOverFiles : public ControllerTest {
protected:
    void SetUp() override {
        // Registered before the controller is set up, so that the disc sheet can be made once a
        // case asks for it.
        NXRegisterDVDScanerNib();
        ControllerTest::SetUp();
    }
};

TEST_F(DiscOverFiles, TheFilesGoOnlyWhenADiscHasLoaded) {
    enum Then { Nothing, CancelChoice, DiscLoads };
    const struct {
        const char* what;
        bool suppressed;
        int answer;  // 0 Continue, 1 Cancel; unused when not asked
        Then then;
    } cases[] = {
        {"Cancel on the question", false, 1, Nothing},
        {"Continue, then the choice cancelled", false, 0, CancelChoice},
        {"Continue, then a disc loaded", false, 0, DiscLoads},
        {"not asked, then the choice cancelled", true, 0, CancelChoice},
        {"not asked, then a disc loaded", true, 0, DiscLoads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One controller serves all the cases, so each begins by removing the disc or file that
        // the one before left listed.
        controller->clearAll(nullptr);
        alerts->shown.clear();
        // One file: the merge switch left on by the case before would group two.
        const std::vector<NodePtr> files = {plainFileNode("a.avi")};
        addThroughList(files[0]);
        turnMergeSwitchOn(*controller);
        platform::UserDefaults::standard().setBool(c.suppressed, kNotPressentDiffType);

        controller->dvdLoad_ISO(nullptr);
        if (c.suppressed) {
            EXPECT_TRUE(alerts->shown.empty());
        } else {
            ASSERT_EQ(alertMessages(), Strings{"Conflict between two media!"});
            EXPECT_EQ(alerts->shown[0].informativeText,
                      "The files now in the list will be removed from the list when the disc is added.");
            ASSERT_TRUE(alerts->respondToSheet({c.answer, false}));
        }
        // Longer than the half second between Continue and its action, so the disc sheet is up by
        // now if it is coming at all.
        clock->advance(0.6);
        // The nodes are compared by pointer, so a file that was removed and then added again as a
        // new node would not pass.
        EXPECT_EQ(list(), files) << "no disc yet";
        EXPECT_TRUE(mergeSwitchOn(*controller));
        const auto sheet = controller->dvdScanerPanel;
        if (c.then == Nothing) {
            // The panel may not have been made at all, or may exist without being shown; both mean
            // that Cancel opened nothing.
            EXPECT_TRUE(!sheet || !sheet->isShown());
            EXPECT_EQ(window->attachedSheet(), nullptr);
            continue;
        }
        ASSERT_TRUE(sheet);
        ASSERT_EQ(window->attachedSheet(), sheet->dvdLoadPanel.get());

        if (c.then == CancelChoice) {
            sheet->cancelButton->performClick();
            // Time is given for any delayed removal to happen, so that the unchanged list below
            // means the files really stay.
            clock->advance(1);
            EXPECT_EQ(window->attachedSheet(), nullptr);
            EXPECT_EQ(list(), files);
            EXPECT_TRUE(mergeSwitchOn(*controller));
            continue;
        }
        // The sheet closes on OK; the reader hands the disc over once it has read it.
        window->endSheet(sheet->dvdLoadPanel.get());
        // The test plays the reader's part: it closes the sheet and hands over a ready disc, so no
        // real disc or image is needed. The files must go in this very step, without any further
        // wait.
        auto disc = discNode(2);
        sheet->scaner()->runAtMainThreadAndAddNode(disc);
        EXPECT_EQ(list(), std::vector<NodePtr>{disc});
        EXPECT_TRUE(std::dynamic_pointer_cast<DNDVDRootCell>(DNCell::cellOfNode(disc.get()))) << "a DVD row";
        // The files' merge setting does not carry over: replacing them with the disc turns the
        // switch off.
        EXPECT_FALSE(mergeSwitchOn(*controller));
        EXPECT_TRUE(controller->isNeedPreSelect()) << "the disc is the list's first load";
    }
}

// Files asked for while a disc is listed, by each way in: the disc goes only when a file has
// loaded, whatever the user does before that.
class FilesOverADisc : public ControllerTest {
protected:
    // The loader is made on the first request, so having none yet counts as idle too.
    bool loaderIdle() const { return !controller->fileLoader || !controller->fileLoader->isLoading(); }
    // Answers the file panel from a queue, so a test can choose files without a real dialog.
    platform::fakes::ScopedFilePanelPresenter filePanels;
};

// Each way in must meet the same question and keep the same promise. A disc is listed, files are
// asked for, and the disc may go only after a file has really loaded, not when the user agrees or
// when loading starts.
TEST_F(FilesOverADisc, TheDiscGoesOnlyWhenAFileHasLoaded) {
    enum Way { Panel, Drop, CommandLine };
    enum Then { Nothing, NoFileLoads, AFileLoads };
    const std::string video = encoder_test::media("clip.mp4");
    // Named like a video but holding plain text, so it can be refused only by reading it, not by
    // its extension.
    const std::string notAVideo = vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("not-video") + "/notes.mp4", "a shopping list\n");
    const struct {
        const char* what;
        Way way;
        bool suppressed;
        int answer;  // 0 Continue, 1 Cancel; unused when not asked
        Then then;
    } cases[] = {
        {"panel: Cancel on the question", Panel, false, 1, Nothing},
        {"panel: Continue, then the file choice cancelled", Panel, false, 0, NoFileLoads},
        {"panel: Continue, then a file chosen", Panel, false, 0, AFileLoads},
        {"panel: not asked, then a file chosen", Panel, true, 0, AFileLoads},
        {"drop: Cancel on the question", Drop, false, 1, Nothing},
        {"drop: Continue, then nothing loadable", Drop, false, 0, NoFileLoads},
        {"drop: Continue, then the file loads", Drop, false, 0, AFileLoads},
        {"command line: Continue, then nothing loadable", CommandLine, false, 0, NoFileLoads},
        {"command line: not asked, then the file loads", CommandLine, true, 0, AFileLoads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        controller->clearAll(nullptr);
        alerts->shown.clear();
        const std::vector<NodePtr> disc = {discNode(2)};
        list() = disc;
        turnMergeSwitchOn(*controller);
        platform::UserDefaults::standard().setBool(c.suppressed, kNotPressentDiffType);
        const std::string path = c.then == AFileLoads ? video : notAVideo;
        if (c.way == Panel && c.then != NoFileLoads) filePanels->answers.push_back({true, {path}});

        switch (c.way) {
            case Panel:
                controller->loadVideos(nullptr);
                break;
            case Drop:
                controller->movieViewDragedFilesEntered_ofType({path}, 1);
                break;
            case CommandLine:
                controller->addFilesFromContentOfFiles({path});
                break;
        }
        if (c.suppressed) {
            EXPECT_TRUE(alerts->shown.empty());
        } else {
            ASSERT_EQ(alertMessages(), Strings{"Conflict between two media!"});
            EXPECT_EQ(alerts->shown[0].informativeText,
                      "The disc now in the list will be removed from the list when the files are added.");
            EXPECT_EQ(list(), disc) << "nothing changes before the answer";
            ASSERT_TRUE(alerts->respondToSheet({c.answer, false}));
        }
        // Checked right after the answer and before the clock moves: agreeing to lose the disc
        // does not remove it yet.
        EXPECT_EQ(list(), disc) << "no file yet";
        EXPECT_TRUE(mergeSwitchOn(*controller));
        if (c.then != AFileLoads) {
            // The loader tells of a file it could not read in an alert of its own.
            const double start = clock->now();
            // Waiting for an idle loader alone could end too soon, since the action starts half a
            // second after Continue and the loader is idle until then. More than one second of
            // clock time must pass first, and the loader's own alert is answered on each pass so
            // that the window comes free.
            ASSERT_TRUE(runUntil([&] {
                alerts->respondToSheet({});
                return clock->now() > start + 1 && loaderIdle() && window->attachedSheet() == nullptr;
            }));
            EXPECT_EQ(list(), disc);
            EXPECT_TRUE(mergeSwitchOn(*controller));
            continue;
        }
        // Here the list itself shows when the disc has gone; an idle loader is required as well,
        // so that loading is over before the result is checked.
        ASSERT_TRUE(runUntil([&] { return loaderIdle() && list() != disc; }));
        ASSERT_EQ(list().size(), 1u);
        auto added = std::dynamic_pointer_cast<DNFileNode>(list().front());
        ASSERT_TRUE(added) << "a file took the disc's place";
        EXPECT_EQ(added->path(), video);
        // As with a disc over files, the switch goes off when the new source takes the place of
        // the old one, and not before.
        EXPECT_FALSE(mergeSwitchOn(*controller));
        // A first load's profile chooser may follow; it is put away for the next case.
        runUntil([&] { return window->attachedSheet() != nullptr; }, 1);
        // A sheet left open would make the next case fail, since its checks expect a window
        // without one.
        if (window->attachedSheet()) window->endSheet(window->attachedSheet());
    }
}

// The three kinds of settings travel by notification, not by a call on the controller. Profile and
// tags reach file, disc, slideshow and group alike, while mirror and rotation pass the slideshow
// by.
TEST_F(ControllerTest, ApplyToAllReachesEveryTopLevelSourceAndEditsSkipSlideshows) {
    auto file = plainFileNode("a.avi");
    auto disc = discNode(2);
    auto slideshow = slideshowNode();
    auto group = fileGroup();
    list() = {file, disc, slideshow, group};
    auto& center = platform::NotificationCenter::defaultCenter();

    auto profile = encoder_test::catalogueProfile("MP4_H264_profile");
    // A recognisable number, so that finding it on a node shows the posted profile arrived and not
    // one the node already had.
    profile->setGlobalID(4242);
    center.post(DNNotificationApplytoAllProfileSetting, nullptr, profile);
    EXPECT_EQ(file->curProfileOfSelectTrack()->GlobalID(), 4242);
    EXPECT_EQ(disc->curProfileOfSelectTrack()->GlobalID(), 4242);
    EXPECT_EQ(slideshow->curProfileOfSelectTrack()->GlobalID(), 4242);
    EXPECT_EQ(group->curProfileOfSelectTrack()->GlobalID(), 4242);

    auto tags = std::make_shared<DNNodeInfo>();
    tags->setDisplayName("Summer");
    tags->setArtist("Us");
    center.post(DNNotificationApplytoAllNodeInfo, nullptr, tags);
    for (const auto& info : {file->nodeInfo(), disc->nodeInfo(), slideshow->nodeInfo(), group->nodeInfo()}) {
        EXPECT_EQ(info->displayName(), "Summer");
        EXPECT_EQ(info->artist(), "Us");
    }

    // Taken before the edits are posted, to show afterwards that the slideshow still has the same
    // setting.
    const auto slideshowSetting = slideshow->setting();
    auto edits = std::make_shared<DNBaseEditSetting>();
    edits->setMirror(true);
    edits->setRotationAngle(90);
    center.post("DNNotificationApplytoAllEditSetting", nullptr, std::shared_ptr<DNBaseEditSetting>(edits));
    // The pointers go through the shared editing interface, so one loop covers three different
    // classes.
    for (DNVideoEditProtocol* edited :
         std::initializer_list<DNVideoEditProtocol*>{file.get(), disc.get(), group.get()}) {
        EXPECT_TRUE(edited->isMirror());
        EXPECT_EQ(edited->rotationAngle(), 90);
    }
    EXPECT_EQ(slideshow->setting(), slideshowSetting);
}

TEST_F(ControllerTest, FilesSlideshowsDiscsAndGroupsGetTheirRowsAndEachTypeItsHeight) {
    // The disc is made just for its title, which is held by a pointer of its own from here on.
    auto title = std::static_pointer_cast<NXBasicMediaNode>(discNode(1)->titles().front());
    auto groupedFile = plainFileNode("member.avi");
    // Still the same class as the plain file in the table, but with the type of a group's member.
    // It must get no row, which shows that the media type decides and not the class.
    groupedFile->setMediaType(NXMediaTypeGroupedFile);
    const struct {
        const char* what;
        NodePtr node;
        const std::type_info* row;  // null: no row
        double height;
    } cases[] = {
        {"file", plainFileNode("a.avi"), &typeid(DNRootCell), 115},
        {"slideshow", slideshowNode(), &typeid(DNRootPhotoCell), 115},
        {"disc", discNode(2), &typeid(DNDVDRootCell), 85},
        {"disc title", title, &typeid(DNDVDTitleCell), 30},
        {"file group", fileGroup(), &typeid(DNGroupCell), 115},
        {"grouped file", groupedFile, nullptr, 115},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cell = controller->needNodeCellForNode(c.node);
        EXPECT_EQ(cell != nullptr, c.row != nullptr);
        // The static test and the row maker have to agree for each type; otherwise one would
        // promise a row that the other does not make.
        EXPECT_EQ(NXAppController::hasRowForMediaType(c.node->mediaType()), c.row != nullptr);
        if (cell) {
            // Compares the exact class. A slideshow row or disc row that passed merely as some
            // kind of root cell would not do.
            EXPECT_EQ(typeid(*cell), *c.row);
            EXPECT_EQ(cell->hostTable(), controller->tableView);
            EXPECT_EQ(cell->data(), c.node);
        }
        // Asked even for the grouped file, which has no row: its type still answers with a height
        // of 115.
        EXPECT_EQ(controller->cellHeightForNodePath(c.node), c.height);
    }
}

TEST_F(ControllerTest, TheMergeSwitchIsStoredAndRestsHalfASecondAfterEachChange) {
    auto file = plainFileNode("a.avi");
    addThroughList(file);
    controller->mergeAllButton->setState(platform::OnState);
    // Setting the state does not stand for a click, so the action is called as well, with the
    // button as its sender.
    controller->mergerExistNodeAction(controller->mergeAllButton.get());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey));
    EXPECT_TRUE(controller->mergeAllButton->freeze());
    EXPECT_EQ(list(), std::vector<NodePtr>{file}) << "one file has nothing to merge with";
    // The rest is tested from both sides: at 0.49 seconds the button is still frozen, and at 0.51
    // it is free again.
    clock->advance(0.49);
    EXPECT_TRUE(controller->mergeAllButton->freeze());
    clock->advance(0.02);
    EXPECT_FALSE(controller->mergeAllButton->freeze());

    // The second change comes after the rest has ended, so it is taken as a change of its own and
    // stored as off.
    controller->mergeAllButton->setState(platform::OffState);
    controller->mergerExistNodeAction(controller->mergeAllButton.get());
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey));
}

// Merge Selected joins files: one file alone is left as it is, never made a group of one.
TEST_F(ControllerTest, MergeSelectedMakesAGroupOnlyOfTwoOrMoreFiles) {
    auto first = plainFileNode("a.avi");
    auto second = plainFileNode("b.avi");
    addThroughList(first);
    addThroughList(second);
    controller->tableView->cellSelected(DNCell::cellOfNode(first.get()), false);
    // With one file selected the command must do nothing: the list keeps the same two nodes in the
    // same order.
    controller->mergerSelected(nullptr);
    EXPECT_EQ(list(), (std::vector<NodePtr>{first, second}));

    // The true keeps the first file selected and adds the second, where the false above began a
    // new selection. Both files are needed for a group.
    controller->tableView->cellSelected(DNCell::cellOfNode(second.get()), true);
    controller->mergerSelected(nullptr);
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list().front()->mediaType(), NXMediaTypeFileGroup);
    // The group takes over the very same nodes in list order, so settings made on a file before
    // the merge are kept with it.
    EXPECT_EQ(list().front()->children(), (std::vector<NodePtr>{first, second}));
}

// After an ungroup the last entry decides: a group there keeps the switch and its stored flag on,
// while files or an empty list turn both off.
TEST_F(ControllerTest, UngroupingTurnsTheMergeSwitchOffUnlessAGroupIsLeftLast) {
    const struct {
        const char* what;
        std::vector<NodePtr> listed;
        bool switchStaysOn;
    } cases[] = {
        {"empty list", {}, false},
        {"files only", {plainFileNode("a.avi"), plainFileNode("b.avi")}, false},
        {"a group last", {plainFileNode("a.avi"), fileGroup()}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list() = c.listed;
        turnMergeSwitchOn(*controller);
        controller->movieViewCellUngroupBehavor();
        EXPECT_EQ(mergeSwitchOn(*controller), c.switchStaysOn);
        EXPECT_EQ(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey), c.switchStaysOn);
    }
    list().clear();
}

TEST_F(ControllerTest, AddingNoFilesChangesNothing) {
    controller->addFilesFromContentOfFiles({});
    clock->advance(1);
    // An empty request must stop before a loader is made, so nothing can later report a finished
    // load.
    EXPECT_FALSE(controller->fileLoader);
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_FALSE(controller->isNeedPreSelect()) << "no request was made, so no first-load chooser is due";
}

// Several files chosen at once after Continue: the disc's rows fade for a while, and the files the
// loader hands over meanwhile must neither start a second clear nor be taken away by the first.
TEST_F(FilesOverADisc, EveryFileChosenAtOnceGetsItsRowInOrderAndTheChooserIsOffered) {
    const Strings paths = {encoder_test::media("clip.mp4"), encoder_test::media("clip2.mp4"),
                           encoder_test::media("clip-1s.mp4")};
    // Added through the list rather than assigned to it, so the disc has real rows in the table
    // that must fade out before the files can take their place.
    addThroughList(discNode(3));
    filePanels->answers.push_back({true, paths});
    controller->loadVideos(nullptr);
    ASSERT_EQ(alertMessages(), Strings{"Conflict between two media!"});
    ASSERT_TRUE(alerts->respondToSheet({0, false}));

    const auto chooserShown = [&] {
        // The profile controller does not exist until it is first needed, so it is checked before
        // it is asked for its chooser.
        const auto chooser = controller->profileController
                                 ? controller->profileController->profileChooseController()
                                 : nullptr;
        return chooser && window->attachedSheet() == chooser->choosePanel.get();
    };
    // Generous: with the fault the chooser never comes and the list never holds three files.
    runUntil([&] { return loaderIdle() && list().size() == paths.size() && chooserShown(); }, 10);
    Strings listed;
    for (const auto& node : list())
        if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) listed.push_back(file->path());
    // Compares paths in order: three files chosen at once must be listed as they were chosen, none
    // lost and none twice.
    EXPECT_EQ(listed, paths);
    EXPECT_TRUE(chooserShown()) << "the files came into a list that was emptied for them";
    // The rows are those of the listed files, and no other.
    std::vector<std::shared_ptr<platform::View>> rows, listedRows;
    for (const auto& row : controller->tableView->documentNXView().subviews()) rows.push_back(row);
    for (const auto& node : list()) listedRows.push_back(DNCell::cellOfNode(node.get()));
    // The table's views are compared with the cells of the listed nodes by pointer and in order,
    // so a disc row left behind or a file without its row both fail.
    EXPECT_EQ(rows, listedRows);

    // The chooser is put away first, so that the list is cleared with no sheet on the window.
    if (window->attachedSheet()) window->endSheet(window->attachedSheet());
    controller->clearAll(nullptr);
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(controller->tableView->documentNXView().subviews().empty()) << "no row outlives the clear";
}
