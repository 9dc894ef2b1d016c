// The settings panel's key-value facade over the edited profile: what each bound control reads
// and writes, and which keys refresh together.
#include <array>

#include "model/DNProfileProtocol.h"
#include "panels/NXProfileController.h"
#include "panels/NXProfileResolutionText.h"
#include "panels/ProfileValueTransformers.h"
#include "platform/kit/LocalizedStrings.h"

namespace {

using OptionOf = NXOtherVideoInfoBase* (*)(const DNProfile&);

// A list option: the key of its allowed values and the key of its chosen one.
struct ListOptionKeys {
    // The key a control reads to fill its list, such as "videoCodec". Writing under it has no
    // effect, because setValueForKey takes only currentKey.
    const char* valuesKey;
    const char* currentKey;
    // Gives a non-owning pointer into the profile, null when the profile has no such option. Use
    // it only while the profile is alive.
    OptionOf option;
};

// Reading, writing and refreshing of list options go through this table, so a new row is enough to
// give an option its two keys.
const std::array<ListOptionKeys, 9> kListOptions{{
    {"videoCodec", "valueOfVideoCodec",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.videoCodec().get(); }},
    {"videoAspect", "valueOfVideoAspect",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.videoAspect().get(); }},
    {"videoFrameRate", "valueOfVideoFR",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.videoFrameRate().get(); }},
    {"videoResolution", "valueOfVideoRsltion",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.videoResolution().get(); }},
    {"audioQulity", "valueOfAudioQulity",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.audioQuality().get(); }},
    {"audioCodec", "valueOfAudioCodec",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.audioCodec().get(); }},
    {"audioSRate", "valueOfAudioSRate",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.audioSampleRate().get(); }},
    // The channel values are filtered by the entry's audio (audioChannelChoices).
    {"audioChannel", "currentChannel",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.audioChannel().get(); }},
    {"subtitleOptions", "currentSubtitleOptions",
     [](const DNProfile& p) -> NXOtherVideoInfoBase* { return p.subtitleOptions().get(); }},
}};

// Keys derived from the profile as a whole, besides the list options'.
const std::array<const char*, 14> kProfileKeys{{
    "canCustomizeResolution",
    "resolutionWidthChange",
    "resolutionHeightChange",
    "isVideoCopy",
    "videoStatusString",
    "isAudioCopy",
    "profileTitle",
    "description",
    "twopassProfileConfig",
    "enableTwopassEncode",
    "isEnableSubtitleOptions",
    "bitrateModelIndex",
    "bitrateValue",
    "canEditCVBR",
}};

// Finds the row that owns either of its two keys. isCurrent is written only on a match, so callers
// set it to false first. "valueOfAudioCodec" gives the audio codec row with isCurrent true,
// "audioCodec" the same row with false.
const ListOptionKeys* listOptionWithKey(const std::string& key, bool* isCurrent) {
    for (const auto& entry : kListOptions) {
        if (key == entry.valuesKey || key == entry.currentKey) {
            *isCurrent = key == entry.currentKey;
            return &entry;
        }
    }
    return nullptr;
}

// An empty list gives an empty array, not null, so a control can tell "no choices" from "no such
// option".
platform::Value textsValue(const std::vector<std::string>& texts) {
    platform::Array array;
    for (const auto& text : texts) array.emplace_back(text);
    return platform::Value(std::move(array));
}

// A missing text becomes a null value, which stays distinct from an empty string.
platform::Value optionalText(const std::optional<std::string>& text) {
    return text ? platform::Value(*text) : platform::Value();
}

}  // namespace

// Tells observers which other keys make a key stale. Keys tied to the main affecting key refresh
// together when setMediaNode, restoreDefaultClick or the chooser's Done announces it.
std::vector<std::string> NXProfileController::keyPathsForValuesAffectingValueForKey(
    const std::string& key) const {
    // This key also depends on the bitrate model, so choosing another model enables or disables
    // the bitrate field without a change of the whole profile.
    if (key == "canEditBitrate") return {kProfileMainAffectingKey, "bitrateModelIndex"};
    bool isCurrent = false;
    // hiddenCVBR reads a flag rather than the profile, but setMediaNode updates that flag just
    // before it announces the main key, so the same dependency serves.
    if (listOptionWithKey(key, &isCurrent) || key == "hiddenCVBR") return {kProfileMainAffectingKey};
    for (const char* profileKey : kProfileKeys) {
        if (key == profileKey) return {kProfileMainAffectingKey};
    }
    return ObservableObject::keyPathsForValuesAffectingValueForKey(key);
}

// Reads run in stages: keys kept in flags_ first, then the list options, then the single profile
// keys, and last the base class.
platform::Value NXProfileController::valueForKey(const std::string& key) const {
    if (key == "hiddenCVBR") return flags_.isDVD;
    // The sizes are handed out as text because setValueForKey parses them back from text. They
    // come from flags_, so they can be read without a profile.
    if (key == "resolutionWidthChange") return std::to_string(flags_.newWidth);
    if (key == "resolutionHeightChange") return std::to_string(flags_.newHeight);
    // From here on the keys need a profile. While the panel is detached they read as null, and the
    // base class is not asked.
    if (!parser_) return {};
    const DNProfile& p = *parser_;
    bool isCurrent = false;
    if (const auto* entry = listOptionWithKey(key, &isCurrent)) {
        const NXOtherVideoInfoBase* option = entry->option(p);
        // A profile may lack an option, and then both of its keys read as null.
        if (!option) return {};
        // The channels shown are those the output gets, within what the source has.
        if (isCurrent && key == "currentChannel")
            return optionalText(DNAudioChannelsForSource(*p.audioChannel(), sourceAudioChannels()));
        if (isCurrent) return optionalText(option->currentValue());
        // The channel list is narrowed to what the source can fill, where the other options show
        // their values unchanged.
        if (key == "audioChannel") return audioChannelChoices();
        return textsValue(option->values());
    }
    // A missing resolution option reads as false rather than null, so a control bound to the key
    // still gets a boolean.
    if (key == "canCustomizeResolution") return p.videoResolution() && p.videoResolution()->canCustom();
    if (key == "isVideoCopy") return p.isVideoCopy();
    if (key == "isAudioCopy") return p.isAudioCopy();
    if (key == "videoStatusString") {
        // Without a video codec the status says the track is disabled. With one, only a stream
        // copy has a message, and a re-encode gives an empty text.
        if (!p.videoCodec()) return platform::localizedString("Disable Video Track");
        if (p.isVideoCopy()) return platform::localizedString("Video Codec: Keep original video");
        return "";
    }
    if (key == "profileTitle") return p.title();
    if (key == "description") return p.deviceDescription();
    if (key == "twopassProfileConfig") return p.isTwoPassEncode();
    if (key == "enableTwopassEncode") return p.userEnableTwopassCode();
    if (key == "isEnableSubtitleOptions") return p.subtitleOptions() && p.subtitleOptions()->canCustom();
    if (key == "bitrateModelIndex") return bitrateModelIndex();
    if (key == "bitrateValue") return bitrateValue();
    if (key == "canEditBitrate") return bitrateModelIndex() == 1;
    if (key == "canEditCVBR") return p.videoQuality() && p.videoQuality()->canEditCVCBR();
    return ObservableObject::valueForKey(key);
}

// Stores a bound control's value and announces it. The two bitrate keys leave early because their
// setters send their own announcements.
void NXProfileController::setValueForKey(const platform::Value& value, const std::string& key) {
    if (key == "bitrateModelIndex") {
        setBitrateModelIndex(static_cast<std::int32_t>(value.toInteger()));
        return;
    }
    if (key == "bitrateValue") {
        setBitrateValue(value.toString());
        return;
    }
    if (!parser_) return;
    bool isCurrent = false;
    const auto* entry = listOptionWithKey(key, &isCurrent);
    const bool sizeKey = key == "resolutionWidthChange" || key == "resolutionHeightChange";
    // Only a list option's chosen value, the two size keys and the two-pass switch can be written.
    // Other keys are dropped before an announcement is made.
    if (!(entry && isCurrent) && !sizeKey && key != "enableTwopassEncode") return;

    willChangeValueForKey(key);
    if (entry) {
        if (NXOtherVideoInfoBase* option = entry->option(*parser_)) {
            // A null value clears the choice instead of storing an empty text.
            option->setCurrentValue(value.isNull() ? std::nullopt : std::optional(value.toString()));
            parser_->updateFlag();  // a codec may now keep the source's stream
        }
    } else if (key == "resolutionWidthChange") {
        // A typed size lives only in flags_ for now. onProfileConfigureExit writes it to the
        // profile's resolution on OK, if it is in range.
        flags_.newWidth = NXTextIntValue(value.toString());
    } else if (key == "resolutionHeightChange") {
        flags_.newHeight = NXTextIntValue(value.toString());
    } else {
        parser_->setUserEnableTwopassCode(value.toBool());
    }
    didChangeValueForKey(key);
    // The advised bitrate depends on the output size, so this has to follow the storing of the new
    // size or resolution.
    if (sizeKey || key == "valueOfVideoRsltion") rebuildBitrateListForConstantModel();
}

platform::Value NXProfileController::audioChannelChoices() const {
    if (!parser_ || !parser_->audioChannel()) return {};
    return textsValue(DNAudioChannelChoicesForSource(*parser_->audioChannel(), sourceAudioChannels()));
}

std::int32_t NXProfileController::sourceAudioChannels() const {
    // A dynamic_cast of a null pointer gives null, so a detached panel and an entry without the
    // protocol take the same path.
    auto* holder = dynamic_cast<DNProfileProtocol*>(mediaNode_.get());
    // Without an entry nothing limits the choice.
    return holder ? holder->audioChannelOfSelectTrack() : 0;
}

// Reads as 0, the variable model, when the profile or its quality option is missing. A nonzero
// result therefore proves that both exist, and bitrateValue and setBitrateValue rely on that
// before they dereference them.
std::int32_t NXProfileController::bitrateModelIndex() const {
    if (!parser_ || !parser_->videoQuality()) return 0;
    return parser_->videoQuality()->curBitrateModel();
}

void NXProfileController::setBitrateModelIndex(std::int32_t model) {
    willChangeValueForKey("bitrateModelIndex");
    if (parser_ && parser_->videoQuality()) {
        parser_->videoQuality()->setCurBitrateModel(model);
        if (model == 0) {
            // Nothing is stored here. The pair makes observers read bitrateValue again, which now
            // gives the smart match text instead of a number.
            willChangeValueForKey("bitrateValue");
            didChangeValueForKey("bitrateValue");
        } else if (model == 1) {
            // The constant model needs its choices and a recommended value, and the rebuild
            // provides both.
            rebuildBitrateChoooseList();
        }
    }
    didChangeValueForKey("bitrateModelIndex");
}

// The unit is added only for display: a stored "4000" reads as "4000K", and a missing value as "K"
// alone.
std::string NXProfileController::bitrateValue() const {
    if (bitrateModelIndex() == 0) return kSmartMatchPrefix;
    return parser_->videoQuality()->currentValue().value_or("") + "K";
}

void NXProfileController::setBitrateValue(const std::string& text) {
    if (bitrateModelIndex() != 1) return;
    std::string value = text;
    // Undoes the suffix added by bitrateValue, so "4000K" is stored as "4000". One capital K at
    // the end is removed, and text without it is stored as typed.
    if (!value.empty() && value.back() == 'K') value.pop_back();
    willChangeValueForKey("bitrateValue");
    parser_->videoQuality()->setCurrentValue(value);
    didChangeValueForKey("bitrateValue");
}
