/*
 * Reads, writes and copies the options of a profile. For a list option the base part is parsed
 * first, then the values under the key that the subclass names in keyForValues();
 * valuesIntoDictionary() writes under the same key, so a written option can be parsed again. Each
 * copyWithZone() makes an object of its own class and has the shared helpers fill it.
 */
#include "convertAndProfile/profiles/NXProfileInfoBase.h"

#include "convertAndProfile/profiles/NXProfileListOptions.h"

namespace {

// Keeps an absent value apart from an empty text; valuesIntoDictionary() writes "DefaultValue" for
// the second but not for the first.
std::optional<std::string> optionalText(const platform::Value& value) {
    if (value.isNull()) return std::nullopt;
    return value.toString();
}

}  // namespace

bool NXProfileInfoBase::parserValueFromDictionary(const platform::Value& dictionary) {
    canCustom_ = dictionary["Customizable"].toBool();
    currentValue_ = optionalText(dictionary["DefaultValue"]);
    return true;
}

// A field added to the base class must be copied here too, or every copied option silently loses
// it.
void NXProfileInfoBase::copyBaseInto(NXProfileInfoBase& copy) const {
    copy.currentValue_ = currentValue_;
    copy.canCustom_ = canCustom_;
}

bool NXOtherVideoInfoBase::parserValueFromDictionary(const platform::Value& dictionary) {
    NXProfileInfoBase::parserValueFromDictionary(dictionary);
    // Parsing an option a second time replaces its list and does not append to it.
    values_.clear();
    for (const platform::Value& value : dictionary[keyForValues()].arrayValue()) {
        values_.push_back(value.toString());
    }
    return true;
}

platform::Value NXOtherVideoInfoBase::valuesIntoDictionary() const {
    platform::Array list(values_.begin(), values_.end());
    platform::Value dictionary = platform::Value::dictionary();
    dictionary.set(keyForValues(), platform::Value(std::move(list)));
    // The flag goes out as text and comes back through toBool() in parserValueFromDictionary().
    dictionary.set("Customizable", canCustom_ ? "1" : "0");
    if (currentValue_) dictionary.set("DefaultValue", *currentValue_);
    return dictionary;
}

void NXOtherVideoInfoBase::copyListInto(NXOtherVideoInfoBase& copy) const {
    copyBaseInto(copy);
    copy.values_ = values_;
}

std::string NXVideoFrameRate::keyForValues() const {
    return "FrameRates";
}

// The copy must be made as this very class: NXCopyOption() casts the result back with
// static_pointer_cast, which checks nothing.
std::shared_ptr<NXProfileInfoBase> NXVideoFrameRate::copyWithZone() const {
    auto copy = std::make_shared<NXVideoFrameRate>();
    copyListInto(*copy);
    return copy;
}

std::string NXVideoCodec::keyForValues() const {
    return "VideoCodecs";
}

std::shared_ptr<NXProfileInfoBase> NXVideoCodec::copyWithZone() const {
    auto copy = std::make_shared<NXVideoCodec>();
    copyListInto(*copy);
    return copy;
}

std::string NXVideoResolution::keyForValues() const {
    return "Resolutions";
}

std::shared_ptr<NXProfileInfoBase> NXVideoResolution::copyWithZone() const {
    auto copy = std::make_shared<NXVideoResolution>();
    copyListInto(*copy);
    return copy;
}

std::string NXVideoAspect::keyForValues() const {
    return "AspectRatios";
}

std::shared_ptr<NXProfileInfoBase> NXVideoAspect::copyWithZone() const {
    auto copy = std::make_shared<NXVideoAspect>();
    copyListInto(*copy);
    return copy;
}

// The entries are bit rates; profileSummary() shows the current one, with "kbps" after it unless
// it begins with "Smart Match".
std::string NXAudioQuality::keyForValues() const {
    return "AudioBitrates";
}

std::shared_ptr<NXProfileInfoBase> NXAudioQuality::copyWithZone() const {
    auto copy = std::make_shared<NXAudioQuality>();
    copyListInto(*copy);
    return copy;
}

std::string NXAudioSampleRate::keyForValues() const {
    return "SampleRates";
}

std::shared_ptr<NXProfileInfoBase> NXAudioSampleRate::copyWithZone() const {
    auto copy = std::make_shared<NXAudioSampleRate>();
    copyListInto(*copy);
    return copy;
}

std::string NXAudioCodec::keyForValues() const {
    return "AudioCodecs";
}

std::shared_ptr<NXProfileInfoBase> NXAudioCodec::copyWithZone() const {
    auto copy = std::make_shared<NXAudioCodec>();
    copyListInto(*copy);
    return copy;
}

// The entries are texts that DNAudioChannelChoicesForSource() reads as channel counts.
std::string NXAudioChannel::keyForValues() const {
    return "AllowChannels";
}

std::shared_ptr<NXProfileInfoBase> NXAudioChannel::copyWithZone() const {
    auto copy = std::make_shared<NXAudioChannel>();
    copyListInto(*copy);
    return copy;
}

std::string NXSubtitleOptions::keyForValues() const {
    return "SubtitleBurnOptionsValue";
}

std::shared_ptr<NXProfileInfoBase> NXSubtitleOptions::copyWithZone() const {
    auto copy = std::make_shared<NXSubtitleOptions>();
    copyListInto(*copy);
    return copy;
}

// Makes a new object at each call, so a profile may change its option without altering another's.
std::shared_ptr<NXSubtitleOptions> NXSubtitleOptions::defaultOptions() {
    auto options = std::make_shared<NXSubtitleOptions>();
    options->setCanCustom(false);
    options->setCurrentValue("NO");
    options->setValues({"YES", "NO"});
    return options;
}
