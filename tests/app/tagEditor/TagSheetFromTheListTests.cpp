// The tag sheet as the main window opens it from a row's tag button: for the row's node when it is
// the only selected row, built once and kept; and Apply to all, which reaches every node of the
// list through the main window's notification handling.
#include <gtest/gtest.h>

#include <QWindow>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "KitTestSupport.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "app/tagEditor/DNNodeTagEditor.h"
#include "model/NXMediaPath.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace apptest;

namespace {

class TagSheetFromTheList : public ControllerTest {
protected:
    void SetUp() override {
        DNRegisterNodeTagEditorNib();
        ControllerTest::SetUp();
        for (const char* name : {"first", "second", "third"}) {
            auto node = plainFileNode(name);
            node->setProfile(encoder_test::catalogueProfile("MP4_H264_profile"));
            node->nodeInfo()->setGenre("Video");
            addThroughList(node);
            nodes.push_back(node);
        }
    }
    void TearDown() override {
        if (controller->nodeTagEditor && controller->nodeTagEditor->isShown())
            controller->nodeTagEditor->onCancel(nullptr);
        ControllerTest::TearDown();
    }

    void pressTagButtonOf(const std::shared_ptr<DNFileNode>& node) {
        auto row = std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(node.get()));
        ASSERT_TRUE(row);
        row->onSetTag();
    }

    std::vector<std::shared_ptr<DNFileNode>> nodes;
};

TEST_F(TagSheetFromTheList, TheTagButtonOpensTheSheetForItsRowOnTheMainWindow) {
    pressTagButtonOf(nodes[1]);
    const auto editor = controller->nodeTagEditor;
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isShown());
    EXPECT_EQ(window->attachedSheet(), editor->panel.get());
    EXPECT_EQ(editor->controller().mediaNode(), nodes[1]);
    EXPECT_EQ(editor->outputname->stringValue(), "second.mp4");
    editor->cancelButton->performClick();
    EXPECT_EQ(window->attachedSheet(), nullptr);

    // The next request reuses the same sheet.
    pressTagButtonOf(nodes[2]);
    EXPECT_EQ(controller->nodeTagEditor, editor);
    EXPECT_EQ(editor->outputname->stringValue(), "third.mp4");
    editor->cancelButton->performClick();

    // With two rows selected nothing opens.
    selectRow(nodes[0]);
    selectRow(nodes[1], true);
    controller->movieViewCellRequestSetTag(NXMediaPath::nodePathWithMainIndex_childIndex(0, -1));
    EXPECT_FALSE(editor->isShown());
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

// After the information window was shown and closed, the sheet opens and stays; a request to close
// it (a window manager's close button) ends it as Cancel does, and every later request opens it
// again.
TEST_F(TagSheetFromTheList, TheSheetOpensAndStaysEveryTimeAfterTheInformationWindowAndACloseRequest) {
    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
    info.setMainWindow(window);
    info.showWindowWithNode(nodes[0]);
    ASSERT_TRUE(info.window() && info.window()->isVisible());
    EXPECT_TRUE(info.window()->performClose());
    EXPECT_FALSE(info.window()->isVisible());

    const auto opensAndStays = [&](const char* when) {
        SCOPED_TRACE(when);
        pressTagButtonOf(nodes[1]);
        const auto editor = controller->nodeTagEditor;
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isShown());
        runUntil([] { return false; }, 0.4);
        EXPECT_TRUE(editor->panel->isVisible()) << "the sheet stays up";
        EXPECT_EQ(window->attachedSheet(), editor->panel.get());
    };
    opensAndStays("after the information window closed");
    const auto editor = controller->nodeTagEditor;
    const std::string title = nodes[1]->nodeInfo()->displayName();
    editor->name->setStringValue("Not kept");
    kittest::qtWindow(*editor->panel)->close();
    kittest::pump();
    EXPECT_FALSE(editor->isShown());
    EXPECT_FALSE(editor->panel->isVisible());
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_EQ(nodes[1]->nodeInfo()->displayName(), title) << "a close request keeps nothing typed";

    opensAndStays("after a close request");
    editor->cancelButton->performClick();
    opensAndStays("after Cancel");
}

TEST_F(TagSheetFromTheList, ApplyToAllGivesEveryNodeTheTagsAndLeavesTheOtherOutputNames) {
    pressTagButtonOf(nodes[1]);
    const auto editor = controller->nodeTagEditor;
    ASSERT_TRUE(editor);
    std::vector<std::string> names;
    for (const auto& node : nodes) names.push_back(node->nodeInfo()->outputName());
    names[1] = "renamed.mp4";
    editor->outputname->setStringValue("renamed");
    editor->name->setStringValue("Trip");
    editor->artist->setStringValue("Ann");
    editor->comments->setStringValue("summer");
    editor->genre->setStringValue("Travel");
    editor->applyToAllButton->performClick();
    EXPECT_TRUE(editor->isShown()) << "the sheet stays open";

    // Cancel afterwards keeps what was applied.
    editor->name->setStringValue("Not this");
    editor->cancelButton->performClick();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto& info = *nodes[i]->nodeInfo();
        EXPECT_EQ(info.outputName(), names[i]);
        EXPECT_EQ(info.displayName(), "Trip");
        EXPECT_EQ(info.artist(), "Ann");
        EXPECT_EQ(info.comments(), "summer");
        EXPECT_EQ(info.genre(), "Travel");
    }
}

}  // namespace
