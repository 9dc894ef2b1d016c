// The video editor sheet from its interface file, on real sources read by the media model and
// played by the real player: the preview's scale, what each property setter stores and holds to
// its range, the trim and crop arithmetic, what Done and Apply to All write, and how often the
// preview player is started.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "Utilities/DNSubtitleFonts.h"
#include "Utilities/Utilities.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/DNVideoEditorGeometry.h"
#include "VideoEditor/NXEditMovieView.h"
#include "VideoEditor/NXSegmentSlider.h"
#include "VideoEditor/NXTimePicker.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNPictureGeometry.h"
#include "convertAndProfile/profiles/NXProfileListOptions.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTExtSubtitle.h"
#include "model/DNDVDTVideo.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileNode.h"
#include "model/DNNodeSetting.h"
#include "model/DNVideoEditProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PixelImage.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "support/TestEnvironment.h"
#include "tableView/DNRootCell.h"

using platform::Rect;
using platform::Size;

namespace {

std::string media(const std::string& name) {
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command =
            std::string("'") + DAZURUZIV_FIXTURE_SCRIPT + "' '" + DAZURUZIV_FIXTURE_DIR + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    });
    return std::string(DAZURUZIV_FIXTURE_DIR) + "/" + name;
}

struct Owner : DNVideoEditorControllerOwner {
    void setVideoEditorController(std::shared_ptr<DNVideoEditorController> made) override { editor = std::move(made); }
    std::shared_ptr<DNVideoEditorController> editor;
};

// Runs the main loop in real time until the predicate holds; false after `seconds`.
bool runUntil(const std::function<bool()>& predicate, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

class VideoEditorSheet : public ::testing::Test {
protected:
    void SetUp() override {
        DNRegisterVideoEditorNib();
        ASSERT_TRUE(platform::Nib::loadNibNamed("VideoEditor", owner));
        editor = owner.editor;
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        if (editor && editor->isShown()) editor->onEditorDone(nullptr);
    }

    // Opens the sheet on a source; the player starts a quarter second later.
    std::shared_ptr<DNFileNode> open(const std::string& name, int tab = DNVideoEditorTabIndexGeneral) {
        auto node = DNFileNode::fileNodeWithFile(media(name), false);
        EXPECT_NE(node, nullptr);
        open(node, tab);
        return node;
    }
    void open(const std::shared_ptr<DNFileNode>& node, int tab) {
        editor->setTabViewAppearItemIndex(tab);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
    }

    // Clicks the middle of a control of the sheet, through Qt's input path.
    void click(const platform::View& control) {
        const Rect bounds = control.bounds();
        kittest::click(*editor->panel, control.convertPointToView({bounds.midX(), bounds.midY()}, nullptr));
    }

    bool playing() {
        return runUntil([&] { return editor->timeOfLoop() > 0 && editor->originalView->currentVideoFrame(); }, 20);
    }

    Owner owner;
    std::shared_ptr<DNVideoEditorController> editor;
};

}  // namespace

TEST(VideoEditorGeometry, ThePreviewScaleFitsThePictureInto400By300Points) {
    const struct {
        Size source;
        float provisional, final_;
        Size shown;
    } cases[] = {
        {{1920, 1080}, 4.8f, 4.8f, {400, 225}},
        {{640, 480}, 1.6f, 1.6f, {400, 300}},   // 1.3333... is above 1.3333: the width rule
        {{320, 240}, 1.0f, 0.8f, {400, 300}},   // small pictures are enlarged only once played
        {{480, 480}, 1.6f, 1.6f, {300, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.source.width)) + "x" + std::to_string(int(c.source.height)));
        EXPECT_NEAR(DNVideoEditorProvisionalScale(c.source).scale, c.provisional, 1e-5);
        DNVideoEditorScale final_;
        ASSERT_TRUE(DNVideoEditorFinalScale(c.source, &final_));
        EXPECT_NEAR(final_.scale, c.final_, 1e-5);
        EXPECT_NEAR(final_.size.width, c.shown.width, 1e-3);
        EXPECT_NEAR(final_.size.height, c.shown.height, 1e-3);
    }
    // A source of no size never divides: scale 1, no picture, and no final scale.
    EXPECT_EQ(DNVideoEditorProvisionalScale({0, 0}).scale, 1.0f);
    EXPECT_EQ(DNVideoEditorProvisionalScale({640, 0}).size, Size(0, 0));
    DNVideoEditorScale untouched;
    EXPECT_FALSE(DNVideoEditorFinalScale({0, 480}, &untouched));
    EXPECT_EQ(untouched.scale, 1.0f);

    EXPECT_EQ(DNVideoEditorAspectFit({400, 225}, {400, 300}), Rect(0, 37.5, 400, 225));
    EXPECT_EQ(DNVideoEditorAspectFit({300, 300}, {400, 300}), Rect(50, 0, 300, 300));
    EXPECT_EQ(DNVideoEditorAspectFit({0, 0}, {400, 300}).width(), 0);

    // A DVD title's stored frame is shown at its display aspect, as high as stored.
    EXPECT_EQ(DNVideoEditorShownSize({720, 576}, {16, 9}), Size(1024, 576));
    EXPECT_EQ(DNVideoEditorShownSize({720, 576}, {4, 3}), Size(768, 576));
    EXPECT_EQ(DNVideoEditorShownSize({352, 288}, {4, 3}), Size(384, 288));
    EXPECT_EQ(DNVideoEditorShownSize({720, 576}, {0, 0}), Size(720, 576));
    EXPECT_EQ(DNVideoEditorShownSize({0, 0}, {16, 9}), Size(0, 0));

    // Points to even pixels, halves away from zero.
    EXPECT_EQ(DNVideoEditorEvenPixels(201, 1), 202);
    EXPECT_EQ(DNVideoEditorEvenPixels(100, 1.5), 150);
    EXPECT_EQ(DNVideoEditorEvenPixels(99, 1), 100);
    EXPECT_EQ(DNVideoEditorEvenPixels(98.9, 1), 98);
}

TEST(VideoEditorGeometry, BarsFoundInThePreviewAreCutInwardToMultiplesOf4SourcePixels) {
    const struct {
        const char* what;
        Rect found;  // in the preview's frame, y up
        Size frame, pixels;
        Rect kept;  // in source pixels, y up
    } cases[] = {
        {"no bars", Rect(0, 0, 400, 226), {400, 226}, {721, 405}, Rect(0, 0, 721, 405)},
        // Bars of 88 rows: the preview's rows 27 and 198 mix bar and picture.
        {"letterboxed", Rect(0, 27, 400, 172), {400, 226}, {1280, 720}, Rect(0, 92, 1280, 536)},
        // The side without bars is cut to a multiple of 4 as well, at its far end.
        {"a bar at the top of an odd picture", Rect(0, 0, 400, 192), {400, 226}, {721, 405},
         Rect(0, 1, 720, 340)},
        {"pillarboxed", Rect(19, 0, 132, 300), {170, 300}, {180, 320}, Rect(24, 0, 132, 320)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect part = DNVideoEditorBarFreePart(c.found, c.frame, c.pixels);
        EXPECT_NEAR(part.origin.x * c.pixels.width, c.kept.origin.x, 1e-6);
        EXPECT_NEAR(part.origin.y * c.pixels.height, c.kept.origin.y, 1e-6);
        EXPECT_NEAR(part.width() * c.pixels.width, c.kept.width(), 1e-6);
        EXPECT_NEAR(part.height() * c.pixels.height, c.kept.height(), 1e-6);
    }
}

TEST_F(VideoEditorSheet, EachSetterStoresItsValueInTheNodeHeldToItsRange) {
    auto node = open("clip.mp4");
    const struct {
        const char* what;
        std::function<void()> set;
        std::function<double()> stored;
        double expected;
    } cases[] = {
        {"volume 150", [&] { editor->setEditVideoVolume(150); }, [&] { return node->generalVolume(); }, 150},
        {"volume 150 to the player", [&] { editor->setEditVideoVolume(150); },
         [&] { return editor->renderControl()->playerVolume(); }, 75},
        {"volume below 0", [&] { editor->setEditVideoVolume(-5); }, [&] { return node->generalVolume(); }, 0},
        {"volume above the control", [&] { editor->setEditVideoVolume(250); }, [&] { return node->generalVolume(); }, 200},
        {"transparency 40.7", [&] { editor->setWmTransparency(40.7f); }, [&] { return node->watermarkTransparency(); }, 40},
        {"transparency above 100", [&] { editor->setWmTransparency(120); }, [&] { return node->watermarkTransparency(); }, 100},
        {"transparency below 0", [&] { editor->setWmTransparency(-3); }, [&] { return node->watermarkTransparency(); }, 0},
        {"subtitles at the top", [&] { editor->setSubtitlePosition("Top"); }, [&] { return node->subtitlePos(); }, 67},
        {"subtitles in the centre", [&] { editor->setSubtitlePosition("Center"); }, [&] { return node->subtitlePos(); }, 78},
        {"subtitles at the bottom", [&] { editor->setSubtitlePosition("Bottom"); }, [&] { return node->subtitlePos(); }, 100},
        {"an unknown position", [&] { editor->setSubtitlePosition("Top"); editor->setSubtitlePosition("Sideways"); },
         [&] { return node->subtitlePos(); }, 67},
        {"an embedded track past the last", [&] { editor->setInnerSubtitleSelectIndex(7); },
         [&] { return editor->innerSubtitleSelectIndex(); }, 0},
        {"a subtitle mode other than 0", [&] { editor->setSubtitleMode(5); }, [&] { return editor->subtitleMode(); }, 1},
        {"a watermark type other than 0", [&] { editor->setWatermarkTypeIndex(3); },
         [&] { return node->typeOfWatermark(); }, 1},
        {"the crop preset", [&] { editor->setIndexOfCropMode(2); }, [&] { return node->indexOfCropAspect(); }, 2},
        {"a negative crop preset", [&] { editor->setIndexOfCropMode(-1); }, [&] { return node->indexOfCropAspect(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(c.stored(), c.expected);
    }
    // The switches, each with its tab's on/off picture.
    editor->setEditEnableTrimming(true);
    editor->setEditorEnableCrop(true);
    editor->setEnableWaterMark(true);
    editor->setEnableVideoSubtitle(true);
    EXPECT_TRUE(node->isEnableTrimming() && node->isEnableCrop() && node->isEnableWatermark() && node->isEnableSubtitleEdit());
    EXPECT_FALSE(editor->watermark->isHidden());
    EXPECT_TRUE(editor->canEnableWaterMark());
}

TEST_F(VideoEditorSheet, TrimTimesKeepTheLeastLengthAndAResetKeepsTheVolume) {
    // The least trimmed length: the whole of a short source, 20 s of a long one.
    editor->setMediaNode(DNFileNode::fileNodeWithFile(media("clip.mp4"), false));
    EXPECT_EQ(editor->limitation(), 3);
    auto node = open("clip-40s.mp4", DNVideoEditorTabIndexTrimming);
    ASSERT_TRUE(playing());
    EXPECT_EQ(editor->selectedTabIdentifier(), DNVideoEditorTabTrimming);
    ASSERT_EQ(node->currentVideoTrackDuration(), 40);
    EXPECT_EQ(editor->limitation(), 20);
    editor->setEditEnableTrimming(true);
    editor->setEditVideoVolume(60);

    // Each picker moves its end of the trim and the other's limit.
    editor->resetTimeTrimming(nullptr);
    editor->startTrimTime->setIntValue(4);
    editor->timePickerAction(editor->startTrimTime.get());
    EXPECT_EQ(node->trimStartTime(), 4u);
    EXPECT_EQ(editor->endTrimTime->minTimeValue(), 24);
    editor->endTrimTime->setIntValue(33);
    editor->timePickerAction(editor->endTrimTime.get());
    EXPECT_EQ(node->trimEndTime(), 33u);
    EXPECT_EQ(editor->startTrimTime->maxTimeValue(), 13);
    EXPECT_EQ(editor->gernalTimeTrimDuration->stringValue(), "00:00:29");
    EXPECT_FLOAT_EQ(editor->renderControl()->leftLimitedTime(), 4);
    EXPECT_FLOAT_EQ(editor->renderControl()->rightLimitedTime(), 33);
    // A start that would leave less than the least length is held to it.
    editor->startTrimTime->setMaxTimeValue(40);
    editor->startTrimTime->setIntValue(30);
    editor->timePickerAction(editor->startTrimTime.get());
    EXPECT_EQ(node->trimStartTime(), 13u);

    // A reset gives back the whole length and leaves the volume as the user set it.
    editor->resetTimeTrimming(nullptr);
    EXPECT_EQ(node->trimStartTime(), 0u);
    EXPECT_EQ(node->trimEndTime(), 40u);
    EXPECT_EQ(node->generalVolume(), 60u);

    // With trimming off, moving the playhead keeps the trim the node holds.
    editor->startTrimTime->setIntValue(5);
    editor->timePickerAction(editor->startTrimTime.get());
    editor->setEditEnableTrimming(false);
    editor->editDurationSlider->setValue(50);
    editor->taggeDurationSlider(editor->editDurationSlider.get());
    EXPECT_EQ(node->trimStartTime(), 5u);
    EXPECT_EQ(node->trimEndTime(), 40u);
}

// Dragged trim handles keep what the pickers keep: whole seconds, the least length apart, the end
// not dragged staying put; the sheet shows that trim, and Done and a new opening keep it. Title 1
// of the test disc lasts 3 s, less than the least length of 20 s: it stays whole.
TEST_F(VideoEditorSheet, DraggedTrimHandlesShowTheTrimThatIsConvertedAndAShortTitleStaysWhole) {
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command =
            std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    });
    auto dvd = dvd_builders_test::dvdNode(1);
    dvd_builders_test::readFrom(*dvd, NXDVDSourceTypeFolder, std::string(DVD_FIXTURE_DIR) + "/TINYDVD");
    const auto title = dvd->titleAtIndex(0);
    title->setLength(3);
    title->videoTracks().front()->setVideoResolution({720, 576});
    title->videoTracks().front()->setVideoAspect({16, 9});
    const auto file = DNFileNode::fileNodeWithFile(media("clip-40s.mp4"), false);
    ASSERT_NE(file, nullptr);

    struct Drag {
        bool left;
        double to;  // the handle moved to this fraction of the track
        std::uint32_t start, end;
    };
    const struct {
        const char* what;
        std::shared_ptr<NXBasicMediaNode> node;
        std::vector<Drag> drags;
    } sources[] = {
        {"a 3 s title", dvd, {{true, 0.4, 0, 3}, {false, 0.6, 0, 3}, {true, 0.1, 0, 3}}},
        // From 12 s to the end; an end held 20 s after the start, a start held 20 s before the end;
        // an end at 38 s.
        {"a 40 s file",
         file,
         {{true, 0.31, 12, 40}, {false, 0.61, 12, 32}, {true, 0.71, 12, 32}, {false, 0.96, 12, 38}}},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.what);
        auto* edited = dynamic_cast<DNVideoEditProtocol*>(source.node.get());
        editor->setTabViewAppearItemIndex(DNVideoEditorTabIndexTrimming);
        editor->setMediaNode(source.node);
        editor->displayVideoEditorPanel(nullptr);
        ASSERT_TRUE(playing());
        editor->setEditEnableTrimming(true);

        const auto& slider = *editor->editDurationSlider;
        const float duration = editor->renderControl()->duration();
        std::uint32_t start = 0, end = 0;
        const auto expectShown = [&](const std::string& after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(edited->trimStartTime(), start);
            EXPECT_EQ(edited->trimEndTime(), end);
            EXPECT_EQ(editor->gernalTimeTrimDuration->stringValue(),
                      DNTimeStringFromSeconds(int(end - start)));
            EXPECT_EQ(editor->startTrimTime->intValue(), int(start));
            EXPECT_EQ(editor->endTrimTime->intValue(), int(end));
            EXPECT_NEAR(slider.segmentValuePosition().x, start / duration, 1e-3);
            EXPECT_NEAR(slider.segmentValuePosition().y, int(end) == int(duration) ? 1 : end / duration,
                        1e-3);
        };
        for (const Drag& drag : source.drags) {
            const auto& handle =
                drag.left ? slider.segmentsCell()->leftOne() : slider.segmentsCell()->rightOne();
            const double from = drag.left ? slider.segmentValuePosition().x : slider.segmentValuePosition().y;
            const platform::Point grip(handle->frame().midX(), handle->frame().midY());
            const platform::Point there(grip.x + (drag.to - from) * slider.progressRects().width(), grip.y);
            kittest::press(*editor->panel, slider.convertPointToView(grip, nullptr));
            kittest::moveMouse(*editor->panel, slider.convertPointToView(there, nullptr));
            kittest::release(*editor->panel, slider.convertPointToView(there, nullptr));
            start = drag.start;
            end = drag.end;
            expectShown(std::string(drag.left ? "the start" : "the end") + " dragged to " +
                        std::to_string(drag.to * duration) + " s");
        }
        editor->onEditorDone(nullptr);
        editor->displayVideoEditorPanel(nullptr);
        ASSERT_TRUE(playing());
        expectShown("opened again");
        editor->onEditorDone(nullptr);
    }
}

TEST_F(VideoEditorSheet, CropValuesAreEvenSourcePixelsAndDoneWritesThemBack) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexCrop);
    ASSERT_TRUE(playing());
    // The 160x120 clip fills the 400x300 points of the preview: 0.4 pixels a point.
    ASSERT_FLOAT_EQ(editor->videoScale(), 0.4f);
    ASSERT_EQ(editor->selectionView->frame(), Rect(0, 0, 400, 300));
    editor->setEditorEnableCrop(true);
    EXPECT_FALSE(editor->selectionView->isHidden()) << "the Crop tab shows the selector";

    // Points times 0.4, to the nearest even pixel (halves away from zero); the bottom unrounded.
    editor->selectionView->setSelectionArea(Rect(10, 20, 100.5, 77.5));
    const struct {
        const char* what;
        float (DNVideoEditorController::*value)() const;
        float pixels;
    } values[] = {
        {"left: 4", &DNVideoEditorController::videoCropOriginLeft, 4},
        {"width: 40.2", &DNVideoEditorController::videoCropWidth, 40},
        {"height: 31", &DNVideoEditorController::videoCropHeight, 32},
        {"top: 300 - 97.5 points, 81", &DNVideoEditorController::videoCropOriginTop, 82},
        {"bottom: 8", &DNVideoEditorController::videoCropOriginBottom, 8},
        {"most width: 390 points right of the left edge, 156", &DNVideoEditorController::videoMaxCropWidth, 156},
        {"most left: 299.5 points, 119.8", &DNVideoEditorController::videoMaxCropLeft, 120},
        {"most top: 222.5 points, 89", &DNVideoEditorController::videoMaxCropTop, 90},
        {"most height: down to the bottom, 97.5 points, 39", &DNVideoEditorController::videoMaxCropHeight, 40},
    };
    for (const auto& v : values) EXPECT_FLOAT_EQ((*editor.*v.value)(), v.pixels) << v.what;

    // Height keeps the upper edge; top keeps the height.
    editor->setVideoCropHeight(16);
    EXPECT_NEAR(editor->selectionView->selectionArea().maxY(), 97.5, 1e-3);
    EXPECT_NEAR(editor->selectionView->selectionArea().height(), 40, 1e-3);
    editor->setVideoCropOriginTop(4);
    EXPECT_NEAR(editor->selectionView->selectionArea().height(), 40, 1e-3);
    EXPECT_NEAR(editor->selectionView->selectionArea().maxY(), 290, 1e-3);

    // Touching the upper edge: the most height is the frame's and a tenth (120.04 pixels).
    editor->selectionView->setSelectionArea(Rect(0, 250, 60, 50));
    EXPECT_FLOAT_EQ(editor->videoMaxCropHeight(), 120);

    // A turn and a mirror made on the effect view, and the crop, reach the node at Done.
    editor->setVideoCropOriginLeft(0);
    editor->selectionView->setSelectionArea(Rect(0, 0, 200, 150));
    editor->rotateLeftAction(nullptr);
    editor->mirrorAction(nullptr);
    editor->onEditorDone(nullptr);
    EXPECT_FALSE(editor->isShown());
    EXPECT_NEAR(node->setting()->cropRectPercent().width, 0.5, 0.02);
    EXPECT_NEAR(node->setting()->cropRectPercent().height, 0.5, 0.02);
    EXPECT_EQ(node->rotationAngle(), 270) << "a quarter turn left is 270 degrees clockwise";
    EXPECT_TRUE(node->isMirror());
}

TEST_F(VideoEditorSheet, ATypedCropThatLeavesItsPresetShowsTheFreePresetAndUnlocksTheRatio) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexCrop);
    ASSERT_TRUE(playing());
    editor->setEditorEnableCrop(true);
    const float scale = editor->videoScale();
    // The presets by row: 0 Free, 1 Remove Black Borders, 3 Whole Picture (the frame's ratio),
    // 4 16:9 (the largest centred 16:9 rectangle).
    const struct {
        int preset;
        std::function<void()> type;
        int shown;
    } cases[] = {
        {4, [&] { editor->setVideoCropWidth(editor->videoCropWidth()); }, 4},  // the same value
        {4, [&] { editor->setVideoCropWidth(editor->videoCropWidth() / 2); }, 0},
        {4, [&] { editor->setVideoCropOriginLeft(editor->videoCropOriginLeft() + 2 * scale); }, 4},  // a move
        {3, [&] { editor->setVideoCropHeight(editor->videoCropHeight() / 2); }, 0},
        {1, [&] { editor->setVideoCropOriginTop(editor->videoCropOriginTop() + 4 * scale); }, 0},
        {0, [&] { editor->setVideoCropWidth(editor->videoCropWidth() / 2); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        editor->resetVideoCrop(nullptr);
        editor->setIndexOfCropMode(c.preset);
        editor->refreshControls();
        ASSERT_EQ(editor->cropPresetPopUp->indexOfSelectedItem(), c.preset);
        c.type();
        EXPECT_EQ(editor->cropPresetPopUp->indexOfSelectedItem(), c.shown);
        EXPECT_EQ(editor->indexOfCropMode(), c.shown);
        if (c.shown == 0) {
            EXPECT_EQ(editor->selectionView->aspect(), Size(0, 0)) << "the ratio is free again";
            // The converter rounds the user's own crop as such, not as a removal of bars.
            EXPECT_FALSE(node->isCropLetterboxAuto());
        }
    }
}

TEST_F(VideoEditorSheet, ADvdTitleIsShownAtItsDisplayAspectAndCroppedInTheFramesItStores) {
    auto dvd = std::make_shared<DNDVDNode>();
    auto title = std::make_shared<DNDVDTitle>();
    title->setLength(60);
    auto video = std::make_shared<DNDVDTVideo>();
    video->setVideoResolution({720, 576});
    video->setVideoAspect({16, 9});
    title->videoTracks().push_back(video);
    dvd->appendTitle(title);
    title->setParent(dvd);

    editor->setMediaNode(dvd);
    // 1024x576 as shown: 400x225 points, 2.56 shown pixels a point.
    EXPECT_NEAR(editor->videoSize().width, 400, 1e-3);
    EXPECT_NEAR(editor->videoSize().height, 225, 1e-3);
    EXPECT_NEAR(editor->selectionView->frame().width(), 400, 1e-3);
    EXPECT_NEAR(editor->selectionView->frame().height(), 225, 1e-3);
    editor->setEditorEnableCrop(true);
    editor->setVideoCropOriginLeft(180);
    editor->setVideoCropWidth(360);
    editor->setVideoCropOriginTop(64);
    editor->setVideoCropHeight(320);
    // Across, 720 stored pixels make 400 points; upwards 576 make 225.
    const Rect area = editor->selectionView->selectionArea();
    EXPECT_NEAR(area.origin.x, 100, 1e-3);
    EXPECT_NEAR(area.width(), 200, 1e-3);
    EXPECT_NEAR(area.height(), 125, 1e-3);
    EXPECT_NEAR(225 - area.maxY(), 25, 1e-3);
    EXPECT_EQ(editor->videoCropOriginLeft(), 180);
    EXPECT_EQ(editor->videoCropWidth(), 360);
    EXPECT_EQ(editor->videoMaxCropLeft(), 360);
    editor->onApplytoAll(nullptr);
    const DNRect stored = dvd->cropRect();
    EXPECT_NEAR(stored.x, 180, 0.5);
    EXPECT_NEAR(stored.width, 360, 0.5);
    EXPECT_NEAR(stored.height, 320, 0.5);
    EXPECT_NEAR(stored.y, 576 - 64 - 320, 0.5);
}

TEST_F(VideoEditorSheet, ATurnedOrStretchedFileKeepsItsShownSizeWhenThePlayerReportsItsStoredFrame) {
    for (const char* fixture : {"phone-rotate90.mp4", "pal-sar-64x45.mp4"}) {
        SCOPED_TRACE(fixture);
        auto node = open(fixture);
        const DNSize shown = node->resolutionOfSelectedVideoTrack();
        ASSERT_GT(shown.width, 0);
        ASSERT_TRUE(playing());
        EXPECT_EQ(node->resolutionOfSelectedVideoTrack(), shown);
        const Rect frame = editor->selectionView->frame();
        EXPECT_NEAR(frame.width() / frame.height(), shown.width / shown.height, 0.01)
            << "the crop selector lies over the picture as shown";
        editor->onEditorDone(nullptr);
    }
}

TEST_F(VideoEditorSheet, ApplyToAllGivesOutTheSettingAndBadFilesAreToldAndChangeNothing) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexWatermark);
    std::shared_ptr<DNBaseEditSetting> given;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DNNotificationApplytoAllEditSetting, nullptr, [&](const platform::Notification& n) {
            if (auto* held = std::any_cast<std::shared_ptr<DNBaseEditSetting>>(&n.object)) given = *held;
        });
    editor->setEditVideoVolume(80);
    editor->onApplytoAll(nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->volume(), 80u);
    EXPECT_TRUE(editor->isShown()) << "the sheet stays open";

    // A picture that is none, a subtitle file that is gone: a message, and the edits stay.
    const std::string notPicture = std::string(DAZURUZIV_FIXTURE_DIR) + "/clip.mp4";
    editor->setEnableWaterMark(true);
    editor->setWatermarkTypeIndex(0);
    editor->chooseWatermarkImage(notPicture);
    EXPECT_NE(editor->lastMessage().find("watermark picture"), std::string::npos);
    EXPECT_EQ(node->imagePathOfWatermark(), "");
    editor->chooseExtraSubtitleFile(std::string(DAZURUZIV_FIXTURE_DIR) + "/gone.srt");
    EXPECT_NE(editor->lastMessage().find("subtitle file"), std::string::npos);
    EXPECT_EQ(node->extraSubtitlePath(), "");
    EXPECT_EQ(node->generalVolume(), 80u);

    // A readable subtitle file becomes the choice Done writes.
    const std::string subtitles = std::string(DAZURUZIV_FIXTURE_DIR) + "/.editor-test.srt";
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:02,000\nHello\n";
    editor->chooseExtraSubtitleFile(subtitles);
    EXPECT_EQ(node->extraSubtitlePath(), subtitles);
    editor->onEditorDone(nullptr);
    // The clip has no subtitle track of its own: the file is its first and only one.
    ASSERT_EQ(node->subtitleTracks().size(), 1u);
    EXPECT_EQ(node->setting()->subtitleIndex(), 0);
}

TEST_F(VideoEditorSheet, ThePlayerStartsOnceWhileTheUserDragsAndAtMostFourTimesWhenItFails) {
    open("clip.mp4", DNVideoEditorTabIndexTrimming);
    ASSERT_TRUE(playing());
    editor->setEditEnableTrimming(true);
    for (int step = 0; step <= 40; ++step) {
        editor->editDurationSlider->setValue(float(step * 2.5));
        editor->taggeDurationSlider(editor->editDurationSlider.get());
        editor->startTrimTime->setIntValue(step % 2);
        editor->timePickerAction(editor->startTrimTime.get());
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    runUntil([] { return false; }, 1);
    EXPECT_EQ(editor->renderControl()->startCount(), 1);
    EXPECT_TRUE(editor->renderControl()->isRunning());
    editor->onEditorDone(nullptr);
    EXPECT_FALSE(editor->renderControl()->isRunning());

    // A source that vanished after it was added: four starts, then a message; Done still works.
    const std::string vanishing = std::string(DAZURUZIV_FIXTURE_DIR) + "/.vanishing.mp4";
    std::system(("cp '" + media("clip2.mp4") + "' '" + vanishing + "'").c_str());
    auto node = DNFileNode::fileNodeWithFile(vanishing, false);
    ASSERT_NE(node, nullptr);
    std::remove(vanishing.c_str());
    editor->setMediaNode(node);
    editor->displayVideoEditorPanel(nullptr);
    editor->setEditVideoVolume(120);
    ASSERT_TRUE(runUntil([&] { return !editor->lastMessage().empty(); }, 30));
    runUntil([] { return false; }, 1);
    // One start for the clip before, then four for the vanished one.
    EXPECT_EQ(editor->renderControl()->startCount(), 5);
    EXPECT_NE(editor->lastMessage().find("preview cannot be played"), std::string::npos);
    editor->onEditorDone(nullptr);
    EXPECT_FALSE(editor->isShown());
    EXPECT_EQ(node->generalVolume(), 120u);
}

namespace {

// A one-second test pattern of `content` pixels in black bars that make it `width` x `height`,
// its pixels `sampleAspect` wide.
std::string barredClip(int width, int height, const Rect& content, const char* sampleAspect = "1") {
    const auto number = [](double value) { return std::to_string(int(value)); };
    const std::string path = std::string(DAZURUZIV_FIXTURE_DIR) + "/.editor-bars-" + number(width) + "x" +
                             number(height) + "-" + number(content.origin.x) + "-" +
                             number(content.origin.y) + "-" + number(content.width()) + "x" +
                             number(content.height()) + "-sar" + sampleAspect[0] + ".mkv";
    const std::string command = "ffmpeg -v error -y -f lavfi -i smptebars=s=" + number(content.width()) +
                                "x" + number(content.height()) +
                                ":r=5:d=1 -vf format=yuv444p,pad=" + number(width) + ":" + number(height) +
                                ":" + number(content.origin.x) + ":" + number(content.origin.y) +
                                ":black,setsar=" + sampleAspect + " -c:v ffv1 '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// The value that follows an option in the record's arguments; empty when it is absent.
std::string commandValue(const DNArgvRecord& record, const std::string& option) {
    for (int i = 1; i + 1 < record.argc; ++i)
        if (record.argv[i] == option) return record.argv[i + 1];
    return {};
}

// The brightest luma of each edge of a video's first picture (0 to 255): a bar's row or column is
// 16 throughout, every edge of the bars picture has parts of at least 75 % grey or white.
struct EdgeLevels {
    bool read = false;
    int top = 0, bottom = 0, left = 0, right = 0;
};
constexpr int kDarkestPicture = 60;

EdgeLevels edgeLevels(const std::string& path) {
    const std::string size = dazuruziv::testing::captureOutput({"ffprobe", "-v", "error", "-select_streams",
                                                                "v:0", "-show_entries", "stream=width,height",
                                                                "-of", "csv=p=0:s=x", path});
    int width = 0, height = 0;
    EdgeLevels levels;
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return levels;
    const std::string luma = dazuruziv::testing::captureOutput(
        {"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    if (luma.size() != std::size_t(width) * std::size_t(height)) return levels;
    const auto at = [&](int x, int y) { return int(std::uint8_t(luma[std::size_t(y) * width + x])); };
    for (int x = 0; x < width; ++x) {
        levels.top = std::max(levels.top, at(x, 0));
        levels.bottom = std::max(levels.bottom, at(x, height - 1));
    }
    for (int y = 0; y < height; ++y) {
        levels.left = std::max(levels.left, at(0, y));
        levels.right = std::max(levels.right, at(width - 1, y));
    }
    levels.read = true;
    return levels;
}

}  // namespace

TEST_F(VideoEditorSheet, RemovingBlackBordersKeepsThePictureWholeAndCutsOnlyTheBars) {
    const struct {
        const char* what;
        int width, height;
        Rect content;  // in the clip's pixels, from the top left
        const char* sampleAspect;
        Rect fields;  // left, top, width and height as the Crop tab shows the content
    } cases[] = {
        {"landscape", 320, 180, Rect(0, 0, 320, 180), "1", Rect(0, 0, 320, 180)},
        {"landscape, letterboxed", 320, 240, Rect(0, 30, 320, 180), "1", Rect(0, 30, 320, 180)},
        // Shown in 168.75 x 300 points, played in frames of 170 x 300 pixels.
        {"portrait", 180, 320, Rect(0, 0, 180, 320), "1", Rect(0, 0, 180, 320)},
        {"portrait, pillarboxed", 180, 320, Rect(30, 0, 120, 320), "1", Rect(30, 0, 120, 320)},
        {"square", 320, 320, Rect(0, 0, 320, 320), "1", Rect(0, 0, 320, 320)},
        {"square, bars all round", 320, 320, Rect(20, 20, 280, 280), "1", Rect(20, 20, 280, 280)},
        // Even pixels would give it 722 x 406.
        {"odd", 721, 405, Rect(0, 0, 721, 405), "1", Rect(0, 0, 721, 405)},
        {"odd, a bar at the top only", 721, 405, Rect(0, 60, 721, 345), "1", Rect(0, 60, 721, 345)},
        {"odd, bars at the top and bottom", 721, 405, Rect(0, 50, 721, 305), "1", Rect(0, 50, 721, 305)},
        // Three and a fifth rows of the picture to each of the preview's: the bars end inside one.
        {"wide, letterboxed", 1280, 720, Rect(0, 88, 1280, 544), "1", Rect(0, 88, 1280, 544)},
        // Stored 360 pixels wide, shown 512.
        {"anamorphic", 360, 288, Rect(0, 0, 360, 288), "64/45", Rect(0, 0, 512, 288)},
        {"anamorphic, letterboxed", 360, 288, Rect(0, 36, 360, 216), "64/45", Rect(0, 36, 512, 216)},
    };
    const std::string folder = vantrel::testing::makeTempFolder("borders");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = c.content == Rect(0, 0, c.width, c.height);
        auto node =
            DNFileNode::fileNodeWithFile(barredClip(c.width, c.height, c.content, c.sampleAspect), false);
        ASSERT_NE(node, nullptr);
        editor->setTabViewAppearItemIndex(DNVideoEditorTabIndexCrop);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
        ASSERT_TRUE(playing());
        editor->setEditorEnableCrop(true);
        editor->cropPresetPopUp->selectItemAtIndex(1);
        editor->cropPresetPopUp->sendAction();
        // The selector tells the editor of its new selection on the next pass of the loop.
        QCoreApplication::processEvents();
        const Rect fields(std::atof(editor->cropLeftField->stringValue().c_str()),
                          std::atof(editor->cropTopField->stringValue().c_str()),
                          std::atof(editor->cropWidthField->stringValue().c_str()),
                          std::atof(editor->cropHeightField->stringValue().c_str()));
        // Shown pixels to each stored one, across.
        const double stretch = c.fields.width() / c.content.width();
        // A bar's edge lies somewhere in a pixel of the preview, which is coarser than the clip's;
        // the crop stays inside it and keeps multiples of 4 pixels.
        const double slack = std::ceil(2 * editor->videoScale()) + 4;

        // What the converter is given and what it makes.
        editor->onEditorDone(nullptr);
        auto profile = builders_test::h264Profile();
        profile->videoQuality()->setCurrentValue("2000");
        node->setProfile(profile);
        DNArgvRecordPtr record =
            DNFindArgvAssembler(profile->argvAssembler())(node, 0, builders_test::config(folder));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(builders_test::runOnEngine(*record), 0);
        const std::string graph = commandValue(*record, "-filter_complex");
        const std::size_t cut = graph.find("crop=");
        if (whole) {
            EXPECT_EQ(fields, c.fields);
            EXPECT_EQ(cut, std::string::npos) << graph;
        } else {
            ASSERT_NE(cut, std::string::npos) << graph;
            int w = 0, h = 0, x = 0, y = 0;
            ASSERT_EQ(std::sscanf(graph.c_str() + cut, "crop=%d:%d:%d:%d", &w, &h, &x, &y), 4) << graph;
            const Rect crop(x, y, w, h);
            // Inside the picture, bars cut away whole, and no more of the picture than the
            // preview's coarseness and the multiples of 4 ask.
            EXPECT_GE(crop.minX(), c.content.minX()) << graph;
            EXPECT_GE(crop.minY(), c.content.minY()) << graph;
            EXPECT_LE(crop.maxX(), c.content.maxX()) << graph;
            EXPECT_LE(crop.maxY(), c.content.maxY()) << graph;
            EXPECT_LE(crop.minX() - c.content.minX(), slack) << graph;
            EXPECT_LE(crop.minY() - c.content.minY(), slack) << graph;
            EXPECT_LE(c.content.maxX() - crop.maxX(), slack) << graph;
            EXPECT_LE(c.content.maxY() - crop.maxY(), slack) << graph;
            // The Crop tab shows what the converter cuts (across in shown pixels).
            EXPECT_EQ(fields.origin.y, crop.origin.y) << graph;
            EXPECT_EQ(fields.height(), crop.height()) << graph;
            EXPECT_NEAR(fields.origin.x, crop.origin.x * stretch, stretch > 1 ? 2 : 0) << graph;
            EXPECT_NEAR(fields.width(), crop.width() * stretch, stretch > 1 ? 2 : 0) << graph;
        }
        // The converted picture has picture on every edge: no row or column of a bar is left.
        const EdgeLevels edges = edgeLevels(node->outputName());
        ASSERT_TRUE(edges.read) << node->outputName();
        EXPECT_GT(edges.top, kDarkestPicture);
        EXPECT_GT(edges.bottom, kDarkestPicture);
        EXPECT_GT(edges.left, kDarkestPicture);
        EXPECT_GT(edges.right, kDarkestPicture);
    }
}

namespace {

// The first picture of a clip through ffmpeg filters written as the converter writes them.
platform::PixelImage filteredPicture(const std::string& source, const std::string& filters) {
    const std::string picture = std::string(DAZURUZIV_FIXTURE_DIR) + "/.editor-expected.png";
    const std::string command = "ffmpeg -v error -y -i '" + source + "' -vf '" + filters +
                                "' -frames:v 1 '" + picture + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return platform::PixelImage::fromFile(picture);
}

// How far the preview as drawn is from `expected` fitted into it on black: the mean difference of
// their colours, 0 to 1.
double differenceFromPreview(NXEditMovieView& view, const platform::PixelImage& expected) {
    const platform::PixelImage shown = platform::PixelImage::fromImage(view.imageOfView());
    const Rect fit = DNVideoEditorAspectFit(Size(expected.width(), expected.height()), view.bounds().size);
    if (shown.isEmpty() || fit.isEmpty()) return 1;
    const double pointsPerPixel = view.bounds().width() / shown.width();
    double sum = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const double u = ((x + 0.5) * pointsPerPixel - fit.minX()) / fit.width();
            const double v = ((y + 0.5) * pointsPerPixel - fit.minY()) / fit.height();
            platform::PixelColor want{0, 0, 0, 1};
            if (u >= 0 && u < 1 && v >= 0 && v < 1)
                want = expected.pixel(int(u * expected.width()), int(v * expected.height()));
            const platform::PixelColor got = shown.pixel(x, y);
            sum += std::fabs(got.red - want.red) + std::fabs(got.green - want.green) +
                   std::fabs(got.blue - want.blue);
        }
    return sum / (3.0 * shown.width() * shown.height());
}

}  // namespace

// Opened again on an entry, the Output preview shows the entry's crop (typed or found at the black
// borders) with its turn and mirror, as the converter makes them, without a crop value typed anew.
TEST_F(VideoEditorSheet, TheOutputPreviewShowsTheEntrysCropWhenTheEditorOpensAgain) {
    // 16:9 with a 4:3 picture between black bars 40 pixels wide at the sides.
    const std::string clip = barredClip(320, 180, Rect(40, 0, 240, 180));
    const auto type = [](const std::shared_ptr<platform::TextField>& field, const char* pixels) {
        field->setStringValue(pixels);
        field->sendAction();
    };
    const struct {
        const char* what;
        std::function<void()> edit;
        const char* turn;  // the converter's filters for the turn and mirror
    } cases[] = {
        {"a typed width", [&] { type(editor->cropWidthField, "160"); }, ""},
        {"Remove Black Borders",
         [&] {
             editor->cropPresetPopUp->selectItemAtIndex(1);
             editor->cropPresetPopUp->sendAction();
         },
         ""},
        {"a typed width, turned left and mirrored",
         [&] {
             type(editor->cropWidthField, "160");
             editor->rotateLeftAction(nullptr);
             editor->mirrorAction(nullptr);
         },
         ",transpose=dir=2,hflip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = DNFileNode::fileNodeWithFile(clip, false);
        ASSERT_NE(node, nullptr);
        editor->setTabViewAppearItemIndex(DNVideoEditorTabIndexCrop);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
        ASSERT_TRUE(playing());
        editor->cropSwitch->setState(1);
        editor->cropSwitch->sendAction();
        c.edit();
        // The selector tells the editor of its new selection on the next pass of the loop.
        QCoreApplication::processEvents();
        editor->onEditorDone(nullptr);

        editor->setTabViewAppearItemIndex(DNVideoEditorTabIndexGeneral);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
        ASSERT_TRUE(playing());
        ASSERT_TRUE(runUntil([&] { return editor->effectView->currentVideoFrame() != nullptr; }, 20));
        const int left = std::atoi(editor->cropLeftField->stringValue().c_str());
        const int width = std::atoi(editor->cropWidthField->stringValue().c_str());
        const std::string crop = "crop=" + std::to_string(width) + ":" + editor->cropHeightField->stringValue() +
                                 ":" + std::to_string(left) + ":" + editor->cropTopField->stringValue();
        if (std::string(c.what) == "Remove Black Borders") {
            EXPECT_GE(left, 40) << crop;
            EXPECT_LE(left + width, 280) << crop;
        } else {
            EXPECT_EQ(width, 160) << crop;
        }
        const platform::PixelImage expected = filteredPicture(clip, crop + c.turn);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_LT(differenceFromPreview(*editor->effectView, expected), 0.03) << crop << c.turn;
        editor->onEditorDone(nullptr);
    }
}

namespace {

// Bytes that no reader makes sense of, the same on every run.
std::string randomBytes(std::size_t count) {
    std::mt19937 generator(49);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = char(generator() & 0xff);
    return bytes;
}

std::string fixtureFile(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(DAZURUZIV_FIXTURE_DIR) + "/.editor-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string pictureFile() {
    const std::string path = std::string(DAZURUZIV_FIXTURE_DIR) + "/.editor-mark.png";
    const std::string command = "ffmpeg -v error -y -f lavfi -i color=red:size=32x16 -frames:v 1 '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
}

const std::string kSubtitles = "1\n00:00:00,000 --> 00:00:02,000\nHello\n";

}  // namespace

TEST_F(VideoEditorSheet, ASubtitleFileIsTakenOnlyWhenTheConverterFindsSubtitlesInIt) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexSubtitle);
    const struct {
        const char* what;
        std::string path;
        bool taken;
    } cases[] = {
        {"random bytes", fixtureFile("garbage.srt", randomBytes(4000)), false},
        {"a movie named as subtitles", fixtureFile("movie.srt", vantrel::testing::readFile(media("clip.mp4"))), false},
        {"an empty file", fixtureFile("empty.srt", ""), false},
        {"words that are no subtitles", fixtureFile("letter.srt", "Dear reader,\nthese are no subtitles.\n"), false},
        {"a file that is gone", std::string(DAZURUZIV_FIXTURE_DIR) + "/.editor-gone.srt", false},
        {"SubRip", fixtureFile("words.srt", kSubtitles), true},
        {"SubStation Alpha",
         fixtureFile("words.ass", "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
                                  "Dialogue: 0,0:00:00.00,0:00:02.00,Default,Hello\n"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = node->extraSubtitlePath();
        editor->chooseExtraSubtitleFile(c.path);
        const std::string name = c.path.substr(c.path.find_last_of('/') + 1);
        if (c.taken) {
            EXPECT_EQ(node->extraSubtitlePath(), c.path);
            EXPECT_EQ(editor->lastMessage(), "");
        } else {
            EXPECT_EQ(node->extraSubtitlePath(), before);
            EXPECT_NE(editor->lastMessage().find(name), std::string::npos) << editor->lastMessage();
            EXPECT_EQ(editor->statusLabel->stringValue(), editor->lastMessage());
        }
    }
}

TEST_F(VideoEditorSheet, FileDialogsSayWhatTheyOpenAndAGoodChoiceTakesBackTheMessageOfABadOne) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexWatermark);
    editor->setEnableWaterMark(true);
    editor->setWatermarkTypeIndex(0);
    editor->setEnableVideoSubtitle(true);
    platform::fakes::ScopedFilePanelPresenter files;
    const struct {
        const char* title;
        std::function<void()> open;
        std::string bad, good;
        std::function<std::string()> chosen;
    } dialogs[] = {
        {"Choose a Watermark Picture", [&] { editor->openImageForWatermark(nullptr); },
         fixtureFile("not-a-picture.png", randomBytes(500)), pictureFile(), [&] { return node->imagePathOfWatermark(); }},
        {"Choose a Subtitle File", [&] { editor->openPanelForChooseSRTFile(nullptr); },
         fixtureFile("noise.srt", randomBytes(4000)), fixtureFile("said.srt", kSubtitles),
         [&] { return node->extraSubtitlePath(); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        files->answers.push_back({true, {d.bad}});
        d.open();
        ASSERT_FALSE(files->shown.empty());
        EXPECT_EQ(files->shown.back().title, d.title);
        EXPECT_EQ(files->shown.back().sheetParent, editor->panel.get());
        EXPECT_NE(editor->statusLabel->stringValue(), "");
        EXPECT_EQ(d.chosen(), "");

        files->answers.push_back({true, {d.good}});
        d.open();
        EXPECT_EQ(d.chosen(), d.good);
        EXPECT_EQ(editor->statusLabel->stringValue(), "");
        EXPECT_EQ(editor->lastMessage(), "");
    }
    // A good picture does not take back what was said of the subtitle file.
    editor->chooseExtraSubtitleFile(fixtureFile("noise.srt", randomBytes(4000)));
    editor->chooseWatermarkImage(pictureFile());
    EXPECT_NE(editor->statusLabel->stringValue(), "");
    // Said in a language that makes it longer, the message still shows whole.
    platform::LocalizedStrings::setPreferredLanguages({"de"});
    editor->chooseExtraSubtitleFile(fixtureFile("noise.srt", randomBytes(4000)));
    platform::LocalizedStrings::setPreferredLanguages({});
    EXPECT_TRUE(layout_checks::labelShowsWholeText(*editor->statusLabel)) << editor->statusLabel->stringValue();
}

TEST_F(VideoEditorSheet, TheVolumeControlIsLiveOnlyForASourceWithSound) {
    const struct {
        const char* source;
        bool general;
        bool switchLive, sliderLive;
    } cases[] = {
        {"silent-1s.mp4", true, false, false},
        {"silent-1s.mp4", false, false, false},
        {"clip.mp4", true, true, true},
        {"clip.mp4", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.general ? ", volume switched on" : ", volume switched off"));
        auto node = DNFileNode::fileNodeWithFile(media(c.source), false);
        ASSERT_NE(node, nullptr);
        node->setEnableGeneral(c.general);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
        EXPECT_EQ(editor->generalSwitch->isEnabled(), c.switchLive);
        EXPECT_EQ(editor->volumeSlider->isEnabled(), c.sliderLive);
        editor->onEditorDone(nullptr);
    }
}

TEST_F(VideoEditorSheet, TheSheetSpeaksTheUsersLanguage) {
    // The sheet is made in English; what it shows of the entry follows the language chosen since.
    auto profile = std::make_shared<DNProfile>();
    auto size = std::make_shared<NXVideoResolution>();
    size->setCurrentValue("keep origin");
    profile->setVideoResolution(size);
    const struct {
        const char* language;
        const char* noSubtitle;
        const char* keepSize;
        const char* subtitleDialog;
        const char* pictureDialog;
    } cases[] = {
        {"en", "No Subtitle", "keep origin", "Choose a Subtitle File", "Choose a Watermark Picture"},
        {"de", "Keine Untertitel", "Original beibehalten", "Untertiteldatei wählen", "Wasserzeichenbild wählen"},
        {"fr", "Aucun sous-titre", nullptr, nullptr, "Choisir une image de filigrane"},
        {"ja", "字幕なし", nullptr, nullptr, "透かしの画像を選択"},
    };
    platform::fakes::ScopedFilePanelPresenter files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        platform::LocalizedStrings::setPreferredLanguages({c.language});
        auto node = DNFileNode::fileNodeWithFile(media("clip.mp4"), false);
        ASSERT_NE(node, nullptr);
        node->setCurProfileOfSelectTrack(profile);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
        ASSERT_EQ(editor->innerSubtitlePopUp->numberOfItems(), 1);
        EXPECT_EQ(editor->innerSubtitlePopUp->itemTitleAtIndex(0), c.noSubtitle);
        if (c.keepSize) {
            EXPECT_EQ(editor->profileResolutionValue->stringValue(), c.keepSize);
        }
        editor->openPanelForChooseSRTFile(nullptr);
        editor->openImageForWatermark(nullptr);
        ASSERT_GE(files->shown.size(), 2u);
        if (c.subtitleDialog) {
            EXPECT_EQ(files->shown[files->shown.size() - 2].title, c.subtitleDialog);
        }
        EXPECT_EQ(files->shown.back().title, c.pictureDialog);
        editor->onEditorDone(nullptr);
    }
    platform::LocalizedStrings::setPreferredLanguages({});
}

TEST_F(VideoEditorSheet, TheInfoButtonShowsTheEditedEntryInTheMediaInformationWindow) {
    open("clip2.mp4");
    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
    if (info.window()) info.hiddenTheWindow();
    editor->infoButton->performClick();
    ASSERT_NE(info.window(), nullptr);
    EXPECT_TRUE(info.window()->isVisible());
    EXPECT_EQ(info.window()->title(), "clip2.mp4");
    EXPECT_FALSE(info.dataSource().empty());
    info.hiddenTheWindow();
}

TEST_F(VideoEditorSheet, TheWatermarkNumbersMoveThePlacementWithinThePicture) {
    open("clip.mp4", DNVideoEditorTabIndexWatermark);
    ASSERT_TRUE(playing());
    editor->setEnableWaterMark(true);
    // The 160x120 clip as the effect view shows it: 400x300 points, 0.4 pixels a point.
    ASSERT_EQ(editor->watermark->frame(), Rect(0, 0, 400, 300));
    // As a drag in the effect view leaves it, and reports it.
    editor->watermark->setSelectionArea(Rect(100, 50, 100, 50));
    editor->onAreaSelectDidChanged(editor->watermark.get());
    const struct {
        const char* what;
        std::function<void()> type;
        Rect area;  // in points, y up
        float maxLeft, maxTop, maxWidth, maxHeight;
    } steps[] = {
        {"as placed", [] {}, Rect(100, 50, 100, 50), 120, 100, 120, 40},
        {"left 8 pixels", [&] { editor->setWatermarkOriginLeft(8); }, Rect(20, 50, 100, 50), 120, 100, 152, 40},
        {"width 60 pixels, the left edge kept", [&] { editor->setWatermarkWidth(60); }, Rect(20, 50, 150, 50), 100, 100, 152, 40},
        {"height 30 pixels, the upper edge kept", [&] { editor->setWatermarkHeight(30); }, Rect(20, 25, 150, 75), 100, 90, 152, 40},
        {"top 0: touching the upper edge", [&] { editor->setWatermarkOriginTop(0); }, Rect(20, 225, 150, 75), 100, 90, 152, 120.04f},
        // Typed into the sheet's fields, a number past the most is held to it.
        {"left 500 typed", [&] {
             editor->watermarkLeftField->setStringValue("500");
             editor->watermarkLeftField->sendAction();
         }, Rect(250, 225, 150, 75), 100, 90, 60, 120.04f},
        // Typed with either decimal mark, as German and French or English write it.
        {"left 12,5 typed", [&] {
             editor->watermarkLeftField->setStringValue("12,5");
             editor->watermarkLeftField->sendAction();
         }, Rect(31.25, 225, 150, 75), 100, 90, 147.5f, 120.04f},
        {"left 20.5 typed", [&] {
             editor->watermarkLeftField->setStringValue("20.5");
             editor->watermarkLeftField->sendAction();
         }, Rect(51.25, 225, 150, 75), 100, 90, 139.5f, 120.04f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.type();
        const Rect area = editor->watermark->selectionArea();
        EXPECT_NEAR(area.origin.x, s.area.origin.x, 1e-3);
        EXPECT_NEAR(area.origin.y, s.area.origin.y, 1e-3);
        EXPECT_NEAR(area.width(), s.area.width(), 1e-3);
        EXPECT_NEAR(area.height(), s.area.height(), 1e-3);
        EXPECT_NEAR(editor->watermarkMaxLeft(), s.maxLeft, 1e-3);
        EXPECT_NEAR(editor->watermarkMaxTop(), s.maxTop, 1e-3);
        EXPECT_NEAR(editor->watermarkMaxWidth(), s.maxWidth, 1e-3);
        EXPECT_NEAR(editor->watermarkMaxHeight(), s.maxHeight, 1e-3);
        EXPECT_EQ(editor->watermarkLeftField->stringValue(), std::to_string(int(std::lround(area.origin.x * 0.4))));
    }
}

// The box and the numbers follow at once, with the preview paused: key by key the first text is
// drawn and sizes the box to itself; once left, the box is the user's and later texts keep it; a
// chosen picture gives the box its own proportions.
TEST_F(VideoEditorSheet, TheWatermarkNumbersFollowTheBoxAndAPictureKeepsItsProportions) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexWatermark);
    ASSERT_TRUE(playing());
    editor->pauseAndContinesEditVideo(nullptr);
    ASSERT_TRUE(runUntil([&] { return editor->renderControl()->isPaused(); }, 10));
    editor->setEnableWaterMark(true);
    editor->setWatermarkTypeIndex(1);
    editor->refreshControls();
    const auto shown = [&] {
        return std::vector<std::string>{
            editor->watermarkLeftField->stringValue(), editor->watermarkTopField->stringValue(),
            editor->watermarkWidthField->stringValue(), editor->watermarkHeightField->stringValue()};
    };
    const auto box = [&] {
        return std::vector<std::string>{std::to_string(std::lround(editor->watermarkOriginLeft())),
                                        std::to_string(std::lround(editor->watermarkOriginTop())),
                                        std::to_string(std::lround(editor->watermarkWidth())),
                                        std::to_string(std::lround(editor->watermarkHeight()))};
    };
    const std::vector<std::string> before = shown();
    ASSERT_EQ(before, box());

    // Typed key by key into the focused field, which is then left; the box's widths as each key
    // left it.
    const auto type = [&](const QString& text) {
        std::vector<double> widths;
        editor->panel->makeFirstResponder(editor->watermarkTextInput.get());
        auto* typing = qobject_cast<QWidget*>(kittest::qtWindow(*editor->panel)->focusObject());
        EXPECT_TRUE(typing);
        if (!typing) return widths;
        std::string typed = editor->watermarkTextInput->stringValue();
        for (const QChar letter : text) {
            QTest::sendKeyEvent(QTest::Click, typing, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            typed += QString(letter).toStdString();
            SCOPED_TRACE(typed);
            EXPECT_EQ(editor->watermark->text(), std::optional<std::string>(typed));
            EXPECT_TRUE(editor->watermark->image().isValid()) << "the box is drawn";
            EXPECT_EQ(shown(), box());
            widths.push_back(editor->watermark->selectionArea().width());
        }
        editor->panel->makeFirstResponder(editor->watermarkLeftField.get());
        kittest::pump();
        return widths;
    };
    const std::vector<double> widths = type("Summer holiday");
    ASSERT_FALSE(widths.empty());
    EXPECT_GT(widths.back(), widths.front()) << "the box follows the first text as it is typed";
    EXPECT_NE(box(), before) << "the first text sizes the box";
    EXPECT_EQ(shown(), box());
    const Rect sized = editor->watermark->selectionArea();
    type(" 2027");
    EXPECT_EQ(editor->watermark->selectionArea(), sized) << "a later text keeps the box";
    EXPECT_EQ(node->textOfWatermark(), "Summer holiday 2027");

    // A 32x16 picture in a box of another shape: the box takes the picture's 2 : 1.
    editor->setWatermarkTypeIndex(0);
    editor->chooseWatermarkImage(pictureFile());
    EXPECT_NEAR(editor->watermarkWidth() / editor->watermarkHeight(), 2.0, 0.05);
    EXPECT_EQ(shown(), box());
}

TEST_F(VideoEditorSheet, AnotherEntryOpensWithItsOwnTimesNotThoseTheLastOneLeft) {
    open("clip-40s.mp4");
    ASSERT_TRUE(playing());
    editor->renderControl()->seekToDuration(30);
    ASSERT_TRUE(runUntil([&] { return editor->editPlayTime->stringValue() >= "00:00:30"; }, 30));
    editor->onEditorDone(nullptr);

    const int starts = editor->renderControl()->startCount();
    open("clip.mp4");
    // At the moment its player starts, before any tick of the sheet's clock.
    ASSERT_TRUE(runUntil([&] { return editor->renderControl()->startCount() > starts; }, 30));
    EXPECT_EQ(editor->editPlayTime->stringValue(), "00:00:00");
    EXPECT_EQ(editor->editLeftTime->stringValue(), "-00:00:03");
}

TEST_F(VideoEditorSheet, ResettingTheCropSelectsTheWholePictureThePlayerShows) {
    const struct {
        const char* source;
        Size played;  // in source pixels, as shown
        Rect frame;   // of the crop selector, fitted into the 400x300 points of the preview
    } cases[] = {
        {"clip.mp4", {160, 120}, Rect(0, 0, 400, 300)},
        // Coded 192x108 and turned a quarter: upright.
        {"phone-rotate90.mp4", {108, 192}, Rect(115.625, 0, 168.75, 300)},
        // Coded 720x576 with pixels 64/45 wide: 1024x576, in whole preview frames of 400x225.
        {"pal-sar-64x45.mp4", {1024, 576}, Rect(0, 37.5, 400, 225)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        open(c.source, DNVideoEditorTabIndexCrop);
        ASSERT_TRUE(playing());
        EXPECT_NEAR(editor->videoWidth(), c.played.width, 1);
        EXPECT_NEAR(editor->videoHeight(), c.played.height, 1);
        editor->setEditorEnableCrop(true);
        editor->selectionView->setFrame(Rect(0, 0, 10, 10));
        editor->selectionView->setSelectionArea(Rect(1, 1, 5, 5));
        editor->resetVideoCrop(nullptr);
        const Rect frame = editor->selectionView->frame();
        EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 0.5);
        EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 0.5);
        EXPECT_NEAR(frame.width(), c.frame.width(), 0.5);
        EXPECT_NEAR(frame.height(), c.frame.height(), 0.5);
        EXPECT_EQ(editor->selectionView->selectionArea(), Rect(0, 0, frame.width(), frame.height()));
        editor->onEditorDone(nullptr);
    }
}

TEST_F(VideoEditorSheet, ASubtitleFileForADvdTitleAsksItsLanguageWhichPicksTheFontItIsDrawnWith) {
    platform::fakes::ScopedFilePanelPresenter files;
    const std::string subtitles = fixtureFile("chinese.srt", kSubtitles);
    auto languageSheetShown = [&] {
        return editor->panel->attachedSheet() == editor->languageChoosePanel.get() &&
               editor->languageChoosePanel->isVisible();
    };

    // A file entry draws its subtitles with the fonts of the system: nobody asks.
    open("clip.mp4", DNVideoEditorTabIndexSubtitle);
    files->answers.push_back({true, {subtitles}});
    editor->openPanelForChooseSRTFile(nullptr);
    ASSERT_FALSE(runUntil(languageSheetShown, 1.5));
    editor->onEditorDone(nullptr);

    auto dvd = dvd_builders_test::dvdNode(1);
    editor->setTabViewAppearItemIndex(DNVideoEditorTabIndexSubtitle);
    editor->setMediaNode(dvd);
    editor->displayVideoEditorPanel(nullptr);
    // The title had a French file before: the sheet opens on French.
    dvd->addExtraSubtitle(fixtureFile("french.srt", kSubtitles));
    dvd->setExtraSubtitleLanguage("fr");
    files->answers.push_back({true, {subtitles}});
    editor->openPanelForChooseSRTFile(nullptr);
    EXPECT_FALSE(languageSheetShown()) << "not over the file dialog";
    ASSERT_TRUE(runUntil(languageSheetShown, 20));
    const auto languages = DNVideoEditorController::extSubtitleLanguageDics();
    ASSERT_EQ(editor->languageChoosePopUp->numberOfItems(), 7);
    EXPECT_EQ(editor->languageChoosePopUp->titleOfSelectedItem(), editor->curLanguageDic().languageName);
    EXPECT_EQ(editor->curLanguageDic().languageCode, "fr");

    // Chinese, and Return: the sheet goes, the title's file is Chinese and drawn with the CJK font.
    editor->languageChoosePopUp->selectItemAtIndex(0);
    ASSERT_EQ(languages[0].languageCode, "zh-Hans");
    kittest::keyClick(*editor->languageChoosePanel, Qt::Key_Return);
    ASSERT_TRUE(
        runUntil([&] { return !languageSheetShown() && !editor->languageChoosePanel->isVisible(); }, 5));
    EXPECT_EQ(editor->panel->attachedSheet(), nullptr);
    EXPECT_EQ(editor->subtitleLanguagePopUp->indexOfSelectedItem(), 0) << "the inline choice follows";
    editor->onEditorDone(nullptr);
    const auto file = dvd->titleAtIndex(0)->externalSubtitle();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path(), subtitles);
    EXPECT_EQ(file->language(), "zh-Hans");
    const auto arguments = dvd_builders_test::blockArguments(
        dvd, 0, dvd_builders_test::dvdConfig(), [](DNMEDVDArgvBuild& b) { b.appendSubtitles(); });
    const auto font = std::find(arguments.begin(), arguments.end(), "-font");
    ASSERT_NE(font, arguments.end());
    ASSERT_NE(font + 1, arguments.end());
    EXPECT_EQ(font[1], DNSubtitleFontPath("zh-Hans"));
    EXPECT_NE(font[1], DNSubtitleFontPath("en"));
}

// A subtitle file on a file entry has one language, English until the user gives another: the
// editor, the entry's row and the information window all name that one, and all follow a change.
// The file's name ("chinese") is no language.
TEST_F(VideoEditorSheet, ASubtitleFileOfAFileEntryShowsOneLanguageInTheEditorTheRowAndTheInfoWindow) {
    platform::fakes::ScopedFilePanelPresenter files;
    auto node = open("clip.mp4", DNVideoEditorTabIndexSubtitle);
    files->answers.push_back({true, {fixtureFile("chinese.srt", kSubtitles)}});
    editor->openPanelForChooseSRTFile(nullptr);
    ASSERT_TRUE(runUntil([&] { return !node->extraSubtitlePath().empty(); }, 20));
    const auto row = DNRootCell::cellNormal();
    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
    // The language as the editor, the row and the information window name it.
    auto shown = [&] {
        row->setData(node);
        editor->infoButton->performClick();
        std::string inInfo = "(no subtitle in the information window)";
        for (const auto& heading : info.dataSource())
            if (heading->key() == "Subtitle 1")
                for (const auto& fact : heading->children())
                    if (fact->key() == "Language") inInfo = fact->value();
        return std::vector<std::string>{editor->subtitleLanguagePopUp->titleOfSelectedItem(),
                                        row->subtitleTracks()->itemTitleAtIndex(0), inInfo};
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"English", "Track1 [English]", "English"}));

    editor->subtitleLanguagePopUp->selectItemAtIndex(0);
    editor->subtitleLanguagePopUp->sendAction();
    EXPECT_EQ(node->extraSubtitleLanguage(), "zh-Hans");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Chinese (Simplified)", "Track1 [Chinese (Simplified)]",
                                                 "Chinese (Simplified)"}));
    info.hiddenTheWindow();
}

// The editor's menu of the source's own subtitle streams titles each as the list row does, the
// language named in the interface's language whatever it is (the fixtures' streams are tagged
// "ger", and "chi", "dut", "cze" and "pol"); the greyed language field names the stream chosen.
TEST_F(VideoEditorSheet, TheSourcesSubtitleStreamsAreTitledAsTheRowTitlesThem) {
    vantrel::testing::runFixtureScript(MODEL_FIXTURE_SCRIPT, std::string("'") + MODEL_FIXTURE_DIR + "'");
    const auto german = DNFileNode::fileNodeWithFile(std::string(MODEL_FIXTURE_DIR) + "/two-audio.mkv", false);
    const auto more = DNFileNode::fileNodeWithFile(std::string(MODEL_FIXTURE_DIR) + "/more-languages.mkv", false);
    ASSERT_NE(german, nullptr);
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(german->subtitleTracks().size(), 1u);
    ASSERT_EQ(more->subtitleTracks().size(), 4u);
    using Titles = std::vector<std::string>;
    const struct {
        const char* interface;
        Titles german, more;
    } cases[] = {
        {"en", {"Track1 [German]"}, {"Track1 [Chinese]", "Track2 [Dutch]", "Track3 [Czech]", "Track4 [Polish]"}},
        {"de",
         {"Spur 1 [Deutsch]"},
         {"Spur 1 [Chinesisch]", "Spur 2 [Niederländisch]", "Spur 3 [Tschechisch]", "Spur 4 [Polnisch]"}},
        {"fr",
         {"Piste 1 [Allemand]"},
         {"Piste 1 [Chinois]", "Piste 2 [Néerlandais]", "Piste 3 [Tchèque]", "Piste 4 [Polonais]"}},
    };
    const auto bracketed = [](const std::string& title) {
        const auto open = title.find('[');
        return open == std::string::npos ? title : title.substr(open + 1, title.size() - open - 2);
    };
    for (const auto& c : cases) {
        platform::LocalizedStrings::setPreferredLanguages({c.interface});
        for (const auto& [node, titles] : {std::pair{german, c.german}, std::pair{more, c.more}}) {
            SCOPED_TRACE(std::string(c.interface) + ": " + node->path());
            open(node, DNVideoEditorTabIndexSubtitle);
            EXPECT_EQ(editor->innerSubtitlePopUp->itemTitles(), titles);
            const auto row = DNRootCell::cellNormal();
            row->setData(node);
            editor->subtitleSwitch->setState(1);
            editor->subtitleSwitch->sendAction();
            for (std::size_t i = 0; i < titles.size(); ++i) {
                EXPECT_EQ(row->subtitleTracks()->itemTitleAtIndex(int(i)), titles[i]);
                editor->innerSubtitlePopUp->selectItemAtIndex(int(i));
                editor->innerSubtitlePopUp->sendAction();
                EXPECT_EQ(editor->subtitleLanguagePopUp->titleOfSelectedItem(), bracketed(titles[i]))
                    << "the language field after choosing " << titles[i];
                EXPECT_FALSE(editor->subtitleLanguagePopUp->isEnabled());
            }
            editor->onEditorDone(nullptr);
        }
    }
    platform::LocalizedStrings::setPreferredLanguages({});
}

TEST_F(VideoEditorSheet, ThePlayButtonShowsWhatItWillDoAndStopKeepsThePreviewStoppedUntilPlayed) {
    open("clip.mp4");
    ASSERT_TRUE(playing());
    auto picture = [&] { return editor->playButton->image().name(); };
    EXPECT_EQ(picture(), "edit_pause_video.png");
    EXPECT_EQ(editor->playButtonStateImage(), picture());

    editor->playButton->performClick();
    ASSERT_TRUE(runUntil([&] { return editor->renderControl()->isPaused(); }, 20));
    EXPECT_EQ(picture(), "edit_play_video.png");
    editor->playButton->performClick();
    ASSERT_TRUE(runUntil([&] { return !editor->renderControl()->isPaused(); }, 20));
    EXPECT_EQ(picture(), "edit_pause_video.png");

    // Stopped, the preview is not restarted behind the user's back.
    const int starts = editor->renderControl()->startCount();
    editor->stopButton->performClick();
    ASSERT_TRUE(runUntil([&] { return !editor->renderControl()->isRunning(); }, 20));
    runUntil([] { return false; }, 1);
    EXPECT_EQ(editor->renderControl()->startCount(), starts);
    EXPECT_FALSE(editor->renderControl()->isRunning());
    EXPECT_EQ(picture(), "edit_play_video.png");
    EXPECT_EQ(editor->lastMessage(), "");
    editor->playButton->performClick();
    EXPECT_EQ(editor->renderControl()->startCount(), starts + 1);
    ASSERT_TRUE(runUntil(
        [&] { return editor->renderControl()->isStarted() && editor->renderControl()->isRunning(); }, 20));
    EXPECT_EQ(picture(), "edit_pause_video.png");
}

// "Show subtitles" unticked and Done: the entry's row shows no subtitle and the entry converts
// without the track the row had chosen, as with "Disabled Subtitle". The sheet opens again with
// the switch off and the track kept; ticked again with Done, that track is shown and converted.
TEST_F(VideoEditorSheet, TheSubtitleSwitchDecidesWhatTheRowShowsAndWhatIsConverted) {
    auto node = DNFileNode::fileNodeWithFile(media("subtitled.mkv"), false);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->subtitleTracks().size(), 1u);
    node->setProfile(builders_test::shippedProfile("MKV_profile"));
    const auto row = DNRootCell::cellNormal();
    row->setData(node);
    row->subtitleTracks()->selectItemAtIndex(0);
    row->subtitleTracks()->sendAction();
    const std::string track = row->subtitleTracks()->titleOfSelectedItem();
    ASSERT_TRUE(track.starts_with("Track1")) << track;
    const std::string folder = vantrel::testing::makeTempFolder("switch-out");
    // Whether the entry's subtitle goes into the MKV output, as a stream of its own.
    auto carried = [&] {
        auto record =
            DNFindArgvAssembler(node->profile()->argvAssembler())(node, 0, builders_test::config(folder));
        EXPECT_NE(record, nullptr);
        return record && !builders_test::contains(record->arguments(), "-sn");
    };
    ASSERT_TRUE(carried());

    const struct {
        const char* what;
        bool ticked;
        std::string shown;
    } steps[] = {{"unticked", false, "Disabled Subtitle"}, {"ticked again", true, track}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        open(node, DNVideoEditorTabIndexSubtitle);
        EXPECT_EQ(editor->subtitleSwitch->state() != 0, !step.ticked) << "the switch as it was left";
        click(*editor->subtitleSwitch);
        EXPECT_EQ(editor->subtitleSwitch->state() != 0, step.ticked);
        // Done is live once the preview has started, as a person sees.
        ASSERT_TRUE(runUntil([&] { return editor->doneButton->isEnabled(); }, 20));
        click(*editor->doneButton);
        ASSERT_FALSE(editor->isShown());
        EXPECT_EQ(node->isEnableSubtitleEdit(), step.ticked);
        row->updateCellContent();  // as the list does when the sheet ends
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(), step.shown);
        EXPECT_EQ(carried(), step.ticked);
    }
}
