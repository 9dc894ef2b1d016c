/*
 * Builds a job row's controls once, then keeps them in step with the bound job. After setData, the
 * job's "state", "downloadSize" and "isPlaying" notices lead to stateChanged, downloadSizeChanged
 * and playingChanged, which read the job afresh and rewrite the controls. totalBytes feeds both
 * the bar and the byte text, so a new choice in the pop-up moves both. Play, skip and remove
 * clicks go to the host list, while the menu's actions use the job's link or output file directly.
 * The controls exist only after build, which must therefore run before methods that touch them.
 */
#include "youtube/views/DNYoutubeCell.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TrackingArea.h"
#include "platform/system/Workspace.h"
#include "Utilities/Utilities.h"
#include "youtube/views/NXProgressBar.h"
#include "youtube/views/NXYoutubeView.h"

using platform::Color;
using platform::localizedString;
using platform::Rect;

namespace {

// Multiplying by this turns bytes into units of 1024 × 1024: 10485760 bytes give 10.
constexpr double kMiB = 1.0 / 1048576.0;
const Color kFinishedColor = Color::rgb(0.0, 0.55, 0.1);
const Color kFailedColor = Color::rgb(0.85, 0.1, 0.1);

std::shared_ptr<platform::TextField> rowLabel(const Rect& frame) {
    auto field = platform::TextField::labelWithString({});
    field->setFrame(frame);
    field->setFont(platform::Font::systemFont(11));
    field->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    return field;
}

std::shared_ptr<platform::Button> imageButton(const Rect& frame, const std::string& stem, int tag) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setBordered(false);
    button->setImagePosition(platform::ImagePosition::ImageOnly);
    button->setImage(platform::Image::imageNamed(stem + "_nor.png"));
    button->setAlternateImage(platform::Image::imageNamed(stem + "_down.png"));
    button->setTag(tag);
    return button;
}

}  // namespace

// build calls shared_from_this, which needs an owning shared_ptr, so it cannot run in the
// constructor and follows make_shared here.
std::shared_ptr<DNYoutubeCell> DNYoutubeCell::youtubeCell() {
    auto cell = std::make_shared<DNYoutubeCell>(Rect(0, 0, kRowWidth, kRowHeight));
    cell->build();
    return cell;
}

DNYoutubeCell::DNYoutubeCell(const Rect& frame) : View(frame) {
    setAutoresizingMask(platform::ViewWidthSizable);
}

DNYoutubeCell::~DNYoutubeCell() {
    stopObserving();
}

// setData calls this too, so a row made straight from the constructor gets its controls with its
// first job. built_ keeps a later call from adding them twice.
void DNYoutubeCell::build() {
    if (built_) return;
    built_ = true;
    const double width = frame().width();
    auto self = std::static_pointer_cast<DNYoutubeCell>(shared_from_this());

    thumbnail_ = std::make_shared<platform::ImageView>(Rect(3, 2, 81, 81));
    thumbnail_->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    addSubview(thumbnail_);
    // Centres the 32-point button on the 81-point cover: (81 - 32) / 2 is 24.5, so it starts at
    // 27.5, 26.5.
    playIcon_ = std::make_shared<platform::Button>(Rect(3 + (81 - 32) / 2.0, 2 + (81 - 32) / 2.0, 32, 32));
    playIcon_->setBordered(false);
    playIcon_->setImagePosition(platform::ImagePosition::ImageOnly);
    playIcon_->setImage(platform::Image::imageNamed("playIcon.png"));
    playIcon_->setHidden(true);
    playIcon_->setTarget(self, &DNYoutubeCell::onPlay);
    addSubview(playIcon_);

    URLField_ = rowLabel(Rect(104, 55, width - 155, 16));
    URLField_->setAutoresizingMask(platform::ViewWidthSizable);
    addSubview(URLField_);
    videoInfo_ = std::make_shared<platform::PopUpButton>(Rect(100, 28, width - 150, 22));
    videoInfo_->setFont(platform::Font::systemFont(11));
    videoInfo_->setAutoresizingMask(platform::ViewWidthSizable);
    videoInfo_->setTarget(self, &DNYoutubeCell::onVideoInfoSelectedItemChanged);
    addSubview(videoInfo_);
    // Where a failed job says why; it takes the pop-up's place while the job shows Failed.
    failureField_ = rowLabel(Rect(104, 25, width - 155, 28));
    failureField_->setFont(platform::Font::systemFont(10));
    failureField_->setLineBreakMode(platform::LineBreakMode::WordWrap);
    failureField_->setTextColor(kFailedColor);
    failureField_->setAutoresizingMask(platform::ViewWidthSizable);
    failureField_->setHidden(true);
    addSubview(failureField_);

    // At the standard width of 560 the bar runs from 104 to 374, the state text from 380 to 520,
    // and the buttons start at 525. The bar stretches with the row while the text and buttons keep
    // their distance from the right edge, so the gaps hold at other widths.
    progressbar_ = std::make_shared<NXProgressBar>(Rect(104, 8, width - 290, 14));
    progressbar_->setAutoresizingMask(platform::ViewWidthSizable);
    addSubview(progressbar_);
    stateField_ = rowLabel(Rect(width - 180, 7, 140, 16));
    stateField_->setAutoresizingMask(platform::ViewMinXMargin);
    addSubview(stateField_);

    skipButton_ = imageButton(Rect(width - 35, 52, 29, 29), "yt_skip", SkipTag);
    removeButton_ = imageButton(Rect(width - 35, 4, 29, 29), "yt_remove", RemoveTag);
    skipButton_->setToolTip(localizedString("Skip"));
    removeButton_->setToolTip(localizedString("Remove"));
    // Both buttons share one action, which tells them apart by tag.
    for (const auto& button : {skipButton_, removeButton_}) {
        button->setAutoresizingMask(platform::ViewMinXMargin);
        button->setTarget(self, &DNYoutubeCell::onRemoveORSkiped);
        addSubview(button);
    }
    updateTrackingAreas();
}

// ---- The job

void DNYoutubeCell::setData(const DNYoutubeNodePtr& job) {
    build();
    // The same job given again only refills the pop-up below; its observers and the other controls
    // are left alone.
    if (job != data_) {
        // Must come before data_ changes, because the tokens are removed from the job data_ still
        // points to.
        stopObserving();
        data_ = job;
        observe(job);
        updateCell();
        stateChanged();
        downloadSizeChanged();
    }
    uploadCell_videoSegPopupButton();
}

// Overwrites the three tokens, so earlier ones must have been dropped first; otherwise their
// observers could no longer be removed.
void DNYoutubeCell::observe(const DNYoutubeNodePtr& job) {
    if (!job) return;
    // The row holds its job, and the job's observers hold only a weak way back to the row.
    std::weak_ptr<DNYoutubeCell> weak = std::static_pointer_cast<DNYoutubeCell>(shared_from_this());
    stateToken_ = job->addObserver("state", [weak](const std::string&) {
        if (auto self = weak.lock()) self->stateChanged();
    });
    sizeToken_ = job->addObserver("downloadSize", [weak](const std::string&) {
        if (auto self = weak.lock()) self->downloadSizeChanged();
    });
    playingToken_ = job->addObserver("isPlaying", [weak](const std::string&) {
        if (auto self = weak.lock()) self->playingChanged();
    });
}

// data_ is kept, so a row put back into a list can follow the same job again. A zero token is the
// sign that nothing is observed.
void DNYoutubeCell::stopObserving() {
    if (!data_) return;
    data_->removeObserver(stateToken_);
    data_->removeObserver(sizeToken_);
    data_->removeObserver(playingToken_);
    stateToken_ = sizeToken_ = playingToken_ = 0;
}

// setData may already have started observing before the row was inserted; testing the token for
// zero avoids a second set of observers.
void DNYoutubeCell::viewDidMoveToSuperview() {
    View::viewDidMoveToSuperview();
    // A row taken out of the list no longer follows its job.
    if (!superview()) stopObserving();
    else if (data_ && stateToken_ == 0) observe(data_);
}

double DNYoutubeCell::totalBytes() const {
    const auto segment = data_ ? data_->selectedSgmt() : nullptr;
    const double total = segment ? std::floor(segment->videoSize()) : 0;
    if (total < 1) return double(data_ ? data_->downloadSize() : 0) * 10 + 1;
    return total;
}

// For 2621440 bytes of 10485760 the two numbers are 2.5 and 10, each written with two decimals in
// the user's number style.
std::string DNYoutubeCell::sizeText(std::int64_t received, double total) {
    // The unit as the choice's title names it in the language shown.
    return DNFilledFormat(localizedString("%@/%@ Mb"),
                          {platform::localizedDecimal(double(received) * kMiB, 2),
                           platform::localizedDecimal(total * kMiB, 2)});
}

// A resolution below 1 is shown as N/A. The size has one decimal here, against two in sizeText.
std::string DNYoutubeCell::segmentTitle(const DNYoutubeVideoSegment& segment) {
    const std::string resolution =
        segment.resolution() < 1 ? std::string("N/A") : fmt::format("{}P", segment.resolution());
    return DNFilledFormat(
        localizedString("Format: %@   Resolution: %@   Size: %@ Mb"),
        {segment.containerFormat(), resolution, platform::localizedDecimal(segment.videoSize() * kMiB, 1)});
}

void DNYoutubeCell::updateCell() {
    if (!data_) return;
    const auto link = data_->youtubeLink();
    const std::string address = link ? link->sourceURL() : std::string();
    URLField_->setStringValue(address);
    URLField_->setToolTip(address);
    const int state = data_->state();
    // In these four states the field holds words set by stateChanged, which byte counts must not
    // overwrite.
    if (state != DNYoutubeJobWaiting && state != DNYoutubeJobFinished && state != DNYoutubeJobFailed &&
        state != DNYoutubeJobSkipped)
        stateField_->setStringValue(sizeText(data_->downloadSize(), totalBytes()));
}

void DNYoutubeCell::uploadCell_videoSegPopupButton() {
    videoInfo_->removeAllItems();
    if (!data_ || !data_->youtubeLink()) return;
    // Entries are added in the order of the segments, and onVideoInfoSelectedItemChanged relies on
    // that to map an entry's index back to its segment. If several segments are marked selected,
    // the first wins; if none is, no entry is chosen here.
    int selected = -1, index = 0;
    for (const auto& segment : data_->youtubeLink()->videosSegments()) {
        // Added under a placeholder first, so that two equal titles stay two entries.
        videoInfo_->addItemWithTitle("title");
        videoInfo_->lastItem()->setTitle(segmentTitle(*segment));
        if (segment->isSelected() && selected < 0) selected = index;
        ++index;
    }
    if (selected >= 0) videoInfo_->selectItemAtIndex(selected);
    videoInfo_->setNeedsDisplay();
}

// Works in two steps: the switch describes the wanted look, then the lines after it apply what was
// described. It reads the job's current state, so calling it again for the same state gives the
// same result.
void DNYoutubeCell::stateChanged() {
    if (!data_) return;
    // An empty optional or a null image name means "leave that control as it is". The colour has
    // no such value, so it is applied on each call and is black unless a case sets another.
    struct Look {
        std::optional<std::string> text;
        Color color = Color::black();
        std::optional<bool> popUp, skip, remove;
        const char* skipImage = nullptr;
        const char* removeImage = nullptr;
    };
    Look look;
    switch (data_->state()) {
        case DNYoutubeJobReady:
            look = {sizeText(data_->downloadSize(), totalBytes()), Color::black(), true, true, true,
                    "yt_skip_nor.png", "yt_remove_nor.png"};
            break;
        // Only the words and colour change; the pop-up and both buttons keep their earlier
        // condition.
        case DNYoutubeJobWaiting:
            look.text = localizedString("Wait for download");
            break;
        // No text is set, because downloadSizeChanged supplies the byte counts. The choice and
        // removal are locked while the job runs, and skipping keeps whatever condition it had.
        case DNYoutubeJobDownloading:
            look.popUp = false;
            look.remove = false;
            look.removeImage = "yt_remove_dis.png";
            break;
        case DNYoutubeJobFinished:
            look = {localizedString("Finished"), kFinishedColor, std::nullopt, false, true, nullptr,
                    "yt_remove_nor.png"};
            break;
        case DNYoutubeJobFailed:
            look = {localizedString("Failed"), kFailedColor, std::nullopt, false, true, nullptr, "yt_remove_nor.png"};
            break;
        case DNYoutubeJobSkipped:
            look = {localizedString("Skipped"), kFailedColor, true, false, true, "yt_skip_dis.png",
                    "yt_remove_nor.png"};
            break;
        // A state without a case of its own clears the words and makes the pop-up and both buttons
        // usable.
        default:
            look = {std::string(), Color::black(), true, true, true, "yt_skip_nor.png", "yt_remove_nor.png"};
    }
    stateField_->setTextColor(look.color);
    if (look.text) stateField_->setStringValue(*look.text);
    if (look.popUp) videoInfo_->setEnabled(*look.popUp);
    if (look.skip) skipButton_->setEnabled(*look.skip);
    if (look.skipImage) skipButton_->setImage(platform::Image::imageNamed(look.skipImage));
    if (look.remove) removeButton_->setEnabled(*look.remove);
    if (look.removeImage) removeButton_->setImage(platform::Image::imageNamed(look.removeImage));
    if (data_->state() == DNYoutubeJobFinished) {
        // Whatever was guessed before, what was made is the whole: its size shows in the choice.
        progressbar_->setDoubleValue(1.0);
        uploadCell_videoSegPopupButton();
    }
    // The reason and the pop-up share one place, so exactly one of them is hidden. Leaving the
    // Failed state also empties the text and its tooltip.
    const bool failed = data_->state() == DNYoutubeJobFailed;
    failureField_->setStringValue(failed ? data_->failureReason() : std::string());
    failureField_->setToolTip(failed ? data_->failureReason() : std::string());
    failureField_->setHidden(!failed);
    videoInfo_->setHidden(failed);
}

// The bar takes a fraction: 2621440 received of 10485760 sets it to 0.25. It is updated in any
// state, unlike the text below.
void DNYoutubeCell::downloadSizeChanged() {
    if (!data_) return;
    const double received = double(data_->downloadSize());
    const double total = totalBytes();
    progressbar_->setDoubleValue(received / total);
    // The words of an ended or waiting job stay; the byte counts show while it is ready or runs.
    const int state = data_->state();
    if (state == DNYoutubeJobReady || state == DNYoutubeJobDownloading)
        stateField_->setStringValue(sizeText(data_->downloadSize(), total));
}

// Without the pointer over the row the play control stays hidden, whatever the job's playing mark
// does; mouseEntered reads the mark when the pointer arrives.
void DNYoutubeCell::playingChanged() {
    if (!data_ || !isFocus_) return;
    playIcon_->setHidden(data_->isPlaying());
}

// Sets the button and its picture together. The setting lasts until a state change whose look
// names the skip button.
void DNYoutubeCell::setSkipButtonEnable(bool enable) {
    skipButton_->setEnabled(enable);
    skipButton_->setImage(platform::Image::imageNamed(enable ? "yt_skip_nor.png" : "yt_skip_dis.png"));
}

void DNYoutubeCell::setRemoveButtonEnable(bool enable) {
    removeButton_->setEnabled(enable);
    removeButton_->setImage(platform::Image::imageNamed(enable ? "yt_remove_nor.png" : "yt_remove_dis.png"));
}

// ---- Selection, mouse and actions

void DNYoutubeCell::setIsSelected(bool selected) {
    // An unchanged value asks for no redraw.
    if (selected == isSelected_) return;
    isSelected_ = selected;
    setNeedsDisplay();
}

// Selection alters only the fill and border colours; the controls are subviews and are not drawn
// here.
void DNYoutubeCell::drawRect(platform::GraphicsContext& context, const Rect&) {
    const Rect card = bounds().inset(2.5, 2.5);
    const auto shape = platform::BezierPath::roundedRect(card, 5, 5);
    context.setFillColor(isSelected_ ? Color::rgb(0.84, 0.90, 0.98) : Color::white(0.985));
    context.fillPath(shape);
    context.setStrokeColor(isSelected_ ? Color::rgb(0.45, 0.62, 0.88) : Color::white(0.78));
    context.strokePath(shape);
    // Behind the cover: black where the picture leaves room.
    context.fillRect(thumbnail_->frame(), Color::black());
}

void DNYoutubeCell::mouseDown(const platform::Event&) {
    // The list hears of the click before the row marks itself, so the row ends up selected even if
    // the list clears selections in response.
    if (hostTable_) hostTable_->youtubeCellSelected(this);
    setIsSelected(true);
}

void DNYoutubeCell::updateTrackingAreas() {
    // The area is made from the present bounds, so the old one is removed first; otherwise areas
    // would pile up with each update.
    if (trackingArea_) removeTrackingArea(trackingArea_.get());
    trackingArea_ = std::make_shared<platform::TrackingArea>(
        bounds(), platform::TrackingMouseEnteredAndExited | platform::TrackingActiveInKeyWindow, this);
    addTrackingArea(trackingArea_);
}

void DNYoutubeCell::mouseEntered(const platform::Event&) {
    isFocus_ = true;
    // The cover's play control belongs to the preview; without one there is nothing to play.
    if (hostTable_ && hostTable_->canPlay()) playIcon_->setHidden(data_ && data_->isPlaying());
}

void DNYoutubeCell::mouseExited(const platform::Event&) {
    isFocus_ = false;
    playIcon_->setHidden(true);
}

// The row only passes the request on with itself as the argument; the list decides what playing
// means.
void DNYoutubeCell::onPlay(platform::Control*) {
    if (hostTable_) hostTable_->youtubeCellPlay(this);
}

// Neither the job nor the row is changed here. A sender with another tag is ignored.
void DNYoutubeCell::onRemoveORSkiped(platform::Control* sender) {
    if (!sender || !hostTable_) return;
    if (sender->tag() == SkipTag)
        hostTable_->youtubeCellSkipped(this);
    else if (sender->tag() == RemoveTag)
        hostTable_->youtubeCellRemove(this);
}

void DNYoutubeCell::onVideoInfoSelectedItemChanged(platform::Control*) {
    if (!data_ || !data_->youtubeLink()) return;
    const int chosen = videoInfo_->indexOfSelectedItem();
    const auto& segments = data_->youtubeLink()->videosSegments();
    // Exactly the chosen segment stays marked, and an index of -1 clears all marks. The marks live
    // in the job's link, where uploadCell_videoSegPopupButton reads them back.
    for (std::size_t i = 0; i < segments.size(); ++i) segments[i]->setIsSelected(int(i) == chosen);
    updateCell();
    // The total follows the choice, so the bar must be set again: 5 MiB received is 0.5 of a 10
    // MiB choice but 0.25 of a 20 MiB one.
    downloadSizeChanged();
}

std::shared_ptr<platform::Menu> DNYoutubeCell::menuForEvent(const platform::Event&) {
    auto menu = std::make_shared<platform::Menu>(localizedString("Option"));
    // Turned off so that the enabled flags set below are the ones that count.
    menu->setAutoenablesItems(false);
    auto self = std::static_pointer_cast<DNYoutubeCell>(shared_from_this());
    const bool finished = data_ && data_->state() == DNYoutubeJobFinished;
    // A disabled entry gets no target. The tags reuse the buttons' numbers without a clash, since
    // each entry has its own action and onRemoveORSkiped does not see them.
    auto addMenuItem = [&](const std::string& title, int tag, void (DNYoutubeCell::*action)(platform::MenuItem*),
                   bool enabled) {
        auto item = menu->addItemWithTitle(localizedString(title));
        item->setTag(tag);
        item->setEnabled(enabled);
        if (enabled) item->setTarget(self, action);
    };
    addMenuItem("Open Source URL", SkipTag, &DNYoutubeCell::onOpenYoutubeURL, data_ != nullptr);
    addMenuItem("Show in Folder", RemoveTag, &DNYoutubeCell::onShowInFinder, finished);
    addMenuItem("Open", OpenTag, &DNYoutubeCell::onOpenFile, finished);
    return menu;
}

void DNYoutubeCell::onOpenYoutubeURL(platform::MenuItem*) {
    if (data_ && data_->youtubeLink()) DNOpenURL(data_->youtubeLink()->sourceURL());
}

void DNYoutubeCell::onShowInFinder(platform::MenuItem*) {
    // The state is tested again because the job may have changed since the menu was built; the
    // same holds for onOpenFile.
    if (data_ && data_->state() == DNYoutubeJobFinished) platform::Workspace::shared().selectFile(data_->outputFile());
}

void DNYoutubeCell::onOpenFile(platform::MenuItem*) {
    if (data_ && data_->state() == DNYoutubeJobFinished) platform::Workspace::shared().openFile(data_->outputFile());
}
