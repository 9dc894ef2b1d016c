// The interface file "NXYoutube": the downloader window. The buttons across the top, the job list
// on the left with the preview area beside it, the conversion-list box under the list and the
// output folder with its two buttons at the foot. The list and the preview grow with the window.
#include "controls/DNButton.h"
#include "controls/LayoutControls.h"
#include "controls/NXSlider.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/TextField.h"
#include "playerModel/NXPreloadSlider.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/NXButton.h"
#include "youtube/views/NXYoutubeControlller.h"

using platform::localizedString;
using platform::Rect;

namespace {

// The preview gets whatever the list leaves over: the list starts at 12, so kPreviewX leaves a gap
// of 12 after it, and another 12 stays free at the right edge. A wider row in DNYoutubeCell
// therefore narrows the preview unless kWidth grows as well.
constexpr double kWidth = 840;
constexpr double kHeight = 560;
constexpr double kListWidth = DNYoutubeCell::kRowWidth + 20;
constexpr double kPreviewX = kListWidth + 24;
constexpr double kPreviewWidth = kWidth - kPreviewX - 12;
// The preview's parts keep their distance to the window's top and right edges.
constexpr unsigned kPreviewMask = platform::ViewMinXMargin | platform::ViewMinYMargin;

// Makes one 24-point picture button of the preview. The image names come without their ".png", and
// the tool tip comes untranslated, as it is looked up here.
std::shared_ptr<DNButton> previewButton(double x, double y, const std::string& image,
                                        const std::string& pressed, const std::string& toolTip) {
    auto button = std::make_shared<DNButton>(Rect(x, y, 24, 24));
    button->setBordered(false);
    button->setImagePosition(platform::ImagePosition::ImageOnly);
    button->setImage(platform::Image::imageNamed(image + ".png"));
    button->setAlternateImage(platform::Image::imageNamed(pressed + ".png"));
    button->setToolTip(localizedString(toolTip));
    button->setAutoresizingMask(kPreviewMask);
    return button;
}

void buildPreview(NXYoutubeControlller& c, platform::View& content) {
    // 560 - 58 = 502, which is also the top edge of the job list (84 + 418), so the picture and
    // the list line up. Everything below is measured down from here: the picture ends at 334, the
    // slider lies at 306 to 322, the times at 284 to 302 and the buttons start at 250.
    const double top = kHeight - 58;
    c.logoView = std::make_shared<platform::ImageView>(Rect(kPreviewX, top - 168, kPreviewWidth, 168));
    c.logoView->setImageScaling(platform::ImageScaling::ProportionallyDown);
    c.logoView->setImageFrameStyle(platform::ImageFrameStyle::GrayBezel);
    c.logoView->setAutoresizingMask(kPreviewMask);
    content.addSubview(c.logoView);

    c.ytDurationControl = std::make_shared<NXPreloadSlider>(Rect(kPreviewX, top - 196, kPreviewWidth, 16));
    c.ytDurationControl->setMinValue(0);
    c.ytDurationControl->setMaxValue(100);
    c.ytDurationControl->setAutoresizingMask(kPreviewMask);
    content.addSubview(c.ytDurationControl);
    // Digits of equal width keep the times from shifting as they count.
    const platform::Font digits("monospace", 10);
    c.playedTimeField = platform::TextField::labelWithString("00:00:00");
    c.playedTimeField->setFrame(Rect(kPreviewX, top - 218, 100, 18));
    c.leftTimeField = platform::TextField::labelWithString("00:00:00");
    c.leftTimeField->setFrame(Rect(kPreviewX + kPreviewWidth - 100, top - 218, 100, 18));
    c.leftTimeField->setAlignment(platform::TextAlignment::Right);
    for (const auto& field : {c.playedTimeField, c.leftTimeField}) {
        field->setFont(digits);
        field->setAutoresizingMask(kPreviewMask);
        content.addSubview(field);
    }

    // Two pairs of buttons: 6 points separate the buttons within a pair and 16 separate the pairs,
    // as pause ends at 56 and the snapshot button starts at 72.
    const double y = top - 252;
    c.ytPlayStop =
        previewButton(kPreviewX + 2, y, "right_playback", "right_playback_down", "Play or stop the preview");
    c.ytPauseGoon =
        previewButton(kPreviewX + 32, y, "right_pause", "right_pause_down", "Pause or continue the preview");
    c.snapshotButton = previewButton(kPreviewX + 72, y, "right_snapshot_nor", "right_snapshot_down",
                                     "Save a picture of the preview");
    c.openSnapshotsButton = previewButton(kPreviewX + 102, y, "right_open_video_nor", "right_open_video_down",
                                          "Show the pictures saved from the preview");
    for (const auto& button : {c.ytPlayStop, c.ytPauseGoon, c.snapshotButton, c.openSnapshotsButton})
        content.addSubview(button);
    // The icon has no outlet since it only labels the slider, which starts 4 points after it and
    // runs to the preview's right edge.
    auto volumeIcon = std::make_shared<platform::ImageView>(Rect(kPreviewX + 138, y + 4, 16, 16));
    volumeIcon->setImage(platform::Image::imageNamed("audio_icon.png"));
    volumeIcon->setToolTip(localizedString("Volume"));
    volumeIcon->setAutoresizingMask(kPreviewMask);
    content.addSubview(volumeIcon);
    c.ytVolumeControl = std::make_shared<NXSlider>(Rect(kPreviewX + 158, y + 4, kPreviewWidth - 158, 16));
    c.ytVolumeControl->setMinValue(0);
    c.ytVolumeControl->setMaxValue(100);
    c.ytVolumeControl->setAutoresizingMask(kPreviewMask);
    content.addSubview(c.ytVolumeControl);

    c.previewMessageField = platform::TextField::labelWithString("");
    c.previewMessageField->setFrame(Rect(kPreviewX, y - 80, kPreviewWidth, 70));
    c.previewMessageField->setTextColor(platform::Color::rgb(0.8, 0.1, 0.1));
    c.previewMessageField->setLineBreakMode(platform::LineBreakMode::WordWrap);
    c.previewMessageField->setAutoresizingMask(kPreviewMask);
    // Starts hidden, so the empty message shows only once there is something to say and it is
    // unhidden.
    c.previewMessageField->setHidden(true);
    content.addSubview(c.previewMessageField);
}

// Makes a button of the top row that keeps its distance to the window's top edge. The width is
// only a starting value: the caller widens the button to its translated title and moves on by the
// width it gets back.
std::shared_ptr<platform::Button> topButton(const std::string& title, double x, double width) {
    auto button = platform::Button::pushButton(localizedString(title), "", width, 32);
    button->setFrame(Rect(x, kHeight - 46, width, 32));
    button->setAutoresizingMask(platform::ViewMinYMargin);
    return button;
}

// Creates the window, fills the controller's outlets and connects the actions. The top row is laid
// out first because its total width, kept in rowWidth, decides at the very end whether the window
// has to grow.
void build(NXYoutubeControlller& c) {
    c.window_ = std::make_shared<platform::Window>(
        Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask | platform::ClosableWindowMask |
                                         platform::MiniaturizableWindowMask | platform::ResizableWindowMask);
    // At the least height of 420 the list, which loses the 140 points, is still 278 high and shows
    // three rows of 85.
    c.window_->setMinSize({kWidth, 420});
    const auto& content = c.window_->contentView();

    // Left to right, each as wide as its title needs; Options keeps to the right edge.
    double x = 12;
    c.addButton = topButton("Add Address...", x, 120);
    // With the button 120 wide the next one starts at 12 + 120 + 8 = 140.
    x += widenToFit(*c.addButton, 120) + 8;
    // topButton gives a plain Button, while this outlet is an NXButton, so the same frame and mask
    // are set by hand.
    c.downloadNowButton = std::make_shared<NXButton>(Rect(x, kHeight - 46, 150, 32));
    c.downloadNowButton->setBordered(true);
    c.downloadNowButton->setBezelStyle(platform::BezelStyle::Rounded);
    c.downloadNowButton->setAutoresizingMask(platform::ViewMinYMargin);
    c.downloadNowButton->setFont(platform::Font::boldSystemFont(13));
    c.downloadNowButton->setColorCompanets("0.05x0.35x0.75x1.0");
    // Wide enough for both of its titles.
    double startWidth = 0;
    // The order matters: "Download Now" comes last and so is the title the button keeps, which
    // suits a window that opens with no download running.
    for (const char* title : {"Stop All", "Download Now"}) {
        c.downloadNowButton->setTitle(localizedString(title));
        startWidth = std::max(startWidth, widenToFit(*c.downloadNowButton, 130) + 12);
    }
    // The last widening fitted only the last title, so the larger of the two widths is put back
    // here.
    c.downloadNowButton->setFrameSize({startWidth, 32});
    x += startWidth + 8;
    c.cleanFinishedButton = topButton("Clear Finished", x, 110);
    x += widenToFit(*c.cleanFinishedButton, 110) + 8;
    c.cleanAllButton = topButton("Clear All", x, 90);
    widenToFit(*c.cleanAllButton, 90);
    // Made at x 0 because its place depends on its width, known only after widening; the next
    // lines then move it to end 12 points before the right edge.
    c.optionButton = topButton("Options...", 0, 100);
    const double optionWidth = widenToFit(*c.optionButton, 100);
    c.optionButton->setFrameOrigin({kWidth - 12 - optionWidth, kHeight - 46});
    // Where a language makes the row longer than the window, the window grows to hold it.
    const double rowWidth = c.cleanAllButton->frame().maxX() + 8 + optionWidth + 12;
    c.optionButton->setAutoresizingMask(platform::ViewMinYMargin | platform::ViewMinXMargin);
    // The cast gives all the elements one type, without which the braced list would not compile.
    for (const auto& button : {c.addButton, std::static_pointer_cast<platform::Button>(c.downloadNowButton),
                               c.cleanFinishedButton, c.cleanAllButton, c.optionButton})
        content->addSubview(button);

    c.youtubeTable = std::make_shared<NXYoutubeView>(Rect(12, 84, kListWidth, kHeight - 142));
    c.youtubeTable->setBorderType(platform::BorderType::LineBorder);
    c.youtubeTable->reloadData();  // the border narrowed the visible part
    // The list takes up the window's growth in both directions, while the preview keeps its size
    // and moves with the top right corner.
    c.youtubeTable->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    content->addSubview(c.youtubeTable);
    buildPreview(c, *content);

    c.extFuncCheckButton = std::make_shared<platform::Button>(Rect(12, 50, kWidth - 24, 24));
    c.extFuncCheckButton->setButtonType(platform::ButtonType::Switch);
    c.extFuncCheckButton->setTitle(localizedString("Add finished downloads to the conversion list"));
    content->addSubview(c.extFuncCheckButton);

    // The folder's two buttons from the right edge; the label and the path take the rest.
    auto open = platform::Button::pushButton(localizedString("Open Folder"), "", 110, 30);
    auto browse = platform::Button::pushButton(localizedString("Browse..."), "", 110, 30);
    double right = kWidth - 12;
    // Open Folder comes first and so stands rightmost. At 110 wide each, it takes 718 to 828 and
    // Browse 600 to 710, and right ends at 592.
    for (const auto& button : {open, browse}) {
        const double width = widenToFit(*button, 110);
        right -= width;
        button->setFrame(Rect(right, 12, width, 30));
        right -= 8;
        button->setAutoresizingMask(platform::ViewMinXMargin);
        content->addSubview(button);
    }
    auto saveTo = platform::TextField::labelWithString(localizedString("Save to:"));
    // The label is measured in the current language, and the path starts 8 points after it, so a
    // long translation shortens the path instead of running into it.
    saveTo->sizeToFit();
    saveTo->setFrame(Rect(12, 17, saveTo->frame().width() + 4, 20));
    content->addSubview(saveTo);
    const double pathX = saveTo->frame().maxX() + 8;
    c.destFolderField = platform::TextField::labelWithString("");
    // The width makes the field end at right - 8, for example 584, whatever pathX is.
    c.destFolderField->setFrame(Rect(pathX, 17, right - pathX - 8, 20));
    // Cutting the middle keeps both the start of the path and the folder's own name readable.
    c.destFolderField->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    c.destFolderField->setAutoresizingMask(platform::ViewWidthSizable);
    content->addSubview(c.destFolderField);

    // The controller must already be held by a shared_ptr here, or shared_from_this throws;
    // create() has to see to that before the interface file is loaded.
    auto self = c.shared_from_this();
    c.addButton->setTarget(self, &NXYoutubeControlller::userWantAddNew);
    c.downloadNowButton->setTarget(self, &NXYoutubeControlller::userStartDownload);
    c.cleanFinishedButton->setTarget(self, &NXYoutubeControlller::userWantCleanFinished);
    c.cleanAllButton->setTarget(self, &NXYoutubeControlller::userWantCleanAll);
    c.optionButton->setTarget(self, &NXYoutubeControlller::userWantOptionSetting);
    browse->setTarget(self, &NXYoutubeControlller::browse2SelectDestFolder);
    open->setTarget(self, &NXYoutubeControlller::OpenDestFolder);
    c.ytPlayStop->setTarget(self, &NXYoutubeControlller::playAndStopYTVideo);
    c.ytPauseGoon->setTarget(self, &NXYoutubeControlller::pauseAndGoonYTVideo);
    c.snapshotButton->setTarget(self, &NXYoutubeControlller::userWantGetSnapshot);
    c.openSnapshotsButton->setTarget(self, &NXYoutubeControlller::userWantOpenSnapshotDir);
    c.ytVolumeControl->setTarget(self, &NXYoutubeControlller::changeVideoVolume);
    c.ytDurationControl->setTarget(self, &NXYoutubeControlller::changeVideoDrution);
    // Done last, when the views are in the window with their masks set, so that growing it carries
    // Options along with the right edge. If the row needs 900, the window grows by 60 and Options
    // moves 60 to the right, ending up 8 points after Clear All. The least width rises too, or the
    // user could shrink the window until the buttons overlap.
    if (rowWidth > kWidth) {
        c.window_->setContentSize({rowWidth, kHeight});
        c.window_->setMinSize({rowWidth, 420});
    }
}

}  // namespace

void DNRegisterYoutubeNib() {
    // Makes repeated calls harmless: only the first one registers the builder.
    if (platform::Nib::isRegistered("NXYoutube")) return;
    platform::Nib::registerNibForOwner<NXYoutubeControlller>("NXYoutube", build);
}
