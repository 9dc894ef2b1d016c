// What the DVD title row shows for its title, and the track choices it writes to the title's
// setting.
#include <typeinfo>

#include <fmt/format.h>

#include "Utilities/Utilities.h"
#include "controls/BundleImage.h"
#include "controls/DNShownLanguageName.h"
#include "model/DNDVDNode.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellTrackMenu.h"
#include "tableView/DNDVDTitleCell.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

// What a DVD's profile (major class 1, by profile class) leaves the user to choose.
constexpr std::int32_t DiscBackupMajorClass = 1;
// Read together with the major class in enablePopUpsForProfile: classes 3 and 5 turn both track
// pop-ups off, class 4 only the subtitle one, and other classes leave both on.
constexpr std::int32_t TitleCopyProfileClass = 3;
constexpr std::int32_t NoSubtitleChoiceProfileClass = 4;
constexpr std::int32_t StreamCopyProfileClass = 5;

// The volume setting that counts as no edit; 99 or 101 already puts up the edit button's active
// pictures.
constexpr std::uint32_t UnchangedVolume = 100;

// The element at the index, or null when the index names none.
template <class Tracks>
typename Tracks::value_type trackAt(const Tracks& tracks, std::int32_t index) {
    // Settings use -1 for no track, and a stored index can lie past the end of the list. With two
    // tracks, 0 and 1 give an element, while -1 and 2 give null.
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return nullptr;
    return tracks[static_cast<std::size_t>(index)];
}

}  // namespace

// Null when the row has no node or one that is not a DVD title, so callers test the result before
// using it.
std::shared_ptr<DNDVDTitle> DNDVDTitleCell::titleNode() const {
    return std::dynamic_pointer_cast<DNDVDTitle>(data());
}

// Giving the row the node it already observes keeps the registration and only refills the views.
// For another node the old observer goes first, since observedNode_ and selectionObserver_ hold
// one registration at a time.
void DNDVDTitleCell::setData(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (node != observedNode_.lock()) {
        stopObservingNode();
        if (const auto title = std::dynamic_pointer_cast<DNDVDTitle>(node)) {
            std::weak_ptr<DNDVDTitleCell> weak = self();
            // The callback holds the row weakly, so the registration does not keep it alive. It
            // asks for the current title when it fires instead of capturing one.
            selectionObserver_ = title->addObserver("isSelected", [weak](const std::string&) {
                const auto row = weak.lock();
                const auto shown = row ? row->titleNode() : nullptr;
                if (shown) row->check_->setState(shown->isSelected() ? OnState : OffState);
            });
            // Set only after a successful cast, so a node that is not a title leaves nothing
            // observed. The weak pointer is what stopObservingNode later uses to reach the title.
            observedNode_ = node;
        }
    }
    // Must come before the refill, because updateCellContent finds its title through data().
    DNCell::setData(node);
    updateCellContent();
}

// Can be called repeatedly: setData, removeFromSuperview and the destructor all come here, and
// once observedNode_ is empty there is no observer left to remove. A later setData then registers
// afresh, even for the same title.
void DNDVDTitleCell::stopObservingNode() {
    if (const auto node = observedNode_.lock()) node->removeObserver(selectionObserver_);
    selectionObserver_ = 0;
    observedNode_.reset();
}

void DNDVDTitleCell::removeFromSuperview() {
    stopObservingNode();
    DNCell::removeFromSuperview();
}

// Refills everything from the title and its setting, so it can run at any time, as after a
// subtitle file is asked for. Without a title the views keep what they showed.
void DNDVDTitleCell::updateCellContent() {
    const auto title = titleNode();
    if (!title) return;
    // The index counts from zero and the label from one: index 0 shows as 1.
    titleName_->setStringValue(
        DNFilledFormat(localizedString("title %d"), {std::to_string(title->index() + 1)}));
    titleName_->sizeToFit();
    check_->setState(title->isSelected() ? OnState : OffState);
    showTimeRange(*title);
    showResolution(*title);
    fillAudioTracks(*title);
    fillSubtitleTracks(*title);
    // Follows both fills because the widths are measured from the titles of the selected items.
    layoutTrackPopUps();
    showEditState(*title);
    enablePopUpsForProfile(*title);
    // Also chooses the background again, as the new title may be the main one.
    setNeedsDisplay(true);
}

// Without trimming the range is the whole title: a length of 3600 gives 0 to 3600. With it, both
// ends come from the setting, which is handed the length.
void DNDVDTitleCell::showTimeRange(const DNDVDTitle& title) {
    const auto& setting = *title.setting();
    const std::int32_t length = title.length();
    std::int32_t start = 0, end = length;
    if (setting.trimEnable()) {
        start = setting.trimStartSecond(length);
        end = setting.trimEndSecond(length);
    }
    // The times keep their colours and take the label's font, centred in it.
    const AttributedString times = DNTrimRangeAttributedString(start, end, length);
    AttributedString range;
    // Each run is taken by copy so that its font can be replaced while its other attributes stay.
    for (TextRun run : times.runs()) {
        run.attributes.font = titleDuration_->font();
        range.append(run.text, run.attributes);
    }
    range.setAlignment(TextAlignment::Center);
    titleDuration_->setAttributedStringValue(range);
}

void DNDVDTitleCell::showResolution(const DNDVDTitle& title) {
    const auto video = trackAt(title.videoTracks(), title.setting()->videoIndex());
    if (!video) {
        titleResolution_->setStringValue("");
        return;
    }
    const DNSize size = video->videoResolution();
    const DNSize aspect = video->videoAspect();
    // Whole numbers without decimals, such as 720x480(4:3).
    titleResolution_->setStringValue(
        fmt::format("{:.0f}x{:.0f}({:.0f}:{:.0f})", size.width, size.height, aspect.width, aspect.height));
}

void DNDVDTitleCell::fillAudioTracks(const DNDVDTitle& title) {
    audioTracks_->removeAllItems();
    const auto& tracks = title.audioTracks();
    // One item for each track, in track order, so an item's position is also its track's index.
    // The selection below and onAudioTrackDidChanged depend on this.
    for (std::size_t position = 0; position < tracks.size(); ++position) {
        const auto& track = *tracks[position];
        DNCellAddTrackItem(*audioTracks_,
                           fmt::format("{} [{}] {}ch", track.audioCodec(),
                                       DNShownLanguageName(track.audioLang()), track.channel()),
                           static_cast<int>(position));
    }
    if (tracks.empty()) {
        // The tag makes onAudioTrackDidChanged ignore this placeholder, so it is not stored as
        // track 0.
        DNCellAddTrackItem(*audioTracks_, localizedString("No Audio"), DNTrackMenuTagNone);
        return;
    }
    const std::int32_t index = title.setting()->audioIndex();
    audioTracks_->selectItemAtIndex(trackAt(tracks, index) ? index : -1);
}

void DNDVDTitleCell::fillSubtitleTracks(const DNDVDTitle& title) {
    subtitleTracks_->removeAllItems();
    const auto& tracks = title.subtitleTracks();
    bool hasDiscSubtitle = false;
    for (std::size_t position = 0; position < tracks.size(); ++position) {
        const auto& track = *tracks[position];
        // A disc's stream is named by its language; a subtitle file loaded beside the disc by its
        // file's name, and it has no forced subtitles to offer.
        const bool discStream = typeid(track) == typeid(DNDVDTSubtitle);
        // typeid compares the exact class: a track of a class derived from DNDVDTSubtitle would be
        // named as a file.
        const std::string name =
            discStream ? DNShownLanguageName(track.subtitleName()) : track.subtitleName();
        // Tracks go in before the separator and commands, so their positions match their indexes.
        // Two tracks with a disc stream give tracks at 0 and 1, the separator at 2, then forced,
        // load and disabled at 3 to 5.
        DNCellAddTrackItem(
            *subtitleTracks_,
            DNFilledFormat(localizedString("Track%d [%@]"), {std::to_string(position + 1), name}),
            static_cast<int>(position));
        if (discStream) hasDiscSubtitle = true;
    }
    if (tracks.empty()) {
        DNCellAddTrackItem(*subtitleTracks_, localizedString("No Subtitle"), DNTrackMenuTagNone);
        DNCellAddTrackItem(*subtitleTracks_, localizedString("Load Subtitle..."), DNTrackMenuTagLoadSubtitle);
    } else {
        if (hasDiscSubtitle) {
            subtitleTracks_->menu()->addItem(MenuItem::separatorItem());
            DNCellAddTrackItem(*subtitleTracks_, localizedString("Forced Subtitle"),
                               DNDVDTitleMenuTagForcedSubtitle);
        }
        DNCellAddTrackItem(*subtitleTracks_, localizedString("Load Subtitle..."), DNTrackMenuTagLoadSubtitle);
        DNCellAddTrackItem(*subtitleTracks_, localizedString("Disabled Subtitle"),
                           DNTrackMenuTagDisableSubtitle);
    }

    const auto& setting = *title.setting();
    const std::int32_t index = setting.subtitleIndex();
    if (index < 0) {
        // Forced subtitles asked of a title without disc subtitles mean no subtitles; without
        // tracks the first item stays selected.
        if (!setting.forceSubOnly() || !subtitleTracks_->selectItemWithTag(DNDVDTitleMenuTagForcedSubtitle))
            subtitleTracks_->selectItemWithTag(DNTrackMenuTagDisableSubtitle);
    } else {
        // The check keeps a stale index off the commands: with two tracks, index 2 would otherwise
        // name the item that follows them.
        subtitleTracks_->selectItemAtIndex(trackAt(tracks, index) ? index : -1);
    }
}

void DNDVDTitleCell::showEditState(const DNDVDTitle& title) {
    const auto& setting = *title.setting();
    // Choosing a subtitle track or forced subtitles sets subtitleEnable, so either one counts
    // here; the audio track choice does not.
    showEditImages(setting.volume() != UnchangedVolume || setting.subtitleEnable() || setting.trimEnable() ||
                   setting.cropEnable());
}

void DNDVDTitleCell::showEditImages(bool edited) {
    const std::string stem = std::string("title_celll_edit_") + (edited ? "active" : "inactive");
    const Image normal = controls::bundleImageNamed(stem + "_nor.png");
    edit_->setImage(normal);
    edit_->setNormalImage(normal);
    edit_->setHighlightImage(controls::bundleImageNamed(stem + "_on.png"));
    edit_->setAlternateImage(controls::bundleImageNamed(stem + "_down.png"));
}

// Sets both pop-ups on every update, so they come back on when the profile no longer restricts
// them. A title without a DVD parent or profile keeps both on.
void DNDVDTitleCell::enablePopUpsForProfile(const DNDVDTitle& title) {
    bool audio = true, subtitle = true;
    const auto dvd = std::dynamic_pointer_cast<DNDVDNode>(title.parent());
    const auto profile = dvd ? dvd->profile() : nullptr;
    if (profile && profile->majorClassID() == DiscBackupMajorClass) {
        switch (profile->profileClassID()) {
            case TitleCopyProfileClass:
            case StreamCopyProfileClass:
                audio = subtitle = false;
                break;
            case NoSubtitleChoiceProfileClass:
                subtitle = false;
                break;
            default:
                break;
        }
    }
    audioTracks_->setEnabled(audio);
    subtitleTracks_->setEnabled(subtitle);
}

// The layout comes first, as the new choice may need another width even when nothing is written.
void DNDVDTitleCell::onAudioTrackDidChanged() {
    layoutTrackPopUps();
    const auto title = titleNode();
    const auto item = audioTracks_->selectedItem();
    if (!title || !item || item->tag() == DNTrackMenuTagNone) return;
    // The disc builders read the choice as the track's position among the title's tracks.
    title->setting()->setAudioIndex(audioTracks_->indexOfSelectedItem());
}

// Index, enable and forced flags are written together, since fillSubtitleTracks and showEditState
// read them back to show the choice.
void DNDVDTitleCell::onSubtitleTrackDidChanged() {
    layoutTrackPopUps();
    const auto title = titleNode();
    const auto item = subtitleTracks_->selectedItem();
    if (!title || !item) return;
    auto& setting = *title->setting();
    switch (item->tag()) {
        case DNTrackMenuTagNone:
            return;
        case DNTrackMenuTagDisableSubtitle:
            setting.setSubtitleIndex(-1);
            setting.setSubtitleEnable(false);
            setting.setForceSubOnly(false);
            break;
        // Forced subtitles name no track: index -1 with the forced flag set is what
        // fillSubtitleTracks turns back into this item.
        case DNDVDTitleMenuTagForcedSubtitle:
            setting.setForceSubOnly(true);
            setting.setSubtitleIndex(-1);
            setting.setSubtitleEnable(true);
            break;
        case DNTrackMenuTagLoadSubtitle:
            setting.setForceSubOnly(false);
            sendToList(&NXMediaTableView::cellEditLoadExtSubtitle);
            // The pop-up shows the choice that stands, or the file that came meanwhile.
            updateCellContent();
            // No edit state is needed here, as the refill has just shown it.
            return;
        default:
            setting.setForceSubOnly(false);
            // The item's position serves as the track index because the tracks head the menu.
            setting.setSubtitleIndex(subtitleTracks_->indexOfSelectedItem());
            setting.setSubtitleEnable(true);
            break;
    }
    // Subtitles on count as an edit of the title.
    showEditState(*title);
}
