// The video editor's operations on a file node: pass-throughs to the edit setting, the unit
// conversions of trim points and rectangles, and the subtitle choice.
#include <algorithm>
#include <typeinfo>
#include <utility>

#include <fmt/format.h>

#include "model/DNFileNode.h"

namespace {

// An index held within [lowest, count - 1]; `lowest` when there is nothing to choose.
std::int32_t clampIndex(std::int32_t index, std::size_t count, std::int32_t lowest) {
    // Without this test an empty list would give std::clamp an upper bound of -1 below a lowest of
    // 0, which is undefined. Otherwise index 5 among 3 tracks becomes 2.
    if (count == 0) return lowest;
    return std::clamp<std::int32_t>(index, lowest, static_cast<std::int32_t>(count) - 1);
}

}  // namespace

// Builds the new setting in a local, fits its track indices to this node's own lists and only then
// replaces setting_. The fitting is needed because the setting may come from a file with more
// tracks. A null argument changes nothing.
void DNFileNode::setEditSetting(const std::shared_ptr<DNBaseEditSetting>& setting) {
    if (!setting) return;
    std::shared_ptr<DNNodeSetting> copied;
    if (auto nodeSetting = std::dynamic_pointer_cast<DNNodeSetting>(setting)) {
        copied = nodeSetting->copyNodeSetting();
    } else {
        // Edits of another kind of source: take the edits, keep this node's track choice.
        copied = setting_ ? setting_->copyNodeSetting() : std::make_shared<DNNodeSetting>();
        setting->copyEditsInto(*copied, false);
    }
    // A picture index is at least 0, even with no video tracks, while sound and subtitle may be -1
    // for none.
    copied->setVideoIndex(clampIndex(copied->videoIndex(), videoTracks_.size(), 0));
    // Only a source without sound has no sound chosen: its edits must not silence this node,
    // whose row still shows its track.
    std::int32_t audio = copied->audioIndex();
    // Matters when the setting came from another node: its -1 gives way to this node's previous
    // choice, which may itself be -1.
    if (audio < 0 && setting_) audio = setting_->audioIndex();
    copied->setAudioIndex(clampIndex(audio, audioTracks_.size(), -1));
    copied->setSubtitleIndex(clampIndex(copied->subtitleIndex(), subtitleTracks_.size(), -1));
    setting_ = std::move(copied);
}

// This accessor and the pass-throughs after it use setting_ directly, so a setting must be in
// place before they are called.
bool DNFileNode::isMirror() const {
    return setting_->mirror();
}
void DNFileNode::setMirror(bool value) {
    setting_->setMirror(value);
}
// The turn chosen in the editor, kept apart from the rotation recorded in the video track, which
// setResolutionOfSelectedVideoTrack reads.
std::int32_t DNFileNode::rotationAngle() const {
    return setting_->rotationAngle();
}
void DNFileNode::setRotationAngle(std::int32_t value) {
    setting_->setRotationAngle(value);
}
bool DNFileNode::isEnableGeneral() const {
    return setting_->generalEnable();
}
void DNFileNode::setEnableGeneral(bool value) {
    setting_->setGeneralEnable(value);
}
std::uint32_t DNFileNode::generalVolume() const {
    return setting_->volume();
}
void DNFileNode::setGeneralVolume(std::uint32_t value) {
    setting_->setVolume(value);
}
void DNFileNode::resetGeneral() {
    setting_->resetGeneralEdit();
}
bool DNFileNode::isEnableTrimming() const {
    return setting_->trimEnable();
}
// The flag is separate from the trim points: setTrimStartTime and setTrimEndTime neither look at
// it nor turn it on.
void DNFileNode::setEnableTrimming(bool value) {
    setting_->setTrimEnable(value);
}
void DNFileNode::resetTrim() {
    setting_->resetTrimEdit();
}
bool DNFileNode::isEnableCrop() const {
    return setting_->cropEnable();
}
// Likewise separate from the rectangle, which setCropRect stores and cropRect answers whether or
// not cropping is on.
void DNFileNode::setEnableCrop(bool value) {
    setting_->setCropEnable(value);
}
bool DNFileNode::isCropLetterboxAuto() const {
    return setting_->cropLetterboxAuto();
}
void DNFileNode::setCropLetterboxAuto(bool value) {
    setting_->setCropLetterboxAuto(value);
}
std::uint32_t DNFileNode::indexOfCropAspect() const {
    return setting_->indexOfCropAspect();
}
void DNFileNode::setIndexOfCropAspect(std::uint32_t value) {
    setting_->setIndexOfCropAspect(value);
}
bool DNFileNode::autoExpandToProfileRes() const {
    return setting_->autoExpandToProfile();
}
void DNFileNode::setAutoExpandToProfileRes(bool value) {
    setting_->setAutoExpandToProfile(value);
}
void DNFileNode::resetCrop() {
    setting_->resetCropEdit();
}
bool DNFileNode::isEnableEffect() const {
    return setting_->effectEnable();
}
void DNFileNode::setEnableEffect(bool value) {
    setting_->setEffectEnable(value);
}
std::uint32_t DNFileNode::indexOfEffect() const {
    return setting_->indexOfEffect();
}
void DNFileNode::setIndexOfEffect(std::uint32_t value) {
    setting_->setIndexOfEffect(value);
}
bool DNFileNode::isEnableSubtitleEdit() const {
    return setting_->subtitleEnable();
}
// Has to be on before selectSubtitleAtIndex_extraSubtitle is called, which ignores the choice
// while it is off.
void DNFileNode::setEnableSubtitleEdit(bool value) {
    setting_->setSubtitleEnable(value);
}
std::uint32_t DNFileNode::subtitlePos() const {
    return setting_->position();
}
void DNFileNode::setSubtitlePos(std::uint32_t value) {
    setting_->setPosition(value);
}
bool DNFileNode::isEnableWatermark() const {
    return setting_->watermarkEnable();
}
// While this is off, pathOfWatermarkFile_alpha answers an empty path whatever else is set.
void DNFileNode::setEnableWatermark(bool value) {
    setting_->setWatermarkEnable(value);
}
std::uint32_t DNFileNode::typeOfWatermark() const {
    return setting_->watermarkType();
}
// pathOfWatermarkFile_alpha reads 0 as a picture and 1 as text; another value renders nothing.
void DNFileNode::setTypeOfWatermark(std::uint32_t value) {
    setting_->setWatermarkType(value);
}
std::string DNFileNode::imagePathOfWatermark() const {
    return setting_->watermarkImagePath();
}
// The path is not checked here; whether the file exists is tested when the watermark is rendered.
void DNFileNode::setImagePathOfWatermark(const std::string& path) {
    setting_->setWatermarkImagePath(path);
}
std::string DNFileNode::textOfWatermark() const {
    return setting_->watermarkText();
}
void DNFileNode::setTextOfWatermark(const std::string& text) {
    setting_->setWatermarkText(text);
}
std::uint32_t DNFileNode::watermarkTransparency() const {
    return setting_->watermarkTransparency();
}
// pathOfWatermarkFile_alpha does not read this value. It takes the opacity as an argument, so its
// caller has to supply it.
void DNFileNode::setWatermarkTransparency(std::uint32_t value) {
    setting_->setWatermarkTransparency(value);
}
std::optional<DNFont> DNFileNode::textWatermarkFont() const {
    return setting_->watermarkFont();
}
void DNFileNode::setTextWatermarkFont(const std::optional<DNFont>& font) {
    setting_->setWatermarkFont(font);
}
std::optional<DNColor> DNFileNode::textWatermarkColor() const {
    return setting_->watermarkColor();
}
void DNFileNode::setTextWatermarkColor(const std::optional<DNColor>& color) {
    setting_->setWatermarkColor(color);
}

// Trim points, as fractions of the file's length (lengthSeconds): a file without a length has no
// fraction to store, so the edit stays as it was.
void DNFileNode::setTrimStartTime(std::int32_t seconds) {
    const double length = lengthSeconds();
    // Second 30 of a 120 s file is stored as 0.25.
    if (length > 0) setting_->setTrimStartPercent(static_cast<float>(seconds / length));
}

void DNFileNode::setTrimEndTime(std::uint32_t seconds) {
    const double length = lengthSeconds();
    if (!(length > 0)) return;
    // The timeline's last whole second is the file's end, with the fraction of a second after it.
    const bool toTheEnd = seconds >= static_cast<std::uint32_t>(length);
    // In a 40.02 s file, second 40 is stored as 1.0, since 40 / 40.02 would cut the last 0.02 s;
    // second 39 is stored as about 0.9745. In a file shorter than one second, every value means
    // the end.
    setting_->setTrimEndPercent(toTheEnd ? 1.0f : static_cast<float>(seconds / length));
}

namespace {
// A point stored as s / length in single precision can come back a hair short of s (32.99999 for
// 33 of a 40.02 s file), which truncation alone would take for the second before.
std::uint32_t wholeSeconds(float fraction, double length) {
    // 32.99999 becomes 33.00099 and truncates to 33.
    const double seconds = static_cast<double>(fraction) * length + 0.001;
    // The comparison undoes the allowance: a product that is zero, negative or NaN answers 0,
    // because converting a negative or NaN value to an unsigned integer is undefined.
    return seconds > 0.001 ? static_cast<std::uint32_t>(seconds) : 0;
}
}  // namespace

std::uint32_t DNFileNode::trimStartTime() const {
    return wholeSeconds(setting_->trimStartPercent(), lengthSeconds());
}

// An end of 1.0 in a 40.02 s file reads back as 40, which setTrimEndTime turns into 1.0 again, so
// reading and writing back loses nothing.
std::uint32_t DNFileNode::trimEndTime() const {
    return wholeSeconds(setting_->trimEndPercent(), lengthSeconds());
}

// Rectangles: fractions of the selected track's frame; a frame without area keeps the edit.
namespace {
// On a 1920 pixel wide frame, x 480 and width 960 become 0.25 and 0.5. When the answer is false
// the output is untouched, and the callers then store nothing.
bool toFractions(const DNRect& pixels, DNSize frame, DNRect* fractions) {
    if (!(frame.width > 0) || !(frame.height > 0)) return false;
    *fractions = DNRect{pixels.x / frame.width, pixels.y / frame.height, pixels.width / frame.width,
                        pixels.height / frame.height};
    return true;
}

// Needs no test of the frame, since nothing is divided: a frame of zero size gives a zero
// rectangle.
DNRect toPixels(const DNRect& fractions, DNSize frame) {
    return DNRect{fractions.x * frame.width, fractions.y * frame.height, fractions.width * frame.width,
                  fractions.height * frame.height};
}
}  // namespace

void DNFileNode::setCropRect(const DNRect& rect) {
    // A zero rectangle is ignored and does not clear the crop.
    if (rect.isZero()) return;
    DNRect fractions;
    if (toFractions(rect, selectedFrameSize(), &fractions)) setting_->setCropRectPercent(fractions);
}

// In pixels of the track selected now: a stored width of 0.5 reads as 960 on a 1920 wide track and
// 640 on a 1280 wide one.
DNRect DNFileNode::cropRect() const {
    return toPixels(setting_->cropRectPercent(), selectedFrameSize());
}

// Unlike setCropRect, this has no test for a zero rectangle, which is stored as given.
void DNFileNode::setWatermarkRect(const DNRect& rect) {
    DNRect fractions;
    if (toFractions(rect, selectedFrameSize(), &fractions)) setting_->setWatermarkRectPercent(fractions);
}

DNRect DNFileNode::watermarkRect() const {
    return toPixels(setting_->watermarkRectPercent(), selectedFrameSize());
}

DNSize DNFileNode::resolutionOfSelectedVideoTrack() const {
    return selectedFrameSize();
}

void DNFileNode::setResolutionOfSelectedVideoTrack(DNSize size) {
    auto track = selectedVideoTrack();
    if (!track) return;
    // The size given is the shown one (resolutionOfSelectedVideoTrack); the track keeps the coded,
    // in whole pixels (the small allowance absorbs the division's rounding).
    if (track->rotation() % 180 != 0) std::swap(size.width, size.height);
    // The aspect is divided out after the swap because it applies to the coded width only. A shown
    // width of 1024 at an aspect of 1.422 gives 720.11, kept as 720. Turns of 90 and 270 degrees
    // swap the sides, 180 does not.
    track->setWidth(static_cast<std::int32_t>(size.width / track->sampleAspect() + 1e-3));
    track->setHeight(static_cast<std::int32_t>(size.height));
}

// The editor's timeline is the file's: a trim is placed on it.
std::int32_t DNFileNode::currentVideoTrackDuration() const {
    // Drops the fraction, so 40.02 s answers 40, the second that setTrimEndTime takes for the
    // file's end.
    return static_cast<std::int32_t>(lengthSeconds());
}

void DNFileNode::setCurrentVideoTrackDuration(std::int32_t seconds) {
    auto track = selectedVideoTrack();
    // Only fills in a missing length; one already known is not overwritten.
    if (track && track->duration() < 0.0001f) track->setDuration(static_cast<float>(seconds));
}

// Subtitle choice. The embedded subtitles come first; an external one, when present, is last.

std::shared_ptr<DNTExtSubtitle> DNFileNode::externalSubtitle() const {
    // Calling back() on an empty vector is undefined. Only the last entry is looked at, and null
    // is the answer when it is an embedded subtitle.
    if (subtitleTracks_.empty()) return nullptr;
    return std::dynamic_pointer_cast<DNTExtSubtitle>(subtitleTracks_.back());
}

std::int32_t DNFileNode::_countOfInnerSubtitle() const {
    // Counts by type and not by place, because loadExtraSubtitleAtPath can append several external
    // subtitles.
    return static_cast<std::int32_t>(
        std::count_if(subtitleTracks_.begin(), subtitleTracks_.end(),
                      [](const auto& t) { return !std::dynamic_pointer_cast<DNTExtSubtitle>(t); }));
}

std::uint32_t DNFileNode::indexOfSubtitleType() const {
    std::int32_t inner = _countOfInnerSubtitle();
    // Answers external when nothing is embedded, which also keeps the division below from dividing
    // by zero.
    if (inner == 0) return 1;
    std::int32_t index = setting_->subtitleIndex();
    if (index < 0) return 0;
    // With three embedded subtitles, indices 0 to 2 give 0 for embedded, and index 3, the external
    // one behind them, gives 1.
    return static_cast<std::uint32_t>(index / inner);
}

std::uint32_t DNFileNode::indexOfInnerSubtitle() const {
    std::int32_t index = setting_->subtitleIndex();
    // Also 0 when no subtitle or an external one is chosen, so 0 alone does not show that the
    // first embedded one is in use.
    return index >= 0 && index < _countOfInnerSubtitle() ? static_cast<std::uint32_t>(index) : 0;
}

std::vector<std::string> DNFileNode::innerSubtitleLanguages() const {
    std::vector<std::string> languages;
    // The exact type is compared, so external subtitles are left out; the null test must come
    // before the dereference.
    for (const auto& track : subtitleTracks_)
        if (track && typeid(*track) == typeid(DNTSubtitle)) languages.push_back(track->language());
    return languages;
}

// Languages "English" and "" give "Track1 [English]" and "Track2 [undef]"; numbering starts at 1,
// while subtitle indices start at 0.
std::vector<std::string> DNFileNode::innerSubtitlesName() const {
    std::vector<std::string> names;
    for (const std::string& language : innerSubtitleLanguages())
        names.push_back(fmt::format("Track{} [{}]", names.size() + 1, language.empty() ? "undef" : language));
    // The list is never empty because of this entry, so its size cannot serve as the number of
    // subtitles.
    if (names.empty()) names.emplace_back("No Subtitle");
    return names;
}

void DNFileNode::selectSubtitleAtIndex_extraSubtitle(std::uint32_t index, bool extraSubtitle) {
    if (!setting_->subtitleEnable()) return;
    std::int64_t count = static_cast<std::int64_t>(subtitleTracks_.size());
    // The external choice takes the last place and ignores index, so the external subtitle must
    // have been added first. Signed 64-bit values let an empty list give -1 and keep a large
    // unsigned index from turning negative.
    std::int64_t chosen = extraSubtitle ? count - 1 : static_cast<std::int64_t>(index);
    // An index out of range selects none, whereas setEditSetting moves it to the nearest track.
    setting_->setSubtitleIndex(chosen >= 0 && chosen < count ? static_cast<std::int32_t>(chosen) : -1);
}

// Reuses an external subtitle at the end of the list, otherwise appends one, so the indices of the
// embedded ones stay valid. It does not select the subtitle; that takes
// selectSubtitleAtIndex_extraSubtitle.
void DNFileNode::addExtraSubtitle(const std::string& path) {
    if (auto external = externalSubtitle()) {
        external->setPath(path);
    } else {
        subtitleTracks_.push_back(DNTExtSubtitle::extSubtitleTrack(path));
    }
}

std::string DNFileNode::extraSubtitlePath() const {
    auto external = externalSubtitle();
    return external ? external->path() : std::string();
}

// Does not create an external subtitle as addExtraSubtitle does; without one the path is dropped.
void DNFileNode::setExtraSubtitlePath(const std::string& path) {
    if (auto external = externalSubtitle()) external->setPath(path);
}

std::string DNFileNode::extraSubtitleCodePage() const {
    auto external = externalSubtitle();
    // The default lets the editor show a value before a subtitle file has been added.
    return external ? external->codePage() : DNTExtSubtitle::extSubtitleDefaultCodepage();
}

// Without an external subtitle the value is lost, so addExtraSubtitle has to come first. The
// language and font size setters below follow the same rule.
void DNFileNode::setExtraSubtitleCodePage(const std::string& codePage) {
    if (auto external = externalSubtitle()) external->setCodePage(codePage);
}

std::string DNFileNode::extraSubtitleLanguage() const {
    auto external = externalSubtitle();
    return external ? external->language() : DNTExtSubtitle::extSubtitleLanguage();
}

void DNFileNode::setExtraSubtitleLanguage(const std::string& language) {
    if (auto external = externalSubtitle()) external->setLanguage(language);
}

std::uint32_t DNFileNode::extraSubtitleFontSize() const {
    auto external = externalSubtitle();
    return external ? external->fontSize()
                    : static_cast<std::uint32_t>(DNTExtSubtitle::extSubtitleDefaultFontSize());
}

void DNFileNode::setExtraSubtitleFontSize(std::uint32_t size) {
    if (auto external = externalSubtitle()) external->setFontSize(size);
}
