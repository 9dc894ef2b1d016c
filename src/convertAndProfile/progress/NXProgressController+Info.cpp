// The sheet's numbers: percent, rate, converted time and the estimate of the time left while an
// item converts, the frame counter while a slideshow renders, and the labels of the current item.
#include <fmt/printf.h>

#include <algorithm>
#include <optional>
#include <string>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

using platform::TextField;

namespace {

// The ISO backup copies the disc as it is: it has no span of time to show.
constexpr std::int32_t kISOBackupGlobalID = 1000002;
const char* const kNoTime = "--:--:--";

std::string T(int seconds) {
    return DNTimeStringFromSeconds(seconds);
}

std::string lastComponent(const std::string& path) {
    return path.empty() ? std::string() : platform::FileManager::lastPathComponent(path);
}

// What an item converts, in the whole seconds the sheet shows: where it starts and ends in its
// source and how long the output is.
struct Span {
    int start = 0;
    int end = 0;
    int length = 0;
};

Span wholeSource(double duration) {
    const int end = DNShownSecondsOfLength(duration);
    return {0, end, end};
}

// A file's span is the one its builder cuts: the trim's ends rounded to the millisecond.
Span spanOf(double duration, const DNBaseEditSetting* setting) {
    const auto trim = setting ? setting->trimSpan(duration) : std::nullopt;
    if (!trim) return wholeSource(duration);
    const std::int64_t end = trim->startMilliseconds + trim->lengthMilliseconds;
    return {static_cast<int>(trim->startMilliseconds / 1000), static_cast<int>(end / 1000),
            DNShownSecondsOfLength(trim->lengthMilliseconds / 1000.0)};
}

// A title's span is the one the disc engines take, in their whole seconds.
Span spanOf(const DNDVDTitle& title) {
    const auto trim = title.setting() ? title.setting()->wholeSecondTrim(title.length()) : std::nullopt;
    if (!trim) return wholeSource(title.length());
    return {trim->startSeconds, trim->startSeconds + trim->lengthSeconds, trim->lengthSeconds};
}

std::string sourceNameOf(const DNDVDNode* dvd) {
    if (!dvd) return {};
    if (dvd->sourceInfo()) return dvd->sourceInfo()->name();
    if (auto group = dynamic_cast<const DNDVDGroupTitle*>(dvd))
        return sourceNameOf(group->originalDVDNode().get());
    return {};
}

void setTimes(TextField& start, TextField& end, TextField& duration, Span span) {
    start.setStringValue(T(span.start));
    end.setStringValue(T(span.end));
    duration.setStringValue(T(span.length));
}

}  // namespace

void NXProgressController::showConversionInfo(const platform::Value& info) {
    const int percent = static_cast<int>(info["current_percent"].toInteger());
    curProgress->setDoubleValue(percent);
    setConvertFPS(static_cast<int>(info["currentFPS"].toInteger()));
    setConvertedFrames(static_cast<int>(info["frame_number"].toInteger()));
    setConvertProgress(percent);
    setCurConvertTime(static_cast<int>(info["convertedTime"].toInteger()));
    showItemLabels();
}

void NXProgressController::showRenderInfo(const platform::Value& info) {
    // The counters wait while a view slides.
    if (pflag_.isAnimationStart) return;
    const auto current = static_cast<std::int64_t>(info["currentFrame"].toReal());
    const auto total = static_cast<std::int64_t>(info["totalFrames"].toReal());
    const std::string counter = frameCounterText(current, total);
    layoutFrameCounter(counter);
    encodeFrameLabel->setStringValue(counter);
    // Before the renderer knows its length there is nothing done to show.
    encodePhotoProgress->setDoubleValue(total > 0 ? static_cast<double>(current * 100 / total) : 0);
    const platform::Value& image = info["currentImage"];
    photoEncodeProgress->imageBeginEncoding(image.isString() ? std::optional(image.toString())
                                                             : std::nullopt);
}

std::string NXProgressController::frameCounterText(std::int64_t current, std::int64_t total) {
    return DNFilledFormat(platform::localizedString("%d / %d Frame Finished"),
                          {std::to_string(current), std::to_string(total)});
}

void NXProgressController::layoutFrameCounter(const std::string& text) {
    if (!encodeFrameLabel || !encodePhotoProgress) return;
    const auto widthOf = [this](const std::string& shown) {
        auto probe = TextField::labelWithString(shown);
        probe->setFont(encodeFrameLabel->font());
        probe->sizeToFit();
        return probe->frame().width();
    };
    const platform::Rect label = encodeFrameLabel->frame();
    const platform::Rect bar = encodePhotoProgress->frame();
    const double needed = widthOf(text);
    // Laid out once for the widest count; only a text wider still moves it again.
    if (label.width() >= needed && label.width() > 0) return;
    const double width = std::max(needed, widthOf(frameCounterText(kWidestFrameCount, kWidestFrameCount)));
    constexpr double kGap = 10;
    const double right = label.maxX();
    encodeFrameLabel->setFrame(platform::Rect(right - width, label.minY(), width, label.height()));
    encodePhotoProgress->setFrame(platform::Rect(
        bar.minX(), bar.minY(), std::max(0.0, right - width - kGap - bar.minX()), bar.height()));
}

void NXProgressController::showItemLabels() {
    const std::shared_ptr<NXBasicMediaNode> node = mediaNode_.lock();
    if (!node) return;
    switch (node->mediaType()) {
        case NXMediaTypeFile: {
            auto file = std::dynamic_pointer_cast<DNFileNode>(node);
            if (!file) return;
            currentTitle->setStringValue(lastComponent(file->path()));
            showTargetName(file->outputName());
            setTimes(*startTimeLabel, *endTimeLabel, *medioDuration,
                     spanOf(file->lengthSeconds(), file->setting().get()));
            break;
        }
        case NXMediaTypeGraphics: {
            // The rendered movie converts whole; its length reads as the slideshow's does elsewhere.
            auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node);
            const auto movie = show ? show->fileNode() : nullptr;
            if (!movie) return;
            currentTitle->setStringValue(lastComponent(movie->path()));
            showTargetName(movie->outputName());
            startTimeLabel->setStringValue(T(0));
            endTimeLabel->setStringValue(show->videoDurationText());
            medioDuration->setStringValue(show->videoDurationText());
            break;
        }
        case NXMediaTypeDVDTitle: {
            auto title = std::dynamic_pointer_cast<DNDVDTitle>(node);
            if (!title) return;
            auto dvd = std::dynamic_pointer_cast<DNDVDNode>(title->parent());
            currentTitle->setStringValue(fmt::sprintf("%s(%d)", sourceNameOf(dvd.get()), title->index() + 1));
            showTargetName(title->outputName());
            if (dvd && dvd->profile() && dvd->profile()->GlobalID() == kISOBackupGlobalID) {
                for (TextField* field :
                     {startTimeLabel.get(), endTimeLabel.get(), medioDuration.get(), converttime.get()})
                    field->setStringValue(kNoTime);
            } else {
                setTimes(*startTimeLabel, *endTimeLabel, *medioDuration, spanOf(*title));
            }
            break;
        }
        case NXMediaTypeDVDGroupTitle: {
            auto group = std::dynamic_pointer_cast<DNDVDGroupTitle>(node);
            if (!group) return;
            std::string numbers;
            int length = 0;
            for (const auto& title : group->titles()) {
                if (!title) continue;
                numbers += (numbers.empty() ? "" : ",") + std::to_string(title->index() + 1);
                length += spanOf(*title).length;
            }
            currentTitle->setStringValue(fmt::sprintf("%s(%s)", sourceNameOf(group.get()), numbers));
            showTargetName(group->outputName());
            startTimeLabel->setStringValue(kNoTime);
            endTimeLabel->setStringValue(kNoTime);
            medioDuration->setStringValue(T(length));
            break;
        }
        case NXMediaTypeFileGroup: {
            auto group = std::dynamic_pointer_cast<DNFileGroupNode>(node);
            if (!group) return;
            currentTitle->setStringValue(lastComponent(group->path()));
            showTargetName(group->outputName());
            // The members are joined whole, one after the other.
            setTimes(*startTimeLabel, *endTimeLabel, *medioDuration, wholeSource(group->membersDuration()));
            break;
        }
        default:
            break;
    }
}

// The builder names the output only when the item's run begins, after the sheet was told of the
// item: until then the line keeps saying that the name is being fetched.
void NXProgressController::showTargetName(const std::string& outputName) {
    if (!outputName.empty()) currentTargetName->setStringValue(lastComponent(outputName));
}

// The time left is the time the item took for the part done, spread over the part left: the item's
// time from its first engine start, whichever of its runs is going now. Before any part is done
// there is nothing to reckon from, and the time left is not known.
void NXProgressController::setConvertProgress(int percent) {
    progress->setStringValue(fmt::sprintf("%d %% ", percent));
    if (percent < 1) {
        lastPercentSeen_ = 0;
        lastEstimate_ = 0;
        timeRemaid->setStringValue(kNoTime);
        return;
    }
    if (percent == lastPercentSeen_) {
        // While the percent stands still the time left counts down a second per tick, to zero.
        lastEstimate_ = lastEstimate_ > 1 ? lastEstimate_ - 1 : 0;
    } else {
        lastEstimate_ = (100.0 - percent) * (secondsNow() - pflag_.startConvertDate) / percent;
        lastPercentSeen_ = percent;
    }
    timeRemaid->setStringValue(T(static_cast<int>(lastEstimate_)));
}

void NXProgressController::setCurConvertTime(int seconds) {
    converttime->setStringValue(T(seconds));
}

void NXProgressController::setConvertFPS(int fps) {
    convertfps->setStringValue(fmt::sprintf("%d ", fps));
}

// The sheet has a Frames row: it shows the frames the engine has written, never a frozen 0.
void NXProgressController::setConvertedFrames(int frames) {
    totalFrams->setStringValue(fmt::sprintf("%d", frames < 0 ? 0 : frames));
}
