/*
 * Picks a title's default audio stream and checks stream choices against the lists the title
 * holds. Those lists therefore have to be filled before a setting is stored or the default is
 * chosen. A new setting is adjusted in a copy, which replaces the old one only at the end, and the
 * subtitle queries tell a file from a disc stream by its type.
 */
#include "model/DNDVDTitle.h"

#include <algorithm>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLanguageNames.h"
#include "Utilities/DNSetting.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Locale.h"

namespace {

// The stream the player picks by default among those in the language; -1 when none qualifies.
int bestStreamInLanguage(const DNDVDTitle::AudioTracks& tracks, const std::string& language) {
    if (language.empty()) return -1;
    int best = -1;
    // Starting at -1 lets a stream that reports 0 channels qualify; on equal counts the earlier
    // stream stays.
    std::int32_t bestChannels = -1;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        if (!track || track->audioID() <= 0 || !DNIsPreferredLanguage(track->audioLang(), language)) continue;
        if (track->channel() <= bestChannels) continue;
        // A six-channel LPCM stream (-1) does not displace a two-channel AC-3 one (100), and
        // bestChannels then stays 2 for the streams after it.
        if (best >= 0 &&
            track->audioCodecPriority() < tracks[static_cast<std::size_t>(best)]->audioCodecPriority())
            continue;
        best = static_cast<int>(i);
        bestChannels = track->channel();
    }
    return best;
}

// Whether a stream choice names a stream of a list of `count` (or none, -1).
bool choiceFits(std::int32_t index, std::size_t count) {
    // The unsigned sum makes one test do for both ends: -1 becomes 0 and fits even an empty list,
    // 2 needs three streams, and -2 wraps to 4294967295 and is refused.
    return static_cast<std::uint32_t>(index) + 1u <= count;
}

}  // namespace

DNDVDTitle::DNDVDTitle() : setting_(std::make_shared<DNDVDTitleSetting>()) {
    setMediaType(NXMediaTypeDVDTitle);
}

void DNDVDTitle::setIsSelected(bool value) {
    // The two calls bracket the assignment, and observers are told even when the value is
    // unchanged.
    willChangeValueForKey("isSelected");
    isSelected_ = value;
    didChangeValueForKey("isSelected");
}

void DNDVDTitle::setSetting(const std::shared_ptr<DNBaseEditSetting>& setting) {
    if (!setting) return;
    std::shared_ptr<DNDVDTitleSetting> copied;
    if (auto titleSetting = std::dynamic_pointer_cast<DNDVDTitleSetting>(setting)) {
        copied = titleSetting->copyTitleSetting();
    } else {
        copied = setting_->copyTitleSetting();
        setting->copyEditsInto(*copied, true);
    }
    if (!choiceFits(copied->videoIndex(), videoTracks_.size())) copied->setVideoIndex(setting_->videoIndex());
    if (!choiceFits(copied->audioIndex(), audioTracks_.size())) copied->setAudioIndex(setting_->audioIndex());
    if (!choiceFits(copied->subtitleIndex(), subtitleTracks_.size())) {
        copied->setSubtitleEnable(setting_->subtitleEnable());
        copied->setSubtitleIndex(setting_->subtitleIndex());
    }
    setting_ = std::move(copied);
}

void DNDVDTitle::initializeTracksIndexOnDidLoadDVDTitleInfo() {
    if (audioTracks_.empty()) {
        setting_->setAudioIndex(-1);
        return;
    }
    try {
        std::string preferred = DNSetting::shareSetting()->appSetting()->audioLanguage();
        std::string system;
        auto languages = platform::Locale::preferredLanguages();
        // Cuts a regional tag to its language code: "en-US" becomes "en", while "en" stays whole.
        if (!languages.empty())
            system = languages.front().size() >= 3 ? languages.front().substr(0, 2) : languages.front();

        int chosen = bestStreamInLanguage(audioTracks_, preferred);
        if (chosen < 0 && !system.empty()) {
            // Streams carry language names, not codes, so the code is translated first; without a
            // name the second search is skipped.
            if (const char* name = DNLanguageNameForCode(system.c_str()))
                chosen = bestStreamInLanguage(audioTracks_, name);
        }
        // The list is not empty here, so 0 names a real stream, even one whose identifier kept it
        // out of both searches.
        setting_->setAudioIndex(chosen < 0 ? 0 : chosen);
    } catch (const platform::Exception&) {
        setting_->setAudioIndex(0);
    }
}

std::shared_ptr<DNDVDTExtSubtitle> DNDVDTitle::externalSubtitle() const {
    // Calling back() on an empty vector is undefined, hence the early return.
    if (subtitleTracks_.empty()) return nullptr;
    return std::dynamic_pointer_cast<DNDVDTExtSubtitle>(subtitleTracks_.back());
}

std::int32_t DNDVDTitle::innerSubtitleCount() const {
    return static_cast<std::int32_t>(
        std::count_if(subtitleTracks_.begin(), subtitleTracks_.end(),
                      [](const auto& t) { return t && !std::dynamic_pointer_cast<DNDVDTExtSubtitle>(t); }));
}
