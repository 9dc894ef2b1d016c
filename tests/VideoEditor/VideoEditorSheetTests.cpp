// The video editor sheet from its interface file, on real sources read by the media model and
// played by the real player: the preview's scale, what each property setter stores and holds to
// its range, the trim and crop arithmetic, what Done and Apply to All write, and how often the
// preview player is started.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "KitTestSupport.h"
#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/DNVideoEditorGeometry.h"
#include "VideoEditor/NXEditMovieView.h"
#include "VideoEditor/NXSegmentSlider.h"
#include "VideoEditor/NXTimePicker.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTVideo.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileNode.h"
#include "model/DNNodeSetting.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"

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
        editor->setTabViewAppearItemIndex(tab);
        editor->setMediaNode(node);
        editor->displayVideoEditorPanel(nullptr);
        return node;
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

TEST_F(VideoEditorSheet, CropValuesAreEvenSourcePixelsAndDoneWritesThemBack) {
    auto node = open("clip.mp4", DNVideoEditorTabIndexCrop);
    ASSERT_TRUE(playing());
    const float scale = editor->videoScale();
    ASSERT_GT(scale, 0);
    editor->setEditorEnableCrop(true);
    EXPECT_FALSE(editor->selectionView->isHidden()) << "the Crop tab shows the selector";
    const double F = editor->selectionView->frame().height();

    editor->selectionView->setSelectionArea(Rect(10, 20, 100.5, 80));
    EXPECT_EQ(editor->videoCropWidth(), DNVideoEditorEvenPixels(100.5, scale));
    EXPECT_EQ(editor->videoCropOriginTop(), DNVideoEditorEvenPixels(F - 100, scale));
    EXPECT_FLOAT_EQ(editor->videoCropOriginBottom(), 20 * scale);

    // Height keeps the upper edge; top keeps the height.
    editor->setVideoCropHeight(40 * scale);
    EXPECT_NEAR(editor->selectionView->selectionArea().maxY(), 100, 1e-3);
    EXPECT_NEAR(editor->selectionView->selectionArea().height(), 40, 1e-3);
    editor->setVideoCropOriginTop(10 * scale);
    EXPECT_NEAR(editor->selectionView->selectionArea().height(), 40, 1e-3);
    EXPECT_NEAR(editor->selectionView->selectionArea().maxY(), F - 10, 1e-3);

    // Touching the upper edge: the most height is the frame's and a tenth, in even pixels.
    editor->selectionView->setSelectionArea(Rect(0, F - 50, 60, 50));
    EXPECT_EQ(editor->videoMaxCropHeight(), DNVideoEditorEvenPixels(F + 0.1, scale));

    // A turn and a mirror made on the effect view, and the crop, reach the node at Done.
    editor->setVideoCropOriginLeft(0);
    editor->selectionView->setSelectionArea(Rect(0, 0, editor->selectionView->frame().width() / 2, F / 2));
    editor->rotateLeftAction(nullptr);
    editor->mirrorAction(nullptr);
    const int turn = editor->effectView->rotationDegress() % 360;
    editor->onEditorDone(nullptr);
    EXPECT_FALSE(editor->isShown());
    EXPECT_NEAR(node->setting()->cropRectPercent().width, 0.5, 0.02);
    EXPECT_NEAR(node->setting()->cropRectPercent().height, 0.5, 0.02);
    EXPECT_EQ(node->rotationAngle(), turn);
    EXPECT_TRUE(node->isMirror());
}

TEST_F(VideoEditorSheet, ATypedCropThatLeavesItsPresetShowsTheFreePresetAndUnlocksTheRatio) {
    open("clip.mp4", DNVideoEditorTabIndexCrop);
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
        if (c.shown == 0) EXPECT_EQ(editor->selectionView->aspect(), Size(0, 0)) << "the ratio is free again";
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
    EXPECT_EQ(node->setting()->subtitleIndex(), int(node->subtitleTracks().size()) - 1);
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
    EXPECT_EQ(editor->renderControl()->startCount(), 1 + DNVideoEditorController::kMostPlayerStarts);
    EXPECT_NE(editor->lastMessage().find("preview cannot be played"), std::string::npos);
    editor->onEditorDone(nullptr);
    EXPECT_FALSE(editor->isShown());
    EXPECT_EQ(node->generalVolume(), 120u);
}

TEST_F(VideoEditorSheet, RemovingBlackBordersKeepsAPictureWithoutBarsWhole) {
    // The clip is a test pattern with black corners but no bars: the whole 160x120 picture stays.
    open("clip.mp4", DNVideoEditorTabIndexCrop);
    ASSERT_TRUE(playing());
    editor->setEditorEnableCrop(true);
    editor->setIndexOfCropMode(1);
    editor->refreshControls();
    EXPECT_EQ(editor->videoCropOriginLeft(), 0);
    EXPECT_EQ(editor->videoCropOriginTop(), 0);
    EXPECT_EQ(editor->videoCropWidth(), 160);
    EXPECT_EQ(editor->videoCropHeight(), 120);
}
