// The interface file "NodeTagEditor" on a shown window of the offscreen platform: the output name
// and tags typed through Qt's own input path and confirmed with Return or dropped with Escape, the
// layout in every language (pictures of it are left in the pictures folder), and one real
// conversion whose output carries what was typed.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "EncoderTestSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "app/tagEditor/DNNodeTagEditor.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

using platform::Rect;
using platform::TextField;

namespace {

// Receives the editor when the nib is loaded with this object as owner, and keeps it alive through
// the shared pointer.
class TagEditorOwner : public DNNodeTagEditorOwner {
public:
    void setNodeTagEditor(std::shared_ptr<DNNodeTagEditor> editor) override {
        this->editor = std::move(editor);
    }
    std::shared_ptr<DNNodeTagEditor> editor;
};

// The profile matters here: it supplies the ".mp4" suffix the tests expect on output names. No
// media file is attached, which is enough for tests that do not convert.
std::shared_ptr<DNFileNode> nodeNamed(const std::string& outputName) {
    auto node = std::make_shared<DNFileNode>();
    node->setProfile(encoder_test::catalogueProfile("MP4_H264_profile"));
    node->nodeInfo()->setOutputName(outputName);
    return node;
}

class NodeTagEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        DNRegisterNodeTagEditorNib();
        window = kittest::showWindow(Rect(200, 150, 720, 480));
        // Counts the requests to redraw the list. The handler captures the fixture, so the token
        // is kept for TearDown to remove it.
        redraws_ = platform::NotificationCenter::defaultCenter().addObserver(
            NXMediaTableViewRefreshAllCells, nullptr, [this](const platform::Notification&) { ++redraws; });
        ASSERT_TRUE(platform::Nib::loadNibNamed("NodeTagEditor", owner));
        editor = owner.editor;
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave the sheet open, so it is cancelled
        // before its window closes. The editor is null if SetUp failed before taking it.
        if (editor && editor->isShown()) editor->onCancel(nullptr);
        platform::NotificationCenter::defaultCenter().removeObserver(redraws_);
        window->close();
    }

    void show(const std::shared_ptr<NXBasicMediaNode>& node) {
        // The node is set before the sheet is displayed, and the pump lets pending events run
        // before the tests read the fields.
        editor->setMediaNode(node);
        editor->displayTagEditorOnWindow(window);
        kittest::pump();
        ASSERT_EQ(window->attachedSheet(), editor->panel.get());
    }
    // Types into the field as a user does: it takes the keyboard, and the text replaces what it held.
    void typeInto(TextField& field, const std::string& text) {
        // A field that already has the keyboard is left alone. That is the output name right after
        // show(); the first test checks that typing there replaces the whole text, so it must
        // already be selected.
        if (editor->panel->firstResponder() != &field) {
            editor->panel->makeFirstResponder(&field);
            field.selectText();
        }
        // Keys go to whatever widget Qt has focused in the panel's window, not straight to the
        // field, so a field that failed to take the keyboard shows up as a wrong text.
        auto* typing = qobject_cast<QWidget*>(kittest::qtWindow(*editor->panel)->focusObject());
        ASSERT_TRUE(typing);
        // Key by key with its text, as a keyboard layout sends letters such as "ë".
        for (const QChar letter : QString::fromStdString(text))
            QTest::sendKeyEvent(QTest::Click, typing, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        kittest::pump();
    }
    void press(Qt::Key key) { kittest::keyClick(*editor->panel, key); }

    TagEditorOwner owner;
    std::shared_ptr<DNNodeTagEditor> editor;
    std::shared_ptr<platform::Window> window;
    // Runs on for the whole test, so a test that shows the sheet repeatedly has to compare it with
    // an earlier count.
    int redraws = 0;

private:
    platform::ObserverToken redraws_ = 0;
};

// Every row gets a fresh node, while the editor and window are reused, so this also checks that
// nothing carries over from one showing to the next.
TEST_F(NodeTagEditorTest, TheOutputNameShowsTheProfileSuffixAndReturnKeepsWhatWasTyped) {
    struct Case {
        const char* stored;
        // The field's text on opening. A media extension is replaced by the profile's, so
        // "clip.mov" shows as "clip.mp4", while a name without one just gains it.
        const char* shown;
        const char* typed;  // null: nothing typed
        // The name on the node after Return. The suffix is matched without regard to case, so
        // "holiday.MP4" stays, but "holiday.avi" gains ".mp4". Slashes become underscores and
        // leading dots go: "../../escaped" turns into ".._.._escaped", then "_.._escaped", then
        // "_.._escaped.mp4". Nothing is left of "...", so it ends like the blank name.
        const char* result;
    };
    const Case cases[] = {
        {"clip", "clip.mp4", "holiday", "holiday.mp4"},
        {"clip", "clip.mp4", "holiday.MP4", "holiday.MP4"},
        {"clip", "clip.mp4", "holiday.avi", "holiday.avi.mp4"},
        {"clip.mov", "clip.mp4", nullptr, "clip.mp4"},
        // The seconds of a recording's time are no extension.
        {"Recording at PM 02.23.06", "Recording at PM 02.23.06.mp4", nullptr, "Recording at PM 02.23.06.mp4"},
        // A blank name is not stored; the name stays one visible file inside the output folder.
        {"clip", "clip.mp4", "   ", "clip.mp4"},
        {"clip", "clip.mp4", "trips/summer", "trips_summer.mp4"},
        {"clip", "clip.mp4", ".secret", "secret.mp4"},
        {"clip", "clip.mp4", "../../escaped", "_.._escaped.mp4"},
        {"clip", "clip.mp4", "...", "clip.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " typed " + (c.typed ? c.typed : "nothing"));
        auto node = nodeNamed(c.stored);
        show(node);
        EXPECT_EQ(editor->outputname->stringValue(), c.shown);
        EXPECT_EQ(editor->panel->firstResponder(), editor->outputname.get());
        // The count includes earlier rows, so only the difference belongs to this one.
        const int redrawsBefore = redraws;
        if (c.typed) {
            typeInto(*editor->outputname, c.typed);
            EXPECT_EQ(editor->outputname->stringValue(), c.typed);
        }
        press(Qt::Key_Return);
        EXPECT_FALSE(editor->isShown());
        EXPECT_EQ(window->attachedSheet(), nullptr);
        EXPECT_EQ(node->nodeInfo()->outputName(), c.result);
        EXPECT_EQ(redraws, redrawsBefore + 1) << "Done asks the list to redraw";
    }
}

TEST_F(NodeTagEditorTest, EscapeWritesNothingAndDoneKeepsAnEmptyArtistEmpty) {
    auto node = nodeNamed("clip");
    node->nodeInfo()->setDisplayName("Old title");
    node->nodeInfo()->setGenre("Video");
    show(node);
    EXPECT_EQ(editor->name->stringValue(), "Old title");
    EXPECT_EQ(editor->artist->stringValue(), "");
    EXPECT_EQ(editor->comments->stringValue(), "");
    typeInto(*editor->name, "New title");
    typeInto(*editor->artist, "Ann");
    press(Qt::Key_Escape);
    EXPECT_FALSE(editor->isShown());
    EXPECT_EQ(node->nodeInfo()->displayName(), "Old title");
    EXPECT_EQ(node->nodeInfo()->artist(), "");
    // Counted since SetUp, so neither opening the sheet nor Escape asked for a redraw.
    EXPECT_EQ(redraws, 0);

    // Shown again, the sheet starts from the node, not from what was typed before.
    show(node);
    EXPECT_EQ(editor->name->stringValue(), "Old title");
    EXPECT_EQ(editor->artist->stringValue(), "");
    // Only the comments are typed, so the checks below show that Done leaves the title and genre
    // as they were and puts nothing in the empty artist.
    typeInto(*editor->comments, "Shot at dawn");
    editor->doneButton->performClick();
    const auto& info = *node->nodeInfo();
    EXPECT_EQ(info.displayName(), "Old title");
    EXPECT_EQ(info.artist(), "");
    EXPECT_EQ(info.comments(), "Shot at dawn");
    EXPECT_EQ(info.genre(), "Video");
    // Done stores the name as the field showed it, so "clip" gains its suffix although nobody
    // typed there.
    EXPECT_EQ(info.outputName(), "clip.mp4");
}

TEST_F(NodeTagEditorTest, TheTypedTagsReachTheConvertedFile) {
    const std::string folder = encoder_test::useNewOutputFolder();
    auto node =
        encoder_test::fileNodeOf("clip.mp4", encoder_test::catalogueProfile("MP4_H264_profile"), "clip");
    show(node);
    typeInto(*editor->outputname, "Summer at the lake");
    typeInto(*editor->name, "Summer at the lake");
    // Letters outside ASCII and an ampersand, to be found unchanged in the file's tags.
    typeInto(*editor->artist, "Zoë & Björn");
    typeInto(*editor->genre, "Home movie");
    typeInto(*editor->comments, "Shot at dawn: \"calm\" water");
    press(Qt::Key_Return);
    // The converted file is looked for under this name, so there is no point in going on without
    // it.
    ASSERT_EQ(node->nodeInfo()->outputName(), "Summer at the lake.mp4");

    ASSERT_EQ(DNVideoZadodededStart(node, 0, nullptr, nullptr), 0);
    const std::string output = folder + "/Summer at the lake.mp4";
    // Comparing the whole listing also catches temporary files left beside the output.
    ASSERT_EQ(encoder_test::entriesOf(folder), std::vector<std::string>{"Summer at the lake.mp4"});
    // nw=1 drops the section wrappers, leaving one "TAG:key=value" line per tag. The newline in
    // each expected text makes sure the value ends there and has nothing added.
    const std::string tags = dazuruziv::testing::captureOutput({"ffprobe", "-v", "error", "-show_entries",
                                                                "format_tags=title,artist,genre,comment",
                                                                "-of", "default=nw=1", output});
    EXPECT_NE(tags.find("TAG:title=Summer at the lake\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:artist=Zoë & Björn\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:genre=Home movie\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:comment=Shot at dawn: \"calm\" water\n"), std::string::npos) << tags;
}

class NodeTagEditorLayoutTest : public layout_checks::LanguageTest {};

// The labels end at one line and the fields begin at another, each field level with its label;
// Done is the rightmost button with Cancel beside it and Apply to all on the other side.
TEST_P(NodeTagEditorLayoutTest, LabelsAndFieldsLineUpAndEveryTextShowsWhole) {
    const std::string language = GetParam();
    // The language is chosen before the nib is loaded, so that the panel's texts are built in it.
    ASSERT_TRUE(useLanguage());
    DNRegisterNodeTagEditorNib();
    TagEditorOwner owner;
    ASSERT_TRUE(platform::Nib::loadNibNamed("NodeTagEditor", owner));
    const DNNodeTagEditor& editor = *owner.editor;
    auto& content = *editor.panel->contentView();
    layout_checks::expectCleanLayout(content);

    // Labels are the text fields that cannot be edited, collected in the order of the content's
    // subviews. They are paired with the fields by index, so the panel must add its labels in the
    // order of the list below; otherwise the check that each pair is level fails.
    std::vector<const TextField*> labels;
    for (const auto& view : content.subviews())
        if (auto* label = dynamic_cast<const TextField*>(view.get()); label && !label->isEditable())
            labels.push_back(label);
    const std::vector<const TextField*> fields = {editor.outputname.get(), editor.name.get(),
                                                  editor.artist.get(), editor.comments.get(),
                                                  editor.genre.get()};
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(labels.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(labels[i]->stringValue());
        EXPECT_DOUBLE_EQ(labels[i]->frame().maxX(), labels[0]->frame().maxX());
        EXPECT_DOUBLE_EQ(fields[i]->frame().minX(), fields[0]->frame().minX());
        EXPECT_GT(fields[i]->frame().minX(), labels[i]->frame().maxX());
        EXPECT_DOUBLE_EQ(fields[i]->frame().midY(), labels[i]->frame().midY());
        if (i > 0) {
            // y grows upwards, so a lower row's top edge must have a smaller y than the bottom
            // edge of the row above.
            EXPECT_LT(fields[i]->frame().maxY(), fields[i - 1]->frame().minY()) << "rows go down";
        }
    }
    const Rect done = editor.doneButton->frame(), cancel = editor.cancelButton->frame(),
               apply = editor.applyToAllButton->frame();
    // The button row spans the form: Done ends where the fields end, and Apply to all starts where
    // the first label starts.
    EXPECT_DOUBLE_EQ(done.maxX(), fields[0]->frame().maxX());
    EXPECT_LT(cancel.maxX(), done.minX());
    EXPECT_LT(apply.maxX(), cancel.minX());
    EXPECT_DOUBLE_EQ(apply.minX(), labels[0]->frame().minX());
    // Return and Escape, the keys the other tests press to confirm and to drop the sheet.
    EXPECT_EQ(editor.doneButton->keyEquivalent(), "\r");
    EXPECT_EQ(editor.cancelButton->keyEquivalent(), "\x1b");

    // Left for a person to look at, filled in.
    auto node = nodeNamed("Summer at the lake");
    node->nodeInfo()->setDisplayName("Summer at the lake");
    node->nodeInfo()->setArtist("Zoë & Björn");
    node->nodeInfo()->setComments("Shot at dawn on the north shore");
    node->nodeInfo()->setGenre("Home movie");
    owner.editor->setMediaNode(node);
    // No parent window is given, as the sheet is shown only to be drawn.
    owner.editor->displayTagEditorOnWindow(nullptr);
    // The language is part of the file name, so the runs do not overwrite each other's pictures.
    EXPECT_TRUE(editor.panel->imageOfWindow(2).savePNG(kittest::picturesFolder() + "/tag-sheet-" + language +
                                                       ".png"));
    owner.editor->onCancel(nullptr);
}

// Runs the layout test once for each language in the list, so a language added there is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(Languages, NodeTagEditorLayoutTest,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
