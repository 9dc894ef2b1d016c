// The slideshow editor sheet on a real slideshow of two photo folders, with music made by ffmpeg:
// the edge cases of removing, music, durations, dragging, fitting to music and double clicks as
// one table; and bad input (music that is no sound, folders without photos, a photo deleted
// while the sheet is open), each named to the user and changing nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <QTest>

#include "KitTestSupport.h"
#include "SlideshowEditorTestSupport.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "imageToVideo/views/SlideshowView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PhotoGridView.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"

using platform::Color;
using namespace slideshoweditortest;

namespace {

// Five colours mean five photos in each folder and ten in the show. The counts and movie lengths
// expected below rest on that number.
const std::vector<Color> kFive = {Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1),
                                  Color::rgb(1, 1, 0), Color::rgb(0, 1, 1)};

// Opens the sheet on a fresh two-folder slideshow for each test. Members are built in the order
// they are declared, so the fakes and the clock exist before the editor is loaded and outlive it.
struct SheetFixture : ::testing::Test {
    platform::fakes::ScopedAlertPresenter alerts;
    platform::fakes::ScopedFilePanelPresenter panels;
    std::string folderA = photoFolder("a", kFive);
    std::string folderB = photoFolder("b", kFive);
    // Ten photos in all. Each one counts its interval plus one second, so at the starting interval
    // of 2 s the movie takes 10 x 3 = 30 s.
    std::shared_ptr<DNGraphicsNode> show = slideshowOf({folderA, folderB});
    // The preview steps on this clock.
    platform::VirtualClock clock;
    std::shared_ptr<DNImageEditor> editor = loadEditor();

    void SetUp() override {
        ASSERT_TRUE(editor);
        editor->setGraphicsNode(show);
        editor->displayOnWindow(nullptr);
    }
    void TearDown() override {
        // A test may have closed the sheet itself, as the one that presses Return on Done does, so
        // it is closed here only if it is still shown.
        if (editor->isShown()) editor->onDone(nullptr);
    }

    // The same grid shows the folders at the top level and the photos once a folder is open, so
    // what an index means depends on the level.
    platform::PhotoGridView& grid() { return *editor->imageBrowserView; }
    // Calls the grid's delegate method directly, without mouse input. Once a folder is open, the
    // index names a photo instead.
    void openFolder(std::size_t index) { editor->photoGridCellWasDoubleClicked(grid(), index); }
    // Acts like a pick from the duration list: the text is set first, then the action is sent so
    // that the editor takes it up.
    void chooseDuration(const std::string& text) {
        editor->durationBox->setStringValue(text);
        editor->durationBox->sendAction();
    }
    float interval() const { return show->setting()->interval(); }
    // Presses on the item, moves onto the left half of another in steps and lets go there,
    // through the window's input.
    void drag(std::size_t from, std::size_t onto) {
        // Gives the centre of an item, shifted sideways by dx, in window coordinates, which is
        // what the mouse helpers are given. The frame is read anew on each call.
        const auto at = [&](std::size_t index, double dx) {
            const platform::Rect cell = grid().frameOfItemAtIndex(index);
            return grid().convertPointToView({cell.midX() + dx, cell.midY()}, nullptr);
        };
        platform::Window& window = *editor->panel;
        kittest::press(window, at(from, 0));
        // The pointer leaves the pressed spot in growing steps rather than one jump, so that the
        // press can turn into a drag before the target is reached.
        for (double dx : {5.0, 20.0, 40.0}) kittest::moveMouse(window, at(from, dx));
        kittest::moveMouse(window, at(onto, -30));
        // A negative dx stays left of the centre, which means a drop before that item: drag(1, 0)
        // puts the second entry in front of the first.
        kittest::moveMouse(window, at(onto, -20));
        kittest::release(window, at(onto, -20));
    }
    // Types into the duration field and leaves it with the key.
    void typeDuration(const std::string& text, Qt::Key leave) {
        platform::Window& window = *editor->panel;
        ASSERT_TRUE(window.makeFirstResponder(editor->durationBox.get()));
        kittest::pump();  // the keyboard follows the first responder on Qt's next turn
        // Selects the text already in the field, so that the typed characters replace it instead
        // of being added to it.
        kittest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (char c : text) QTest::keyClick(kittest::qtWindow(window), c);
        kittest::keyClick(window, leave);
    }
    // What the slideshow holds, to see that bad input changed nothing.
    std::string state() const {
        // Strings together the interval, each folder with its photos, and the music paths. Order
        // counts, so a mere reordering also makes two states differ. The duration choices are not
        // part of it and are compared separately.
        std::string text = std::to_string(interval()) + "|";
        for (const auto& entry : show->imageNodes()) {
            text += entry->path() + ":";
            for (const auto& photo : entry->imageNodes()) text += photo->path() + ",";
        }
        for (const auto& track : show->audioTracks()) text += "|" + track->audioPath();
        return text;
    }
};

struct EdgeCase {
    // Becomes the end of the test's name, where gtest takes only letters, digits and underscores.
    // That is why 8.5 is written as 8Point5. Names must also be unique.
    const char* name;
    std::function<void(SheetFixture&)> run;
};

// Uses WithParamInterface rather than TestWithParam because SheetFixture already brings in
// testing::Test.
class SheetEdgeCases : public SheetFixture, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SheetEdgeCases, Hold) {
    // The cases are plain functions outside the class, so they get the fixture itself and reach
    // the editor, the show and the helpers through it.
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(
    SlideshowEditor, SheetEdgeCases,
    ::testing::Values(
        EdgeCase{"RemovingEntries1And3RemovesExactlyThose",
                 [](SheetFixture& f) {
                     f.openFolder(0);
                     // A copy, so it still holds all five photos after the removal.
                     const auto before = f.show->imageNodes()[0]->imageNodes();
                     // Two indexes with a gap between them show up a removal that goes front to
                     // back: with entry 1 gone, index 3 would hit the former entry 4.
                     f.grid().setSelectionIndexes({1, 3});
                     f.editor->removeButton->performClick();
                     EXPECT_EQ(f.show->imageNodes()[0]->imageNodes(),
                               (DNImageNodeDelegate::ImageNodes{before[0], before[2], before[4]}));
                     EXPECT_EQ(f.grid().numberOfItems(), 3u);
                     // 8 photos of (2 + 1) s.
                     EXPECT_EQ(f.editor->videoDurationLabel->stringValue(), "00:00:24");
                 }},
        EdgeCase{"RemovingTheLastMusicStoresShowsAndPreviewsOneSecond",
                 [](SheetFixture& f) {
                     f.editor->appendMusicFiles({music(3)});
                     // Adding music switches on the fitting of the interval to the music. Removing
                     // the last track must switch it off again, as checked below.
                     EXPECT_TRUE(f.editor->stateOfAutoCaltulate());
                     f.editor->audioList->selectRowIndexes({0}, false);
                     f.editor->removeMusicButton->performClick();
                     EXPECT_TRUE(f.show->audioTracks().empty());
                     EXPECT_FALSE(f.editor->stateOfAutoCaltulate());
                     // The interval becomes 1 s, not the 2 s a new slideshow starts with. The
                     // stored value, the editor's value, the field and the first choice are
                     // checked one by one, since each could go stale alone.
                     EXPECT_FLOAT_EQ(f.interval(), 1.0f);
                     EXPECT_EQ(f.editor->valueOfDuration(), "1.0");
                     EXPECT_EQ(f.editor->durationBox->stringValue(), "1.0");
                     EXPECT_EQ(f.editor->displayDurations().front(), "1.0");
                     // The stored 1 s plus the second added to each photo.
                     EXPECT_DOUBLE_EQ(f.editor->previewStepSeconds(), 2.0);
                 }},
        EdgeCase{"Choosing10ShowsElevenSecondsPerPhotoAndStepsEveryEleven",
                 [](SheetFixture& f) {
                     f.chooseDuration("10.0");
                     EXPECT_FLOAT_EQ(f.interval(), 10.0f);
                     // Ten photos of 10 + 1 s make 110 s.
                     EXPECT_EQ(f.editor->videoDurationLabel->stringValue(), "00:01:50");
                     EXPECT_DOUBLE_EQ(f.editor->previewStepSeconds(), 11.0);
                     // Just short of the 11 s step nothing has been stepped to yet, so there is no
                     // current photo. The next 0.2 s bring the clock to 11.1 s and cause one step.
                     f.clock.advance(10.9);
                     EXPECT_EQ(f.editor->slideshowCurrentAsset(), nullptr);
                     f.clock.advance(0.2);
                     ASSERT_NE(f.editor->slideshowCurrentAsset(), nullptr);
                     // The first step goes to the second photo, because the first counts as
                     // already shown.
                     EXPECT_EQ(f.editor->slideshowCurrentAsset()->path(), photoPaths(*f.editor)[1]);
                 }},
        EdgeCase{"ATyped0Point5IsReplacedByTheTwoSecondsStored",
                 [](SheetFixture& f) {
                     // The interval is moved off its starting value of 2 s first. Otherwise the
                     // test could not tell a refusal that stores 2 s from one that leaves the
                     // interval alone.
                     f.chooseDuration("4.0");
                     f.chooseDuration("0.5");
                     EXPECT_FLOAT_EQ(f.interval(), 2.0f);
                     EXPECT_EQ(f.editor->durationBox->stringValue(), "2.0");
                     EXPECT_DOUBLE_EQ(f.editor->previewStepSeconds(), 3.0);
                     EXPECT_EQ(f.editor->videoDurationLabel->stringValue(), "00:00:30");
                 }},
        EdgeCase{"DraggingMovesFoldersAtTheTopLevelAndNothingInsideAFolder",
                 [](SheetFixture& f) {
                     const auto top = f.show->imageNodes();
                     f.drag(1, 0);
                     // Folder 1 was dropped on the left half of folder 0, so the two change
                     // places.
                     EXPECT_EQ(f.show->imageNodes(), (DNImageNodeDelegate::ImageNodes{top[1], top[0]}));
                     f.openFolder(0);
                     const auto photos = f.show->imageNodes()[0]->imageNodes();
                     EXPECT_FALSE(f.editor->photoGridCanMoveItems(f.grid()));
                     // Where moving is allowed, this would put the first photo just before the
                     // last. Inside a folder the order must stay as it was.
                     f.drag(0, 4);
                     EXPECT_EQ(f.show->imageNodes()[0]->imageNodes(), photos);
                 }},
        EdgeCase{"NinetyFiveSecondsOfMusicOverTenPhotosOffers8Point5First",
                 [](SheetFixture& f) {
                     f.editor->appendMusicFiles({music(95)});
                     // 95 s over ten photos is 9.5 s each, and less the added second that leaves
                     // 8.5. The fitted value goes ahead of the five fixed choices and is also
                     // stored as the interval.
                     EXPECT_EQ(f.editor->displayDurations(),
                               (std::vector<std::string>{"8.5", "2.0", "4.0", "6.0", "8.0", "10.0"}));
                     EXPECT_FLOAT_EQ(f.interval(), 8.5f);
                     EXPECT_EQ(f.editor->durationBox->stringValue(), "8.5");
                     EXPECT_EQ(f.editor->audioDurationLabel->stringValue(), "00:01:35");
                     // 10 x (8.5 + 1) = 95 s, so the movie is exactly as long as its music.
                     EXPECT_EQ(f.editor->videoDurationLabel->stringValue(), "00:01:35");
                 }},
        EdgeCase{"DoubleClickingAPhotoChangesNothing",
                 [](SheetFixture& f) {
                     f.openFolder(1);
                     // Taken after the folder was opened, so the comparison covers only the double
                     // click on the photo.
                     const std::string before = f.state();
                     f.openFolder(2);  // a photo of folder b
                     EXPECT_TRUE(f.editor->stateOfGoRoot());
                     EXPECT_EQ(f.editor->displayedEntries(), f.show->imageNodes()[1]->imageNodes());
                     EXPECT_EQ(f.state(), before);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every way of leaving a typed duration stores it and shows the movie's length at once; Return
// does so without closing the sheet.
TEST_F(SheetFixture, ATypedDurationCountsWhenLeftByReturnTabOrAChoice) {
    kittest::pump();
    typeDuration("3", Qt::Key_Return);
    EXPECT_TRUE(editor->isShown()) << "Return closed the sheet";
    EXPECT_TRUE(editor->panel->isVisible());
    EXPECT_FLOAT_EQ(interval(), 3.0f);
    // Ten photos of 3 + 1 s.
    EXPECT_EQ(editor->videoDurationLabel->stringValue(), "00:00:40");
    EXPECT_DOUBLE_EQ(editor->previewStepSeconds(), 4.0);

    typeDuration("5.5", Qt::Key_Tab);
    EXPECT_TRUE(editor->isShown());
    EXPECT_FLOAT_EQ(interval(), 5.5f);
    // Ten photos of 5.5 + 1 s make 65 s.
    EXPECT_EQ(editor->videoDurationLabel->stringValue(), "00:01:05");

    // Return with nothing typed still leaves the sheet open; on the Done button it closes it.
    const platform::Rect field = editor->durationBox->frame();
    // The field's frame is given in its superview's coordinates, so the point is converted from
    // the superview and not from the field.
    kittest::click(*editor->panel, editor->durationBox->superview()->convertPointToView(
                                       {field.minX() + 20, field.midY()}, nullptr));
    kittest::keyClick(*editor->panel, Qt::Key_Return);
    EXPECT_TRUE(editor->isShown());
    // Takes the keyboard away from the duration field, so that the next Return is no longer
    // handled there and reaches the Done button.
    ASSERT_TRUE(editor->panel->makeFirstResponder(nullptr));
    kittest::keyClick(*editor->panel, Qt::Key_Return);
    EXPECT_FALSE(editor->isShown());
}

// The duration shows with the interface language's decimal mark, in the field and its choices,
// and the field takes a typed number with either mark.
struct DecimalMark {
    // Set as the preferred language, and also used as the end of the test's name.
    const char* language;
    const char* two;
    const char* twoAndAHalf;
    const char* threeAndAHalf;
};

class SheetInLanguage : public SheetFixture, public ::testing::WithParamInterface<DecimalMark> {
protected:
    void SetUp() override {
        // The fixture's members already exist when SetUp runs, so the editor was loaded before
        // this. The language therefore has to show in the texts written once the slideshow is set
        // and the sheet displayed.
        platform::LocalizedStrings::setPreferredLanguages({GetParam().language});
        SheetFixture::SetUp();
    }
    void TearDown() override {
        SheetFixture::TearDown();
        // The setting is static and would carry over into later tests, so it is emptied once the
        // sheet is closed.
        platform::LocalizedStrings::setPreferredLanguages({});
    }
};

TEST_P(SheetInLanguage, TheDurationShowsTheLanguagesDecimalMarkAndTakesEither) {
    const DecimalMark& row = GetParam();
    EXPECT_EQ(editor->durationBox->stringValue(), row.two);
    EXPECT_EQ(editor->displayDurations().front(), row.two);
    kittest::pump();
    // The comma is typed here and the point below, so each language has to take one number with
    // the mark it does not show itself. In English "2,5" is stored as 2.5 and shown again as
    // "2.5".
    typeDuration("2,5", Qt::Key_Return);
    EXPECT_FLOAT_EQ(interval(), 2.5f);
    EXPECT_EQ(editor->durationBox->stringValue(), row.twoAndAHalf);
    typeDuration("3.5", Qt::Key_Tab);
    EXPECT_FLOAT_EQ(interval(), 3.5f);
    EXPECT_EQ(editor->durationBox->stringValue(), row.threeAndAHalf);
}

INSTANTIATE_TEST_SUITE_P(SlideshowEditor, SheetInLanguage,
                         ::testing::Values(DecimalMark{"de", "2,0", "2,5", "3,5"},
                                           DecimalMark{"fr", "2,0", "2,5", "3,5"},
                                           DecimalMark{"en", "2.0", "2.5", "3.5"}),
                         [](const auto& info) { return std::string(info.param.language); });

// ----- bad input

TEST_F(SheetFixture, MusicThatIsNoSoundIsRefusedByNameAndChangesNothing) {
    const std::string folder = vantrel::testing::makeTempFolder("bad");
    // Both files carry an extension the panel allows, so only a look at their content can refuse
    // them. One holds text and the other has no bytes at all.
    const std::string text = folder + "/notes.mp3";
    FILE* file = std::fopen(text.c_str(), "w");
    std::fputs("these are no sounds\n", file);
    std::fclose(file);
    const std::string empty = folder + "/empty.m4a";
    std::fclose(std::fopen(empty.c_str(), "w"));
    const std::string before = state();
    const auto durations = editor->displayDurations();

    // The answer must be queued before the click, since the click opens the panel and uses it.
    panels->answers.push_back({true, {text, empty}});
    editor->addMusicButton->performClick();

    ASSERT_EQ(panels->shown.size(), 1u);
    EXPECT_EQ(panels->shown[0].allowedFileTypes, (std::vector<std::string>{"mp3", "m4a"}));
    // Both files are named in one alert, not in one alert each.
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_NE(alerts->shown[0].informativeText.find(text), std::string::npos);
    EXPECT_NE(alerts->shown[0].informativeText.find(empty), std::string::npos);
    EXPECT_EQ(state(), before);
    // Compared apart from state(), which does not hold the choices.
    EXPECT_EQ(editor->displayDurations(), durations);
    EXPECT_FALSE(editor->isPreviewPlaying());

    // Beside a good file only the bad one is refused.
    editor->appendMusicFiles({text, music(3)});
    ASSERT_EQ(show->audioTracks().size(), 1u);
    EXPECT_EQ(show->audioTracks()[0]->audioPath(), music(3));
    EXPECT_EQ(show->audioTracks()[0]->audioDuration(), 3);
    ASSERT_EQ(alerts->shown.size(), 2u);
    // With a single refused file the text is its path and nothing else.
    EXPECT_EQ(alerts->shown[1].informativeText, text);
}

TEST_F(SheetFixture, FoldersWithoutPhotosAreNamedAndChangeNothing) {
    const std::string empty = vantrel::testing::makeTempFolder("empty");
    // Three ways of having no photos: an existing but empty folder, a photo file given as a
    // folder, and a path that was never made.
    const std::string notAFolder = folderA + "/p0.jpg";
    const std::string gone = empty + "/gone";
    const std::string before = state();

    panels->answers.push_back({true, {empty}});
    editor->addFolderButton->performClick();
    editor->appendPhotoFolders({notAFolder, gone});

    EXPECT_EQ(state(), before);
    // One alert for the button and one for the direct call, which lists its two paths on separate
    // lines in the order given.
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[0].informativeText, empty);
    EXPECT_EQ(alerts->shown[1].informativeText, notAFolder + "\n" + gone);

    // A folder with photos beside them is added alone, at the end.
    const std::string more = photoFolder("more", {Color::rgb(1, 1, 1)});
    editor->appendPhotoFolders({empty, more});
    ASSERT_EQ(show->imageNodes().size(), 3u);
    EXPECT_EQ(show->imageNodes()[2]->path(), more);
    EXPECT_EQ(alerts->shown.back().informativeText, empty);
    // Eleven photos of 2 + 1 s.
    EXPECT_EQ(editor->videoDurationLabel->stringValue(), "00:00:33");
}

TEST_F(SheetFixture, APhotoDeletedWhileTheSheetIsOpenIsNamedAndTheRestGoesOn) {
    // Read before the file is deleted, so the path of the lost photo is still at hand. Only the
    // file goes: the slideshow keeps its entry.
    const std::vector<std::string> photos = photoPaths(*editor);
    const std::string before = state();
    std::filesystem::remove(photos[1]);
    grid().reloadData();

    editor->advanceSlideshow();  // to the photo that is gone
    // The missing photo is neither skipped nor dropped from the show. It becomes the current one,
    // and the message names it.
    EXPECT_EQ(editor->slideshowCurrentAsset()->path(), photos[1]);
    EXPECT_NE(editor->lastMessage().find(photos[1]), std::string::npos);
    EXPECT_NE(editor->statusLabel->stringValue().find(photos[1]), std::string::npos);
    EXPECT_EQ(state(), before);

    editor->advanceSlideshow();
    EXPECT_EQ(editor->slideshowCurrentAsset()->path(), photos[2]);
    // The message about the missing file goes away as soon as the next photo is shown.
    EXPECT_EQ(editor->statusLabel->stringValue(), "");
    EXPECT_NE(editor->slideshowViewer->currentImageView(), nullptr);
}

TEST_F(SheetFixture, ThePreviewGoesOnFromTheFirstPhotoWhenItsPhotoLeft) {
    editor->advanceSlideshow();
    editor->advanceSlideshow();
    const std::vector<std::string> photos = photoPaths(*editor);
    // Two steps from the start reach the third photo: the first shows photos[1], the second
    // photos[2].
    ASSERT_EQ(editor->slideshowCurrentAsset()->path(), photos[2]);
    openFolder(0);
    // The flat list begins with the first folder, so index 2 in that folder is the photo the
    // preview is showing.
    grid().setSelectionIndexes({2});
    editor->onRemove(nullptr);
    editor->advanceSlideshow();
    // Not photos[3], which has moved up into the removed photo's place.
    EXPECT_EQ(editor->slideshowCurrentAsset()->path(), photos[0]);
}

}  // namespace
