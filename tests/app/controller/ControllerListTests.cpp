// The main window controller and its list of sources: the rule that keeps discs and files apart,
// the conflict question and its "do not ask again", a disc asked for over listed files, apply to
// all, the rows it makes, the merge switch, and files added by path.
#include <gtest/gtest.h>

#include <ostream>
#include <typeinfo>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "controls/NXOnOffSwitchControl.h"
#include "model/DNBaseEditSetting.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/DNNodeTagController.h"
#include "panels/NXProfileChooserController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Panel.h"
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

std::shared_ptr<DNGraphicsNode> slideshowNode() {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setMediaType(NXMediaTypeGraphics);
    return node;
}

std::shared_ptr<DNFileGroupNode> fileGroup() {
    return DNFileGroupNode::fileGroupNodeWithNodes({plainFileNode("a.avi"), plainFileNode("b.avi")});
}

bool mergeSwitchOn(const NXAppController& controller) {
    return controller.mergeAllButton->state() == platform::OnState;
}

void turnMergeSwitchOn(NXAppController& controller) {
    controller.mergeAllButton->setState(platform::OnState);
    platform::UserDefaults::standard().setBool(true, NXMergeExistsMediaNodeKey);
}

}  // namespace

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
        list() = c.listed;
        EXPECT_EQ(controller->canAddMediaWithType(NXAppController::MediaKindFiles), c.files);
        EXPECT_EQ(controller->canAddMediaWithType(NXAppController::MediaKindDVD), c.discs);
    }
    list().clear();
}

struct ConflictCase {
    const char* name;
    bool suppressedBefore;
    int answer;  // 0 Continue, 1 Cancel; unused when not asked
    bool ticked;
    bool clears;
    double actionDelay;  // negative: the action never runs
    bool suppressedAfter;
};

// CTest lists the cases by these names.
void PrintTo(const ConflictCase& c, std::ostream* os) {
    *os << c.name;
}

class ConflictQuestion : public ControllerTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ConflictQuestion, ClearsOnlyWhenTheUserAgreesAndRemembersOnlyWhatTheyAgreedTo) {
    const ConflictCase& c = GetParam();
    addThroughList(plainFileNode("a.avi"));
    list().push_back(discNode(2));
    turnMergeSwitchOn(*controller);
    platform::UserDefaults::standard().setBool(c.suppressedBefore, kNotPressentDiffType);
    auto step = std::make_shared<CountingStep>();

    controller->askForMakeSoure2ClearAdded(step->action());
    if (c.suppressedBefore) {
        EXPECT_TRUE(alerts->shown.empty());
    } else {
        ASSERT_EQ(alertMessages(), Strings{"Conflict between two media!"});
        EXPECT_EQ(alerts->shown[0].buttonTitles, (Strings{"Continue", "Cancel"}));
        EXPECT_TRUE(alerts->shown[0].showsSuppressionButton);
        EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
        EXPECT_EQ(list().size(), 2u) << "nothing happens before the answer";
        ASSERT_TRUE(alerts->respondToSheet({c.answer, c.ticked}));
    }

    EXPECT_EQ(list().empty(), c.clears);
    EXPECT_EQ(mergeSwitchOn(*controller), !c.clears);
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey), !c.clears);
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey(kNotPressentDiffType), c.suppressedAfter);
    EXPECT_EQ(step->runs, 0) << "the action never runs inside the question";
    if (c.actionDelay < 0) {
        clock->advance(2);
        EXPECT_EQ(step->runs, 0);
        return;
    }
    if (c.actionDelay > 0) {
        clock->advance(c.actionDelay - 0.01);
        EXPECT_EQ(step->runs, 0);
    }
    clock->advance(0.02);
    EXPECT_EQ(step->runs, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConflictQuestion,
    ::testing::Values(ConflictCase{"SuppressedClearsAndActsOnTheNextPass", true, 0, false, true, 0, true},
                      ConflictCase{"ContinueClearsAndActsHalfASecondLater", false, 0, false, true, 0.5,
                                   false},
                      ConflictCase{"ContinueTickedIsRemembered", false, 0, true, true, 0.5, true},
                      ConflictCase{"CancelKeepsTheList", false, 1, false, false, -1, false},
                      ConflictCase{"CancelTickedRemembersNothing", false, 1, true, false, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A disc asked for while files are listed: the files go only when a disc has loaded, whatever
// the user does before that.
class DiscOverFiles : public ControllerTest {
protected:
    void SetUp() override {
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
        clock->advance(0.6);
        EXPECT_EQ(list(), files) << "no disc yet";
        EXPECT_TRUE(mergeSwitchOn(*controller));
        const auto sheet = controller->dvdScanerPanel;
        if (c.then == Nothing) {
            EXPECT_TRUE(!sheet || !sheet->isShown());
            EXPECT_EQ(window->attachedSheet(), nullptr);
            continue;
        }
        ASSERT_TRUE(sheet);
        ASSERT_EQ(window->attachedSheet(), sheet->dvdLoadPanel.get());

        if (c.then == CancelChoice) {
            sheet->cancelButton->performClick();
            clock->advance(1);
            EXPECT_EQ(window->attachedSheet(), nullptr);
            EXPECT_EQ(list(), files);
            EXPECT_TRUE(mergeSwitchOn(*controller));
            continue;
        }
        // The sheet closes on OK; the reader hands the disc over once it has read it.
        window->endSheet(sheet->dvdLoadPanel.get());
        auto disc = discNode(2);
        sheet->scaner()->runAtMainThreadAndAddNode(disc);
        EXPECT_EQ(list(), std::vector<NodePtr>{disc});
        EXPECT_TRUE(std::dynamic_pointer_cast<DNDVDRootCell>(DNCell::cellOfNode(disc.get()))) << "a DVD row";
        EXPECT_FALSE(mergeSwitchOn(*controller));
        EXPECT_TRUE(controller->isNeedPreSelect()) << "the disc is the list's first load";
    }
}

TEST_F(ControllerTest, ApplyToAllReachesEveryTopLevelSourceAndEditsSkipSlideshows) {
    auto file = plainFileNode("a.avi");
    auto disc = discNode(2);
    auto slideshow = slideshowNode();
    auto group = fileGroup();
    list() = {file, disc, slideshow, group};
    auto& center = platform::NotificationCenter::defaultCenter();

    auto profile = encoder_test::catalogueProfile("MP4_H264_profile");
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

    const auto slideshowSetting = slideshow->setting();
    auto edits = std::make_shared<DNBaseEditSetting>();
    edits->setMirror(true);
    edits->setRotationAngle(90);
    center.post("DNNotificationApplytoAllEditSetting", nullptr, std::shared_ptr<DNBaseEditSetting>(edits));
    for (DNVideoEditProtocol* edited :
         std::initializer_list<DNVideoEditProtocol*>{file.get(), disc.get(), group.get()}) {
        EXPECT_TRUE(edited->isMirror());
        EXPECT_EQ(edited->rotationAngle(), 90);
    }
    EXPECT_EQ(slideshow->setting(), slideshowSetting);
}

TEST_F(ControllerTest, FilesSlideshowsDiscsAndGroupsGetTheirRowsAndEachTypeItsHeight) {
    auto title = std::static_pointer_cast<NXBasicMediaNode>(discNode(1)->titles().front());
    auto groupedFile = plainFileNode("member.avi");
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
        EXPECT_EQ(NXAppController::hasRowForMediaType(c.node->mediaType()), c.row != nullptr);
        if (cell) {
            EXPECT_EQ(typeid(*cell), *c.row);
            EXPECT_EQ(cell->hostTable(), controller->tableView);
            EXPECT_EQ(cell->data(), c.node);
        }
        EXPECT_EQ(controller->cellHeightForNodePath(c.node), c.height);
    }
}

TEST_F(ControllerTest, TheMergeSwitchIsStoredAndRestsHalfASecondAfterEachChange) {
    auto file = plainFileNode("a.avi");
    addThroughList(file);
    controller->mergeAllButton->setState(platform::OnState);
    controller->mergerExistNodeAction(controller->mergeAllButton.get());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey));
    EXPECT_TRUE(controller->mergeAllButton->freeze());
    EXPECT_EQ(list(), std::vector<NodePtr>{file}) << "one file has nothing to merge with";
    clock->advance(0.49);
    EXPECT_TRUE(controller->mergeAllButton->freeze());
    clock->advance(0.02);
    EXPECT_FALSE(controller->mergeAllButton->freeze());

    controller->mergeAllButton->setState(platform::OffState);
    controller->mergerExistNodeAction(controller->mergeAllButton.get());
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(NXMergeExistsMediaNodeKey));
}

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
    EXPECT_FALSE(controller->fileLoader);
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_FALSE(controller->isNeedPreSelect()) << "no request was made, so no first-load chooser is due";
}

TEST_F(ControllerTest, FilesAddedToADiscListAskFirstAndLoadOnceTheDiscIsGone) {
    list().push_back(discNode(2));
    controller->addFilesFromContentOfFiles({encoder_test::media("clip.mp4")});
    ASSERT_EQ(alertMessages(), Strings{"Conflict between two media!"});
    EXPECT_FALSE(controller->fileLoader);

    ASSERT_TRUE(alerts->respondToSheet({0, false}));  // Continue
    EXPECT_TRUE(list().empty());
    ASSERT_TRUE(runUntil([&] {
        return list().size() == 1 && controller->fileLoader && !controller->fileLoader->isLoading();
    }));
    auto added = std::dynamic_pointer_cast<DNFileNode>(list().front());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->path(), encoder_test::media("clip.mp4"));
}
