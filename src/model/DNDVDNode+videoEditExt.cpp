// The video editor's operations on a DVD node: they act on the selected title's setting, convert
// trim points and rectangles between the editor's units and the stored fractions, and choose the
// title's subtitle.
#include <fmt/format.h>

#include "model/DNDVDNode.h"

namespace {

// What the getters read while no title is selected.
const DNDVDTitleSetting& neutralSetting() {
    // Built once, on first use, and kept until the program ends, so shownSetting can hand out a
    // reference to it. It is const because every caller shares the same object.
    static const DNDVDTitleSetting setting;
    return setting;
}

}  // namespace

// Null while no title is selected. The setters below test for that, so that an edit without a
// title is dropped instead of landing in the shared neutral setting.
std::shared_ptr<DNDVDTitleSetting> DNDVDNode::selectedSetting() const {
    auto title = selectedTitle();
    return title ? title->setting() : nullptr;
}

std::shared_ptr<DNDVDTVideo> DNDVDNode::selectedVideoTrack() const {
    auto title = selectedTitle();
    if (!title) return nullptr;
    std::int32_t index = title->setting()->videoIndex();
    // The negative test must come before the cast: -1 as a size_t would be a huge number. A stream
    // choice outside the list counts as no video stream, and the picture size then reads as
    // unknown.
    if (index < 0 || static_cast<std::size_t>(index) >= title->videoTracks().size()) return nullptr;
    return title->videoTracks()[static_cast<std::size_t>(index)];
}

// The reference points into the setting that the title owns. Read from it at once and do not keep
// it, because setEditSetting may give the title another setting.
const DNDVDTitleSetting& DNDVDNode::shownSetting() const {
    auto title = selectedTitle();
    return title ? *title->setting() : neutralSetting();
}

std::shared_ptr<DNBaseEditSetting> DNDVDNode::editSetting() const {
    return selectedSetting();
}

void DNDVDNode::setEditSetting(const std::shared_ptr<DNBaseEditSetting>& setting) {
    if (auto title = selectedTitle()) title->setSetting(setting);
}

// From here to the trim points, getters read through shownSetting and so have an answer even
// without a title, while setters and resets go through selectedSetting and do nothing when it is
// null. Values are passed on as given, without a range check at this level.
bool DNDVDNode::isMirror() const {
    return shownSetting().mirror();
}
void DNDVDNode::setMirror(bool value) {
    if (auto setting = selectedSetting()) setting->setMirror(value);
}
std::int32_t DNDVDNode::rotationAngle() const {
    return shownSetting().rotationAngle();
}
void DNDVDNode::setRotationAngle(std::int32_t value) {
    if (auto setting = selectedSetting()) setting->setRotationAngle(value);
}
bool DNDVDNode::isEnableGeneral() const {
    return shownSetting().generalEnable();
}
void DNDVDNode::setEnableGeneral(bool value) {
    if (auto setting = selectedSetting()) setting->setGeneralEnable(value);
}
std::uint32_t DNDVDNode::generalVolume() const {
    return shownSetting().volume();
}
void DNDVDNode::setGeneralVolume(std::uint32_t value) {
    if (auto setting = selectedSetting()) setting->setVolume(value);
}
void DNDVDNode::resetGeneral() {
    if (auto setting = selectedSetting()) setting->resetGeneralEdit();
}
bool DNDVDNode::isEnableTrimming() const {
    return shownSetting().trimEnable();
}
void DNDVDNode::setEnableTrimming(bool value) {
    if (auto setting = selectedSetting()) setting->setTrimEnable(value);
}
void DNDVDNode::resetTrim() {
    if (auto setting = selectedSetting()) setting->resetTrimEdit();
}
bool DNDVDNode::isEnableCrop() const {
    return shownSetting().cropEnable();
}
void DNDVDNode::setEnableCrop(bool value) {
    if (auto setting = selectedSetting()) setting->setCropEnable(value);
}
bool DNDVDNode::isCropLetterboxAuto() const {
    return shownSetting().cropLetterboxAuto();
}
void DNDVDNode::setCropLetterboxAuto(bool value) {
    if (auto setting = selectedSetting()) setting->setCropLetterboxAuto(value);
}
std::uint32_t DNDVDNode::indexOfCropAspect() const {
    return shownSetting().indexOfCropAspect();
}
void DNDVDNode::setIndexOfCropAspect(std::uint32_t value) {
    if (auto setting = selectedSetting()) setting->setIndexOfCropAspect(value);
}
bool DNDVDNode::autoExpandToProfileRes() const {
    return shownSetting().autoExpandToProfile();
}
void DNDVDNode::setAutoExpandToProfileRes(bool value) {
    if (auto setting = selectedSetting()) setting->setAutoExpandToProfile(value);
}
void DNDVDNode::resetCrop() {
    if (auto setting = selectedSetting()) setting->resetCropEdit();
}
bool DNDVDNode::isEnableEffect() const {
    return shownSetting().effectEnable();
}
void DNDVDNode::setEnableEffect(bool value) {
    if (auto setting = selectedSetting()) setting->setEffectEnable(value);
}
std::uint32_t DNDVDNode::indexOfEffect() const {
    return shownSetting().indexOfEffect();
}
void DNDVDNode::setIndexOfEffect(std::uint32_t value) {
    if (auto setting = selectedSetting()) setting->setIndexOfEffect(value);
}
bool DNDVDNode::isEnableSubtitleEdit() const {
    return shownSetting().subtitleEnable();
}
void DNDVDNode::setEnableSubtitleEdit(bool value) {
    if (auto setting = selectedSetting()) setting->setSubtitleEnable(value);
}
std::uint32_t DNDVDNode::subtitlePos() const {
    return shownSetting().position();
}
void DNDVDNode::setSubtitlePos(std::uint32_t value) {
    if (auto setting = selectedSetting()) setting->setPosition(value);
}
bool DNDVDNode::isEnableWatermark() const {
    return shownSetting().watermarkEnable();
}
void DNDVDNode::setEnableWatermark(bool value) {
    if (auto setting = selectedSetting()) setting->setWatermarkEnable(value);
}
std::uint32_t DNDVDNode::typeOfWatermark() const {
    return shownSetting().watermarkType();
}
void DNDVDNode::setTypeOfWatermark(std::uint32_t value) {
    if (auto setting = selectedSetting()) setting->setWatermarkType(value);
}
std::string DNDVDNode::imagePathOfWatermark() const {
    return shownSetting().watermarkImagePath();
}
void DNDVDNode::setImagePathOfWatermark(const std::string& path) {
    if (auto setting = selectedSetting()) setting->setWatermarkImagePath(path);
}
std::string DNDVDNode::textOfWatermark() const {
    return shownSetting().watermarkText();
}
void DNDVDNode::setTextOfWatermark(const std::string& text) {
    if (auto setting = selectedSetting()) setting->setWatermarkText(text);
}
std::uint32_t DNDVDNode::watermarkTransparency() const {
    return shownSetting().watermarkTransparency();
}
void DNDVDNode::setWatermarkTransparency(std::uint32_t value) {
    if (auto setting = selectedSetting()) setting->setWatermarkTransparency(value);
}
std::optional<DNFont> DNDVDNode::textWatermarkFont() const {
    return shownSetting().watermarkFont();
}
void DNDVDNode::setTextWatermarkFont(const std::optional<DNFont>& font) {
    if (auto setting = selectedSetting()) setting->setWatermarkFont(font);
}
std::optional<DNColor> DNDVDNode::textWatermarkColor() const {
    return shownSetting().watermarkColor();
}
void DNDVDNode::setTextWatermarkColor(const std::optional<DNColor>& color) {
    if (auto setting = selectedSetting()) setting->setWatermarkColor(color);
}

// Trim points.

void DNDVDNode::setTrimStartTime(std::int32_t seconds) {
    auto title = selectedTitle();
    if (!title) return;
    std::int32_t length = title->length();
    // The test for a length below 1 also keeps the division from dividing by zero. In a title of
    // 120 seconds, 30 is stored as 0.25, while -5 or 121 falls back to 0, the start of the title.
    float fraction = length < 1 || seconds < 0 || seconds > length
                         ? 0.0f
                         : static_cast<float>(seconds) / static_cast<float>(length);
    title->setting()->setTrimStartPercent(fraction);
}

std::uint32_t DNDVDNode::trimStartTime() const {
    auto title = selectedTitle();
    if (!title) return 0;
    // Turns the stored fraction back into seconds with the title's present length: 0.25 of 120
    // seconds reads as 30.
    return static_cast<std::uint32_t>(title->setting()->trimStartSecond(title->length()));
}

void DNDVDNode::setTrimEndTime(std::uint32_t seconds) {
    auto title = selectedTitle();
    if (!title) return;
    std::int32_t length = title->length();
    // The length is tested first, so the cast to unsigned never sees a negative number. In a title
    // of 120 seconds, 90 is stored as 0.75, while 150 falls back to 1, the end of the title. The
    // start is not looked at here; trimSpan deals with an end that lies before it.
    float fraction = length > 0 && seconds <= static_cast<std::uint32_t>(length)
                         ? static_cast<float>(seconds) / static_cast<float>(length)
                         : 1.0f;
    title->setting()->setTrimEndPercent(fraction);
}

std::uint32_t DNDVDNode::trimEndTime() const {
    auto title = selectedTitle();
    if (!title) return 0;
    return static_cast<std::uint32_t>(title->setting()->trimEndSecond(title->length()));
}

// Rectangles, as fractions of the selected video stream's picture.

namespace {

// The inverse of toFractions. With a picture 720 wide, a stored width of 0.5 becomes 360; with an
// unknown picture size of zero, every side becomes 0.
DNRect toPixels(const DNRect& fractions, DNSize picture) {
    return DNRect{fractions.x * picture.width, fractions.y * picture.height, fractions.width * picture.width,
                  fractions.height * picture.height};
}

// A stream of unknown standard or size code has no picture size to divide by.
bool toFractions(const DNRect& pixels, DNSize picture, DNRect* fractions) {
    // Leaves before writing to the result, and the false return tells the setters to keep the
    // rectangle they already have.
    if (!(picture.width > 0) || !(picture.height > 0)) return false;
    *fractions = DNRect{pixels.x / picture.width, pixels.y / picture.height, pixels.width / picture.width,
                        pixels.height / picture.height};
    return true;
}

}  // namespace

// Stores the rectangle relative to the picture of the stream chosen at this moment. For a picture
// of 720 by 480, x 72 and width 360 are stored as 0.1 and 0.5. A null setting ends the condition
// early, so the conversion is not tried.
void DNDVDNode::setCropRect(const DNRect& rect) {
    DNRect fractions;
    auto setting = selectedSetting();
    if (setting && toFractions(rect, resolutionOfSelectedVideoTrack(), &fractions))
        setting->setCropRectPercent(fractions);
}

// Uses the picture size at the time of reading, so the same stored fractions give other pixels
// once another video stream is chosen. With an unknown size the result is a zero rectangle,
// although the stored fractions are still there.
DNRect DNDVDNode::cropRect() const {
    auto setting = selectedSetting();
    return setting ? toPixels(setting->cropRectPercent(), resolutionOfSelectedVideoTrack()) : DNRect{};
}

// Follows the same rule as setCropRect: both rectangles are measured against the same picture, so
// they must be given in the same pixel units.
void DNDVDNode::setWatermarkRect(const DNRect& rect) {
    DNRect fractions;
    auto setting = selectedSetting();
    if (setting && toFractions(rect, resolutionOfSelectedVideoTrack(), &fractions))
        setting->setWatermarkRectPercent(fractions);
}

DNRect DNDVDNode::watermarkRect() const {
    auto setting = selectedSetting();
    return setting ? toPixels(setting->watermarkRectPercent(), resolutionOfSelectedVideoTrack()) : DNRect{};
}

// Without a usable stream this gives the empty size, which toFractions refuses.
DNSize DNDVDNode::resolutionOfSelectedVideoTrack() const {
    auto video = selectedVideoTrack();
    return video ? video->videoResolution() : DNSize{};
}

// Changes the base of both the crop and the watermark rectangle. Their stored fractions are not
// recomputed, so set the size before setting rectangles in pixels of the new picture.
void DNDVDNode::setResolutionOfSelectedVideoTrack(DNSize size) {
    if (auto video = selectedVideoTrack()) video->setVideoResolution(size);
}

DNSize DNDVDNode::aspectOfSelectedVideoTrack() const {
    auto video = selectedVideoTrack();
    return video ? video->videoAspect() : DNSize{};
}

std::int32_t DNDVDNode::currentVideoTrackDuration() const {
    auto title = selectedTitle();
    return title ? title->length() : 0;
}

void DNDVDNode::setCurrentVideoTrackDuration(std::int32_t seconds) {
    if (auto title = selectedTitle()) title->setLength(seconds);
}

// Subtitles. The title's list holds its k subpicture streams, then at most one subtitle file.
// The editor's embedded list holds the k streams and "Forced Subtitle" at position k; the file is
// a choice of its own, so "Forced Subtitle" and the file never share a position.

std::int32_t DNDVDNode::_countOfInnerSubtitle() const {
    auto title = selectedTitle();
    std::int32_t inner = title ? title->innerSubtitleCount() : 0;
    // The additional entry exists only beside real streams: 3 streams give 4 entries, with "Forced
    // Subtitle" at position 3, and no streams give an empty list.
    return inner > 0 ? inner + 1 : 0;
}

std::uint32_t DNDVDNode::indexOfSubtitleType() const {
    auto title = selectedTitle();
    if (!title) return 1;
    std::int32_t index = title->setting()->subtitleIndex();
    // A negative index means either no choice or forced subtitles, which
    // selectSubtitleAtIndex_extraSubtitle also stores as -1. Both belong to the embedded list as
    // long as that list has entries.
    if (index < 0) return _countOfInnerSubtitle() == 0 ? 1 : 0;
    // With 2 streams the file sits at index 2, so index 2 gives 1 when the title has a file and 0
    // when it has none.
    return index >= title->innerSubtitleCount() && title->externalSubtitle() ? 1 : 0;
}

std::uint32_t DNDVDNode::indexOfInnerSubtitle() const {
    auto title = selectedTitle();
    if (!title) return 0;
    std::int32_t listed = _countOfInnerSubtitle();
    const auto& setting = *title->setting();
    // The flag must be read before the index: forced subtitles are stored with index -1, which the
    // test below would turn into position 0.
    if (listed > 0 && setting.forceSubOnly()) return static_cast<std::uint32_t>(listed - 1);
    std::int32_t index = setting.subtitleIndex();
    // The answer 0 can also mean that the file or nothing is chosen, so callers need
    // indexOfSubtitleType to tell these cases from the first stream.
    if (index < 0 || index >= title->innerSubtitleCount()) return 0;
    return static_cast<std::uint32_t>(index);
}

std::vector<std::string> DNDVDNode::innerSubtitleLanguages() const {
    std::vector<std::string> languages;
    auto title = selectedTitle();
    if (!title) return languages;
    // Sorts out the subtitle file by its type, not by its position, and passes over null entries.
    for (const auto& subtitle : title->subtitleTracks())
        if (subtitle && !std::dynamic_pointer_cast<DNDVDTExtSubtitle>(subtitle))
            languages.push_back(subtitle->subtitleName());
    return languages;
}

std::vector<std::string> DNDVDNode::innerSubtitlesName() const {
    std::vector<std::string> names;
    // The number is taken from the list before the new name is added, so numbering starts at 1, as
    // in "Track1 [English]".
    for (const std::string& language : innerSubtitleLanguages())
        names.push_back(fmt::format("Track{} [{}]", names.size() + 1, language));
    // Must stay the last entry: selectSubtitleAtIndex_extraSubtitle takes the position after the
    // last stream as the forced choice.
    if (!names.empty()) names.emplace_back("Forced Subtitle");
    return names;
}

void DNDVDNode::selectSubtitleAtIndex_extraSubtitle(std::uint32_t index, bool extraSubtitle) {
    auto title = selectedTitle();
    if (!title) return;
    DNDVDTitleSetting& setting = *title->setting();
    // Switch subtitles on before choosing one. While they are off, any requested position is
    // dropped and the index becomes -1.
    if (!setting.subtitleEnable()) {
        setting.setSubtitleIndex(-1);
        return;
    }
    // Cleared before each new choice, so that an earlier forced choice does not stay in force
    // beside a stream or a file. Only the forced branch below sets it again.
    setting.setForceSubOnly(false);
    if (extraSubtitle) {
        bool hasFile = title->externalSubtitle() != nullptr;
        // The file is the last entry of the title's list: with 2 streams and a file the size is 3
        // and the index becomes 2.
        setting.setSubtitleIndex(hasFile ? static_cast<std::int32_t>(title->subtitleTracks().size()) - 1
                                         : -1);
        return;
    }
    // With 3 streams, positions 0 to 2 choose a stream, and 3 or anything above it means forced
    // subtitles. That choice names no stream, so it is held as index -1 together with the flag.
    if (index >= static_cast<std::uint32_t>(title->innerSubtitleCount())) {
        setting.setSubtitleIndex(-1);
        setting.setForceSubOnly(true);
    } else {
        setting.setSubtitleIndex(static_cast<std::int32_t>(index));
    }
}

void DNDVDNode::addExtraSubtitle(const std::string& path) {
    auto title = selectedTitle();
    if (!title) return;
    // Reusing the entry keeps the list at the streams plus at most one file at its end, which the
    // index arithmetic in the selection relies on.
    if (auto file = title->externalSubtitle()) {
        file->setPath(path);
    } else {
        // Appending does not choose the file. Call selectSubtitleAtIndex_extraSubtitle afterwards;
        // called earlier, it would find no file and store -1.
        title->subtitleTracks().push_back(DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(path));
    }
}

namespace {
// Folds "no title" and "no subtitle file" into one null, so the accessors below need a single
// test.
std::shared_ptr<DNDVDTExtSubtitle> subtitleFileOf(const std::shared_ptr<DNDVDTitle>& title) {
    return title ? title->externalSubtitle() : nullptr;
}
}  // namespace

std::string DNDVDNode::extraSubtitlePath() const {
    auto file = subtitleFileOf(selectedTitle());
    return file ? file->path() : std::string();
}

// Changes an existing file entry only and never creates one; addExtraSubtitle does that and has to
// come first.
void DNDVDNode::setExtraSubtitlePath(const std::string& path) {
    if (auto file = subtitleFileOf(selectedTitle())) file->setPath(path);
}

// Without a file the editor is shown the class default, which is not stored anywhere in the node.
std::string DNDVDNode::extraSubtitleCodePage() const {
    auto file = subtitleFileOf(selectedTitle());
    return file ? file->codePage() : DNDVDTExtSubtitle::extSubtitleDefaultCodepage();
}

void DNDVDNode::setExtraSubtitleCodePage(const std::string& codePage) {
    if (auto file = subtitleFileOf(selectedTitle())) file->setCodePage(codePage);
}

std::string DNDVDNode::extraSubtitleLanguage() const {
    auto file = subtitleFileOf(selectedTitle());
    return file ? file->language() : DNDVDTExtSubtitle::extSubtitleLanguage();
}

void DNDVDNode::setExtraSubtitleLanguage(const std::string& language) {
    if (auto file = subtitleFileOf(selectedTitle())) file->setLanguage(language);
}

std::uint32_t DNDVDNode::extraSubtitleFontSize() const {
    auto file = subtitleFileOf(selectedTitle());
    return file ? file->fontSize()
                : static_cast<std::uint32_t>(DNDVDTExtSubtitle::extSubtitleDefaultFontSize());
}

// A size set before there is a file is not remembered, and the getter goes on answering the
// default.
void DNDVDNode::setExtraSubtitleFontSize(std::uint32_t size) {
    if (auto file = subtitleFileOf(selectedTitle())) file->setFontSize(size);
}
