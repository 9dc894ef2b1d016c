/*
 * Turns property-list dictionaries into profile objects and back, with one key layout for files
 * and archives. Loading a file, resetting and decoding all lead to loadValueFromDictionary, which
 * fills the fields and then has updateFlag derive the stream-copy flags. archive2Dictionary is the
 * reverse and feeds both the keyed coder and saved custom files, so a key changed on one side must
 * change on the other. Decoding restores the profile path before anything else, because an archive
 * of a different version is answered by reloading that file.
 */
#include "convertAndProfile/profiles/NXProfileParser.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <mutex>

#include "Utilities/DNLogger.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

namespace {

// Holds the path below the bundle with its leading slash, so decoding can append it to the bundle
// path without adding a separator.
constexpr const char* kRelatedPathKey = "Profile_Related_Path";
// Stored archives are matched by this exact spelling. With another key their version would not be
// found and they would fall back to the values of the profile's file.
constexpr const char* kVersionKey = "KeloVideoZadodededProfileVersion";

// Clamps instead of letting the narrowing wrap: 3,000,000,000 becomes 2,147,483,647.
std::int32_t int32Value(const platform::Value& value) {
    std::int64_t v = value.toInteger();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A missing text becomes an empty string, which archive2Dictionary leaves out again, so absent
// keys stay absent over a round trip.
std::string textValue(const platform::Value& value) {
    return value.isNull() ? std::string() : value.toString();
}

// The fallback key counts only when the first is null; an empty text under the first key still
// wins. The result is a reference, so use it while the dictionary is alive.
const platform::Value& firstPresent(const platform::Value& dictionary, const char* key,
                                    const char* fallback) {
    const platform::Value& value = dictionary[key];
    return value.isNull() ? dictionary[fallback] : value;
}

// A plain string serves every language. With {"en": "Phone", "de": "Telefon"} and the interface
// key "fr" the result is "Phone"; an entry that is not a string is treated like a missing one.
std::string localizedText(const platform::Value& texts) {
    if (texts.isString()) return texts.string();
    if (!texts.isDictionary()) return {};
    const platform::Value& chosen = texts[DNUILanguageKey()];
    if (chosen.isString()) return chosen.string();
    const platform::Value& english = texts["en"];
    return english.isString() ? english.string() : std::string();
}

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

// A null option writes no key at all, so the archive does not claim an option the profile lacks.
void setOption(platform::Value& dictionary, const char* key,
               const std::shared_ptr<NXProfileInfoBase>& option) {
    if (option) dictionary.set(key, option->valuesIntoDictionary());
}

}  // namespace

std::shared_ptr<NXProfileParser> NXProfileParser::parserFromContentOfFile(const std::string& path) {
    auto profile = std::make_shared<NXProfileParser>();
    profile->setProfilePath(path);
    // The result is dropped here; a caller that must know whether the file was read has to call
    // loadValueFromFile itself.
    profile->loadValueFromFile(path);
    return profile;
}

bool NXProfileParser::loadValueFromFile(const std::string& path) {
    // Stored before the read, so a failed load still leaves a path that resetValue can try again.
    profilePath_ = path;
    std::optional<platform::Value> contents = platform::PropertyList::readFile(path);
    if (!contents || !contents->isDictionary()) return false;
    return loadValueFromDictionary(*contents);
}

// Leaves profilePath_ alone, which lets initWithCoder set the path first and then load the
// archived values over the other fields.
bool NXProfileParser::loadValueFromDictionary(const platform::Value& dictionary) {
    if (!dictionary.isDictionary()) return false;
    GlobalID_ = int32Value(dictionary["ID"]);
    // Profile files may use the plural or the singular key, and the plural wins when both exist.
    // The archive writes the singular.
    internationalTitles_ = firstPresent(dictionary, "Titles", "Title");
    internationalDescription_ = firstPresent(dictionary, "Descriptions", "Description");
    iconID_ = textValue(dictionary["IconID"]);
    isCustomFormat_ = dictionary["CustomFormat"].toBool();
    isToiTunes_ = dictionary["ToiTunes"].toBool();
    isKeepChapters_ = dictionary["KeepChapters"].toBool();
    isRecommend_ = dictionary["Recommend"].toBool();
    fileFormat_ = textValue(dictionary["FileFormat"]);
    fileNameSuffix_ = textValue(dictionary["FileNameSuffix"]);
    isTwoPassEncode_ = dictionary["TwoPassEncode"].toBool();
    isUseVBR_ = dictionary["UseVBR"].toBool();
    argvAssembler_ = textValue(dictionary["ArgvAssembler"]);
    version_ = textValue(dictionary["Version"]);
    // Stored as read: the bitrate's current value comes from the option's own "DefaultValue".
    qualityPhase_ = int32Value(dictionary["QualityPhase"]);

    videoQuality_ = NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(dictionary["VideoQuality"]);
    videoFrameRate_ = NXProfileInfoBase::objectWithDictonary<NXVideoFrameRate>(dictionary["VideoFrameRate"]);
    videoCodec_ = NXProfileInfoBase::objectWithDictonary<NXVideoCodec>(dictionary["VideoCodec"]);
    videoResolution_ =
        NXProfileInfoBase::objectWithDictonary<NXVideoResolution>(dictionary["VideoResolution"]);
    videoAspect_ = NXProfileInfoBase::objectWithDictonary<NXVideoAspect>(dictionary["VideoAspect"]);
    audioQuality_ = NXProfileInfoBase::objectWithDictonary<NXAudioQuality>(dictionary["AudioQuality"]);
    audioSampleRate_ =
        NXProfileInfoBase::objectWithDictonary<NXAudioSampleRate>(dictionary["AudioSampleRate"]);
    audioCodec_ = NXProfileInfoBase::objectWithDictonary<NXAudioCodec>(dictionary["AudioCodec"]);
    audioChannel_ = NXProfileInfoBase::objectWithDictonary<NXAudioChannel>(dictionary["AudioChannel"]);
    subtitleOptions_ =
        NXProfileInfoBase::objectWithDictonary<NXSubtitleOptions>(dictionary["SubtitleBurnOption"]);
    // Because of this default, an archive made after a load has a "SubtitleBurnOption" entry even
    // when the file had none.
    if (!subtitleOptions_) subtitleOptions_ = NXSubtitleOptions::defaultOptions();

    // Has to follow the codec options above, since the copy flags are derived from them.
    updateFlag();
    return true;
}

bool NXProfileParser::resetValue() {
    // The argument is the member itself, so loadValueFromFile assigns the string to itself, which
    // leaves it unchanged.
    return loadValueFromFile(profilePath_);
}

platform::Value NXProfileParser::archive2Dictionary() const {
    platform::Value dictionary = platform::Value::dictionary();
    // The character after the prefix must be a slash, so a bundle at /Apps/Tool does not claim
    // /Apps/Tool2/a.plist. The size comparison comes first and keeps that index inside the path.
    const std::string& bundlePath = platform::Bundle::main().bundlePath();
    // Relative to the bundle, so that a stored profile still finds its file after the program moved.
    if (!bundlePath.empty() && profilePath_.size() > bundlePath.size() &&
        profilePath_.compare(0, bundlePath.size(), bundlePath) == 0 &&
        profilePath_[bundlePath.size()] == '/') {
        // For the bundle /Apps/Tool.app, the path /Apps/Tool.app/Resources/a.plist is stored as
        // /Resources/a.plist. A profile outside the bundle gets no such key.
        dictionary.set(kRelatedPathKey, profilePath_.substr(bundlePath.size()));
    }
    dictionary.set(kVersionKey, kArchiveVersion);
    dictionary.set("ID", std::to_string(GlobalID_));
    if (!internationalTitles_.isNull()) dictionary.set("Title", internationalTitles_);
    if (!internationalDescription_.isNull()) dictionary.set("Description", internationalDescription_);
    if (!iconID_.empty()) dictionary.set("IconID", iconID_);
    dictionary.set("CustomFormat", flagText(isCustomFormat_));
    dictionary.set("ToiTunes", flagText(isToiTunes_));
    dictionary.set("Recommend", flagText(isRecommend_));
    dictionary.set("KeepChapters", flagText(isKeepChapters_));
    if (!fileFormat_.empty()) dictionary.set("FileFormat", fileFormat_);
    if (!fileNameSuffix_.empty()) dictionary.set("FileNameSuffix", fileNameSuffix_);
    dictionary.set("TwoPassEncode", flagText(isTwoPassEncode_));
    dictionary.set("UseVBR", flagText(isUseVBR_));
    if (!argvAssembler_.empty()) dictionary.set("ArgvAssembler", argvAssembler_);
    if (!version_.empty()) dictionary.set("Version", version_);
    dictionary.set("QualityPhase", qualityPhase_);
    setOption(dictionary, "VideoQuality", videoQuality_);
    setOption(dictionary, "VideoFrameRate", videoFrameRate_);
    setOption(dictionary, "VideoCodec", videoCodec_);
    setOption(dictionary, "VideoResolution", videoResolution_);
    setOption(dictionary, "VideoAspect", videoAspect_);
    setOption(dictionary, "AudioQuality", audioQuality_);
    setOption(dictionary, "AudioCodec", audioCodec_);
    setOption(dictionary, "AudioSampleRate", audioSampleRate_);
    setOption(dictionary, "AudioChannel", audioChannel_);
    setOption(dictionary, "SubtitleBurnOption", subtitleOptions_);
    return dictionary;
}

// Saving does not change profilePath_, so a later resetValue still reads the file the profile came
// from, not the one written here.
bool NXProfileParser::saveCustomProfileToContentOfPath(const std::string& path) const {
    return platform::PropertyList::writeFile(path, archive2Dictionary());
}

void NXProfileParser::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeValue(archive2Dictionary(), kArchiveKey);
}

bool NXProfileParser::initWithCoder(const platform::KeyedUnarchiver& coder) {
    platform::Value archived = coder.decodeValueForKey(kArchiveKey);
    if (!archived.isDictionary()) return false;
    // Done before the version check because the fallback at the end needs the path. Without the
    // key the object keeps the path it had, which is empty for a new profile.
    if (archived.contains(kRelatedPathKey)) {
        profilePath_ = platform::Bundle::main().bundlePath() + archived[kRelatedPathKey].toString();
    }
    if (archived[kVersionKey].isNumber() || archived[kVersionKey].isString()) {
        // Matching archives end here without reading the profile's file, so changed option values
        // survive.
        if (archived[kVersionKey].toInteger() == kArchiveVersion) return loadValueFromDictionary(archived);
    }
    // Any other version, or none, discards the archived values in favour of the file's; with no
    // path there is nothing to load and decoding fails.
    return !profilePath_.empty() && loadValueFromFile(profilePath_);
}

// The option setters go through NXCopyOption, so the two profiles do not share option objects. A
// new field must be added here as well as to loading and archiving.
void NXProfileParser::copyInto(NXProfileParser& copy) const {
    copy.setProfilePath(profilePath_);
    copy.setGlobalID(GlobalID_);
    copy.setInternationalTitles(internationalTitles_);
    copy.setInternationalDescription(internationalDescription_);
    copy.setIconID(iconID_);
    copy.setCustomFormat(isCustomFormat_);
    copy.setToiTunes(isToiTunes_);
    copy.setKeepChapters(isKeepChapters_);
    copy.setRecommend(isRecommend_);
    copy.setFileFormat(fileFormat_);
    copy.setFileNameSuffix(fileNameSuffix_);
    copy.setTwoPassEncode(isTwoPassEncode_);
    copy.setUseVBR(isUseVBR_);
    copy.setArgvAssembler(argvAssembler_);
    copy.setVersion(version_);
    // Set before the copy has a bitrate option, so the copied current bitrate is kept.
    copy.setQualityPhase(qualityPhase_);
    copy.setAudioChannel(audioChannel_);
    copy.setVideoQuality(videoQuality_);
    copy.setVideoFrameRate(videoFrameRate_);
    copy.setVideoCodec(videoCodec_);
    copy.setVideoResolution(videoResolution_);
    copy.setVideoAspect(videoAspect_);
    copy.setAudioQuality(audioQuality_);
    copy.setAudioSampleRate(audioSampleRate_);
    copy.setAudioCodec(audioCodec_);
    copy.setSubtitleOptions(subtitleOptions_);
    // The codec setters do not touch the copy flags, so without this call the copy would keep its
    // initial false values.
    copy.updateFlag();
}

// Creates exactly this class; a subclass needs its own override that builds its type and calls
// copyInto, or its copies lose the derived part.
std::shared_ptr<NXProfileParser> NXProfileParser::copyWithZone() const {
    auto copy = std::make_shared<NXProfileParser>();
    copyInto(*copy);
    return copy;
}

std::string NXProfileParser::title() const {
    return localizedText(internationalTitles_);
}

std::string NXProfileParser::deviceDescription() const {
    return localizedText(internationalDescription_);
}

// With phases 1500, 2500 and 4000, phase 1 makes 2500 the current bitrate. Phase 5 is stored too,
// but the bitrate stays as it was.
void NXProfileParser::setQualityPhase(std::int32_t phase) {
    qualityPhase_ = phase;
    if (!videoQuality_) return;
    const platform::Value& phases = videoQuality_->videoBitratePhases();
    if (!phases.isArray() || phase < 0 || static_cast<std::size_t>(phase) >= phases.size()) return;
    // Changes the option object in place, so holders of the pointer from videoQuality() see the
    // new bitrate.
    videoQuality_->setCurrentValue(phases[static_cast<std::size_t>(phase)].toString());
}

std::string NXProfileParser::description() const {
    return fmt::format("<{}: GlobalID {}, title \"{}\", description \"{}\", {} sample rates>",
                       archiveClassName(), GlobalID_, title(), deviceDescription(),
                       audioSampleRate_ ? audioSampleRate_->values().size() : 0);
}
