// The general switch and volume, trimming, and subtitles: each written into the node the moment
// it changes.
#include <sys/stat.h>

#include <algorithm>

#include "Utilities/Utilities.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/NXSegmentSlider.h"
#include "VideoEditor/NXTimePicker.h"
#include "controls/DNShownLanguageName.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNExtSubtitleFile.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGeneralEngineMediaInfo.h"
#include "model/DNVideoEditProtocol.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"

namespace {

// The volume control's range, in percent of the source's own level.
constexpr float kMostVolume = 200;
// In seconds: the longest that the least length of a trim can be. limitation() lowers it for
// shorter sources.
constexpr int kMostLeastTrim = 20;
// The values the node stores for the three positions. They are used for reading and for writing,
// and a stored value that is neither of the first two reads as the bottom.
constexpr std::uint32_t kSubtitleTop = 67, kSubtitleCenter = 78, kSubtitleBottom = 100;
// In seconds, counted from the choice of the file.
constexpr double kLanguageSheetDelay = 0.35;
// The language of a subtitle file the node has not been told of.
constexpr int kEnglish = 1;

// A subtitle file as the converter reads it: the engine must find a subtitle stream in it and
// nothing else (random bytes pass for a sound file, or for nothing at all).
bool isSubtitleFile(const std::string& path) {
    // A missing path, a folder or a device is refused here, before the engine is asked to open it.
    // A symbolic link is followed, so a link to a regular file passes.
    struct stat facts {};
    if (path.empty() || ::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
    const auto counts = DNGeneralEngineMediaInfo::shared().streamCounts(path);
    // A movie with a subtitle track inside is refused as well, since its picture stream counts
    // against it.
    return counts && counts->subtitleStreams > 0 && counts->videoStreams == 0 && counts->audioStreams == 0;
}

// A stream's language as the stream menu and the list rows name it.
std::string streamLanguageName(const std::string& language) {
    return language.empty() ? "undef" : DNShownLanguageName(language);
}

}  // namespace

// --- general

bool DNVideoEditorController::enableGeneral() const { return edit() && edit()->isEnableGeneral(); }

// Only the switch and the mark on its tab change here; the volume is not touched.
void DNVideoEditorController::setEnableGeneral(bool enable) {
    if (!edit()) return;
    edit()->setEnableGeneral(enable);
    setTabImageState(DNVideoEditorTabGeneral, enable);
}

// Decides whether the general switch and the volume slider can be used. No node at all, or one of
// another kind than those tested, counts as silent.
bool DNVideoEditorController::sourceHasSound() const {
    if (const auto* group = dynamic_cast<const DNFileGroupNode*>(mediaNode_.get())) {
        // One member with an audio track is enough for the whole group. Members that are no file
        // nodes are passed over, and an empty group has no sound.
        for (const auto& member : group->children())
            if (auto file = std::dynamic_pointer_cast<DNFileNode>(member); file && !file->audioTracks().empty()) return true;
        return false;
    }
    if (const auto* file = dynamic_cast<const DNFileNode*>(mediaNode_.get())) return !file->audioTracks().empty();
    if (const auto* dvd = dynamic_cast<const DNDVDNode*>(mediaNode_.get())) {
        // Only the selected title counts, so the answer can change with the title; without a
        // selection there is no sound.
        const auto title = dvd->selectedTitle();
        return title && !title->audioTracks().empty();
    }
    return false;
}

// Without a node the source's own level, 100, is shown.
float DNVideoEditorController::editVideoVolume() const { return edit() ? float(edit()->generalVolume()) : 100.0f; }

// The value is held to 0 to 200 before it goes to the player and to the node, so both work from
// the same number.
void DNVideoEditorController::setEditVideoVolume(float volume) {
    if (!edit()) return;
    volume = std::clamp(volume, 0.0f, kMostVolume);
    // The player gets half the percentage: 100 becomes 50 and 200 becomes 100. The node gets the
    // whole percentage with its fraction cut off.
    renderControl_->setPlayerVolume(0.5f * volume);
    edit()->setGeneralVolume(std::uint32_t(volume));
}

// --- trimming

bool DNVideoEditorController::editEnableTrimming() const { return edit() && edit()->isEnableTrimming(); }

// The stored start and end are not cleared when trimming goes off. The node has to be told first,
// because taggeDurationSlider() asks it whether trimming is on.
void DNVideoEditorController::setEditEnableTrimming(bool enable) {
    if (!edit()) return;
    edit()->setEnableTrimming(enable);
    startTrimTime->setEnabled(enable);
    endTrimTime->setEnabled(enable);
    editDurationSlider->setEnableSegments(enable);
    renderControl_->setEnableCropVideo(enable);
    setTabImageState(DNVideoEditorTabTrimming, enable);
    // Takes the trim from where the slider's handles stand and brings the player, the pickers and
    // the node into line with them.
    if (enable) taggeDurationSlider(editDurationSlider.get());
}

// The shortest trim allowed, in seconds: 20 for an hour-long source and 12 for one of 12 seconds,
// which then cannot be shortened. Without a node, or with a negative duration, it is 0.
int DNVideoEditorController::limitation() const {
    return edit() ? std::clamp(edit()->currentVideoTrackDuration(), 0, kMostLeastTrim) : 0;
}

void DNVideoEditorController::showTrimLength(int seconds) {
    gernalTimeTrimDuration->setStringValue(seconds > 0 ? DNTimeStringFromSeconds(seconds) : "00:00:00");
}

// Stores what the pickers show. A change of one picker writes only its own side; any other sender,
// such as the null that resetTimeTrimming() passes, writes both. Each side goes to the node, the
// player, the slider's handle and the other picker's limit.
void DNVideoEditorController::timePickerAction(platform::Control* sender) {
    DNVideoEditProtocol* target = edit();
    if (!target) return;
    const bool fromStart = sender == startTrimTime.get(), fromEnd = sender == endTrimTime.get();
    // The pickers' limits keep the two a least length apart; a value from elsewhere is held to it.
    int b = endTrimTime->intValue();
    // With a least length of 20 and an end of 100, a start of 95 is held to 80. When the end lies
    // before the least length, the start becomes 0.
    int a = std::clamp(startTrimTime->intValue(), 0, std::max(0, b - limitation()));
    if (!fromEnd) {
        target->setTrimStartTime(a);
        renderControl_->setLimitedLeftTime(float(a));
        // Moves the other picker's limit along, so that the next choice there cannot come closer
        // than the least length.
        endTrimTime->setMinTimeValue(a + limitation());
        editDurationSlider->setSegmentLeftProportionValue(renderControl_->convertTimeToPercent(float(a)));
        // The preview shows where the trimmed movie will begin.
        if (fromStart) renderControl_->seekToDuration(a);
    }
    if (!fromStart) {
        // The end gives way to the start here: with a start of 30 and a least length of 20, an end
        // of 40 becomes 50.
        b = std::max(b, a + limitation());
        target->setTrimEndTime(std::uint32_t(b));
        renderControl_->setLimitedRightTime(float(b));
        startTrimTime->setMaxTimeValue(b - limitation());
        editDurationSlider->setSegmentRightProportionValue(renderControl_->convertTimeToPercent(float(b)));
    }
    showTrimLength(b - a);
    editDurationSlider->updateCursorTrackRect();
}

// Answers a move of the playhead or of a handle. The trim is brought up to date before the seek,
// so the player already has its new limits when it jumps.
void DNVideoEditorController::taggeDurationSlider(platform::Control*) {
    skipFlagCount_ = 1;
    // A playhead move with trimming off leaves the stored trim alone.
    if (editEnableTrimming()) updateWithTraggeDurationSlider();
    renderControl_->seekToDurationInPercent(editDurationSlider->value());
}

// The slider is the source here and the pickers follow, the reverse of timePickerAction(). The
// handles' places become seconds, are corrected, and then go to the player, back to the slider,
// and to the node and pickers.
void DNVideoEditorController::updateWithTraggeDurationSlider() {
    DNVideoEditProtocol* target = edit();
    if (!target) return;
    // The handles are held as the pickers are: whole seconds, the least length apart, the end not
    // dragged staying put. A source no longer than the least length thus stays whole.
    const platform::Point range = editDurationSlider->segmentValuePosition();
    // The player's duration can have a fraction, which is cut off: 90.7 gives 90, the last second
    // a handle can stand for.
    const int whole = std::max(0, int(renderControl_->duration()));
    int s = std::clamp(int(renderControl_->convertPercentToTime(float(range.x))), 0, whole);
    int e = std::clamp(int(renderControl_->convertPercentToTime(float(range.y))), 0, whole);
    if (e - s < limitation()) {
        // The stored trim tells which handle moved. If only the start did, it is pushed back: with
        // a least length of 20 and the end at 60, a start dragged to 50 returns to 40.
        if (s != int(target->trimStartTime()) && e == int(target->trimEndTime())) {
            s = std::max(0, e - limitation());
        } else {
            // Otherwise the end gives way: 50 to 55 becomes 50 to 70. If the source ends at 60,
            // the end stops there and the start moves back to 40, never below 0.
            e = std::min(whole, s + limitation());
            s = std::max(0, std::min(s, e - limitation()));
        }
    }
    // An end at the last whole second means the real end. For a source of 90.7 seconds the player
    // gets 90.7 instead of 90, or the last 0.7 seconds would be left out; the node and the picker
    // still get 90.
    const float end = e == whole ? renderControl_->duration() : float(e);
    renderControl_->setLimitedLeftTime_LimitedRight(float(s), end);
    // Without a duration there is nothing to take a proportion of, so the handles stay where they
    // are.
    if (renderControl_->duration() > 0)
        editDurationSlider->setSegmentLeftProportionValue_RightProportionValue(
            renderControl_->convertTimeToPercent(float(s)), renderControl_->convertTimeToPercent(end));
    storeAndShowTrim(s, e);
}

// Needs a node: the pointer is used without a test, so the caller has to check first. Each picker
// gets its new limit before its new value, so the value is not set against the old limit. For 10
// to 70 with a least length of 20, the start may go up to 50 and the end down to 30.
void DNVideoEditorController::storeAndShowTrim(int start, int end) {
    DNVideoEditProtocol* target = edit();
    target->setTrimStartTime(start);
    target->setTrimEndTime(std::uint32_t(end));
    startTrimTime->setMaxTimeValue(end - limitation());
    startTrimTime->setIntValue(start);
    endTrimTime->setMinTimeValue(start + limitation());
    endTrimTime->setIntValue(end);
    showTrimLength(end - start);
}

void DNVideoEditorController::resetTimeTrimming(platform::Control*) {
    // Only the trim goes back: the volume stays as the user set it.
    startTrimTime->setMaxTimeValue(std::max(0, int(renderControl_->duration()) - limitation()));
    // Both limits are opened before the values are set; those of the old trim could lie short of
    // the full range.
    endTrimTime->setMinTimeValue(limitation());
    startTrimTime->setIntValue(0);
    endTrimTime->setIntValue(int(renderControl_->duration()));
    // Null is neither picker, so both sides are stored and the preview does not jump to the start.
    timePickerAction(nullptr);
}

// --- subtitles

bool DNVideoEditorController::enableVideoSubtitle() const { return edit() && edit()->isEnableSubtitleEdit(); }

void DNVideoEditorController::setEnableVideoSubtitle(bool enable) {
    if (!edit()) return;
    edit()->setEnableSubtitleEdit(enable);
    setTabImageState(DNVideoEditorTabSubtitle, enable);
}

// Two modes exist: 0 for a stream of the source and 1 for a file. Any other number counts as 1.
// The choice is kept in the controller and not written to the node here.
void DNVideoEditorController::setSubtitleMode(int mode) { indexOfSubtitleMode_ = mode != 0 ? 1 : 0; }

// With three entries, 7 becomes 2 and -1 becomes 0. An empty list also gives 0, which then names
// no entry, so readers of the index still have to check it.
void DNVideoEditorController::setInnerSubtitleSelectIndex(int index) {
    const int count = int(innerSubtitile().size());
    indexOfInnerSubtitle_ = std::clamp(index, 0, std::max(0, count - 1));
}

// The titles for the stream menu. The node's names begin with the streams, in the order of the
// languages, and further entries follow; menu indexes rely on this order, so nothing may be sorted
// or dropped.
std::vector<std::string> DNVideoEditorController::innerSubtitile() const {
    if (!edit()) return {};
    std::vector<std::string> names = edit()->innerSubtitlesName();
    const std::vector<std::string> languages = edit()->innerSubtitleLanguages();
    // The node names its entries in English: each stream is titled as the list row titles it, and
    // the entries that are no stream of the source are translated.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With two languages and four names, the first two become "Track1 [...]" and "Track2
        // [...]", and the last two go on to the comparisons below. A name that matches neither of
        // those stays as it is.
        if (i < languages.size()) {
            names[i] = DNFilledFormat(platform::localizedString("Track%d [%@]"),
                                      {std::to_string(i + 1), streamLanguageName(languages[i])});
        } else if (names[i] == "No Subtitle") {
            names[i] = platform::localizedString("No Subtitle");
        } else if (names[i] == "Forced Subtitle") {
            names[i] = platform::localizedString("Forced Subtitle");
        }
    }
    return names;
}

std::string DNVideoEditorController::innerSubtitleLanguage() const {
    if (!edit()) return {};
    const std::vector<std::string> languages = edit()->innerSubtitleLanguages();
    // Held to 0 before the conversion, since -1 would turn into a huge unsigned number. An entry
    // past the streams, such as the one for no subtitle, has no language and gives an empty
    // string.
    const std::size_t chosen = std::size_t(std::max(0, innerSubtitleSelectIndex()));
    return chosen < languages.size() ? streamLanguageName(languages[chosen]) : std::string();
}

// One menu serves both modes: for a stream it holds the single language of that stream, for a file
// the whole list to choose from.
void DNVideoEditorController::showSubtitleLanguage() {
    const bool stream = subtitleMode() == 0;
    std::vector<std::string> titles;
    if (stream) {
        titles.push_back(innerSubtitleLanguage());
    } else {
        for (const auto& language : extSubtitleLanguageDics()) titles.push_back(language.languageName);
    }
    // Rebuilt only when the titles differ, because refreshControls() comes through here after
    // every change, even during the drag of a slider.
    if (subtitleLanguagePopUp->itemTitles() != titles) {
        subtitleLanguagePopUp->removeAllItems();
        subtitleLanguagePopUp->addItemsWithTitles(titles);
    }
    // Selected after any rebuilding, which would have lost the selection.
    subtitleLanguagePopUp->selectItemAtIndex(stream ? 0 : indexOfCurLanguage());
}

std::string DNVideoEditorController::extraSRTFilePath() const { return edit() ? edit()->extraSubtitlePath() : std::string(); }

// Takes the file over only when it holds subtitles and nothing else; a refused file leaves the
// node, the switch and the mode as they were. An accepted one also turns subtitles on and selects
// the file mode, so that the choice takes effect at once.
void DNVideoEditorController::chooseExtraSubtitleFile(const std::string& path) {
    if (!edit()) return;
    if (!isSubtitleFile(path)) {
        // The name after the last slash. Without a slash the search gives npos, and adding 1 wraps
        // to 0, so the whole text is kept.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        showMessage(MessageTopic::SubtitleFile,
                    DNFilledFormat(platform::localizedString("The subtitle file %@ cannot be read. Your other edits are kept."),
                                   {name}));
        return;
    }
    withdrawMessage(MessageTopic::SubtitleFile);
    edit()->addExtraSubtitle(path);
    setEnableVideoSubtitle(true);
    setSubtitleMode(1);
    refreshControls();
    // A DVD title draws its subtitle file with the font of the file's language: the user is asked
    // for it once the file dialog has gone.
    if (!isDVDNode_) return;
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    // A second file chosen within the delay replaces the waiting request, so the language is asked
    // for once.
    if (pendingLanguageSheet_) platform::RunLoop::main().cancel(pendingLanguageSheet_);
    pendingLanguageSheet_ = platform::RunLoop::main().performAfterDelay(kLanguageSheetDelay, [weak] {
        if (auto self = weak.lock()) {
            // Cleared first, so that a later choice does not cancel a request that has already
            // run.
            self->pendingLanguageSheet_ = 0;
            self->forceUserChooseLanguagePanel();
        }
    });
}

void DNVideoEditorController::openPanelForChooseSRTFile(platform::Control*) {
    auto open = platform::OpenPanel::openPanel();
    open->setTitle(platform::localizedString("Choose a Subtitle File"));
    open->setCanChooseFiles(true);
    open->setCanChooseDirectories(false);
    open->setAllowsMultipleSelection(false);
    // This narrows the choice by extension only; chooseExtraSubtitleFile() looks at the content.
    open->setAllowedFileTypes({"srt", "ass", "ssa", "json", "aqt", "sub"});
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    // The callback holds the dialog itself, so its path can still be read at the end, but the
    // controller only weakly: closing the editor meanwhile makes the answer count for nothing.
    open->beginSheetModalForWindow(panel.get(), [weak, open](platform::ModalResponse code) {
        auto self = weak.lock();
        if (self && code == platform::ModalResponseOK) self->chooseExtraSubtitleFile(open->path());
    });
}

// The order is relied on: setSubtitlePosition() pairs these names by index with the stored values,
// and subtitlePosition() picks from them by index.
std::vector<std::string> DNVideoEditorController::allSubtitlePosition() {
    return {platform::localizedString("Top"), platform::localizedString("Center"), platform::localizedString("Bottom")};
}

std::string DNVideoEditorController::subtitlePosition() const {
    const std::uint32_t position = edit() ? edit()->subtitlePos() : kSubtitleBottom;
    const auto names = allSubtitlePosition();
    return position == kSubtitleTop ? names[0] : position == kSubtitleCenter ? names[1] : names[2];
}

// Turns a translated title back into the stored value, the middle one into 78 for instance. A
// title that matches none leaves the node as it is.
void DNVideoEditorController::setSubtitlePosition(const std::string& position) {
    if (!edit()) return;
    const auto names = allSubtitlePosition();
    const std::uint32_t values[] = {kSubtitleTop, kSubtitleCenter, kSubtitleBottom};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (position == names[i]) edit()->setSubtitlePos(values[i]);
}

// Keeps the order of the known languages, even though the translated names may then be out of
// alphabetical order: menus and lookups share these indexes.
std::vector<DNSubtitleLanguage> DNVideoEditorController::extSubtitleLanguageDics() {
    std::vector<DNSubtitleLanguage> dics;
    for (const auto& language : DNExtSubtitleFile::extSubtitleLanguages())
        dics.push_back({platform::localizedString(language.englishName), language.code});
    return dics;
}

// Compares codes, not names, so the result does not depend on the language of the interface. An
// unknown or empty code falls back to kEnglish.
int DNVideoEditorController::indexOfCurLanguage() const {
    const std::string code = edit() ? edit()->extraSubtitleLanguage() : std::string();
    const auto dics = extSubtitleLanguageDics();
    for (std::size_t i = 0; i < dics.size(); ++i)
        if (dics[i].languageCode == code) return int(i);
    return kEnglish;
}

DNSubtitleLanguage DNVideoEditorController::curLanguageDic() const {
    // Indexed without a test, so the list must reach at least as far as the fallback index.
    return extSubtitleLanguageDics()[std::size_t(indexOfCurLanguage())];
}

// Only the code is stored; the name serves for display and is translated anew each time.
void DNVideoEditorController::setCurLanguageDic(const DNSubtitleLanguage& language) {
    if (edit()) edit()->setExtraSubtitleLanguage(language.languageCode);
}

// Runs after a delay, so the state is checked again: nothing is asked when the editor is no longer
// shown or the language sheet is already up. The menu starts at the language now stored.
void DNVideoEditorController::forceUserChooseLanguagePanel() {
    if (!shown_ || !languageChoosePanel || languageChoosePanel->isVisible()) return;
    languageChoosePopUp->selectItemAtIndex(indexOfCurLanguage());
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    // Runs however the sheet was ended. It takes the sheet off the screen and then shows the
    // language that the node now holds.
    panel->beginSheet(languageChoosePanel, [weak](platform::ModalResponse) {
        auto self = weak.lock();
        if (!self) return;
        self->languageChoosePanel->orderOut();
        self->refreshControls();
    });
}

void DNVideoEditorController::doneForceLanguageChoose(platform::Control*) {
    const auto dics = extSubtitleLanguageDics();
    const int index = languageChoosePopUp->indexOfSelectedItem();
    // Stored before the sheet is ended, because the sheet's end handler refreshes the controls
    // from the node. Without a selection the language stays as it was.
    if (index >= 0 && std::size_t(index) < dics.size()) setCurLanguageDic(dics[std::size_t(index)]);
    panel->endSheet(languageChoosePanel.get());
}
