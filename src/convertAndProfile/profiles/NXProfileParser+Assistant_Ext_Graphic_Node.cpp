// Values derived from a profile's option texts: category numbers, copy flags, sizes, rates and the
// one-line summary, plus the plain text derivations the argument builders share.
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/NXProfileParser.h"

namespace {

// Written in lower case because most comparisons lower the option's text first.
constexpr const char* kKeepOrigin = "keep origin";
constexpr DNSize kFallbackResolution{720, 480};

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of other
// UTF-8 characters pass through.
std::string lowercased(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Splits as the platform's component splitting does: "a" gives one part, "axb" two, "x" two empty ones.
std::vector<std::string> components(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at start again and again without moving on, and the loop
    // would never end.
    if (separator.empty()) return {text};
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(separator, start)) != std::string::npos;
         start = found + separator.size()) {
        parts.push_back(text.substr(start, found - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::int64_t integerValue(const std::string& text) {
    return platform::Value(text).toInteger(0);
}

double decimalValue(const std::string& text) {
    return platform::Value(text).toReal(0);
}

std::string joined(const std::vector<std::string>& values, const char* separator) {
    std::string result;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) result += separator;
        result += values[i];
    }
    return result;
}

// Guards the function held by translator(); lock it before touching that one.
std::mutex& translatorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<std::string(const std::string&)>& translator() {
    static std::function<std::string(const std::string&)> function;
    return function;
}

// A channel count text's number; 0 for one without ("keep origin").
long channelCountOf(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// A source count below 1 sets no limit. With 2 source channels "2" fits and "6" does not; a text
// without a number counts as 0 and so fits.
bool sourceFills(const std::string& channels, std::int32_t sourceChannels) {
    return sourceChannels < 1 || channelCountOf(channels) <= sourceChannels;
}

}  // namespace

// GlobalID packs three numbers in decimal: 12034005 has major class 12, secondary class 34 and
// profile number 5.
std::int32_t NXProfileParser::majorClassID() const {
    return GlobalID() / 1000000;
}

std::int32_t NXProfileParser::secondaryClassID() const {
    // For 12034005 this is 12034 - 12 * 1000 = 34.
    return GlobalID() / 1000 - (GlobalID() / 1000000) * 1000;
}

std::int32_t NXProfileParser::profileClassID() const {
    return GlobalID() % 1000;
}

// The flags are a snapshot: setting another current value on a codec option does not touch them,
// so call this again afterwards. A missing option or value counts as copying, like "keep origin"
// in any case.
void NXProfileParser::updateFlag() {
    isVideoCopy_ = !videoCodec_ || DNIsKeepOriginOrNil(videoCodec_->currentValue());
    isAudioCopy_ = !audioCodec_ || DNIsKeepOriginOrNil(audioCodec_->currentValue());
}

DNSize NXProfileParser::videoResultion(std::optional<DNSize> sourceSize) const {
    if (!videoResolution_ || !videoResolution_->currentValue()) return kFallbackResolution;
    std::string text = lowercased(*videoResolution_->currentValue());
    // Without a usable source size "keep origin" falls through, splits into one part and ends as
    // 720 by 480.
    if (text == kKeepOrigin && sourceSize && sourceSize->width > 0 && sourceSize->height > 0)
        return *sourceSize;
    std::vector<std::string> parts = components(text, "x");
    if (parts.size() != 2) return kFallbackResolution;
    return DNSize{static_cast<float>(decimalValue(parts[0])), static_cast<float>(decimalValue(parts[1]))};
}

// Asks whether the options exist, not what they hold: a video codec set to "keep origin" still
// means there is a picture.
bool NXProfileParser::writesSoundOnly() const {
    return !videoCodec() && !videoResolution() && !videoQuality() && !videoFrameRate();
}

std::int32_t NXProfileParser::videoFrameRateIntegerValue() const {
    if (!videoFrameRate_) return 0;
    const std::optional<std::string>& rate = videoFrameRate_->currentValue();
    // No source rate is available here, so "keep origin" is answered with a fixed 24.
    if (DNIsKeepOrigin(rate)) return 24;
    // Rounds up to whole frames: "23.976" gives 24 and "29.97" gives 30.
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(decimalValue(rate.value_or("")))));
}

// A profile with a video codec option lists all the codecs it offers, one with only an audio codec
// option shows the current codec and bit rate, and one with neither gives an empty text.
std::string NXProfileParser::profileSummary() const {
    if (videoCodec_) {
        std::string audioText;
        if (audioCodec_) {
            const std::vector<std::string>& audioCodecs = audioCodec_->values();
            // Only a sole "keep origin" entry becomes "original audio"; in a longer list it is
            // shown among the others.
            if (audioCodecs.size() == 1 && DNIsKeepOriginOrNil(audioCodecs.front())) {
                audioText = DNProfileLocalizedText("original audio");
            } else {
                audioText = joined(audioCodecs, "/");
            }
        }
        std::string resolutionText;
        if (videoResolution_ && videoResolution_->currentValue()) {
            resolutionText = DNProfileLocalizedText(*videoResolution_->currentValue());
        }
        // The format is translated before it is filled, so the text looked up is the same for
        // every profile.
        return DNFilledFormat(DNProfileLocalizedText("Codec: %@+%@ , Resolution: %@"),
                              {joined(videoCodec_->values(), "/"), audioText, resolutionText});
    }
    if (audioCodec_) {
        std::string bitrate = audioQuality_ ? audioQuality_->currentValue().value_or("") : "";
        // A "Smart Match" text is words and not a number, so it is translated and gets no unit,
        // while "128" is shown as "128kbps".
        const bool smartMatch = bitrate.rfind("Smart Match", 0) == 0;
        const char* format = smartMatch ? "Codec: %@, Bit Rate: %@" : "Codec: %@, Bit Rate: %@kbps";
        if (smartMatch) bitrate = DNProfileLocalizedText(bitrate);
        std::string codec =
            audioCodec_->currentValue() ? DNProfileLocalizedText(*audioCodec_->currentValue()) : "";
        return DNFilledFormat(DNProfileLocalizedText(format), {codec, bitrate});
    }
    return {};
}

// Exact match, and false for no text; DNIsKeepOriginOrNil() also accepts other letter case and
// null.
bool DNIsKeepOrigin(const std::optional<std::string>& text) {
    return text && *text == kKeepOrigin;
}

bool DNIsKeepOriginOrNil(const std::optional<std::string>& text) {
    return !text || lowercased(*text) == kKeepOrigin;
}

std::vector<std::string> DNAudioChannelChoicesForSource(const NXAudioChannel& option,
                                                        std::int32_t sourceChannels) {
    std::vector<std::string> choices;
    for (const std::string& channels : option.values()) {
        if (sourceFills(channels, sourceChannels)) choices.push_back(channels);
    }
    return choices;
}

// Keeps the chosen count when the source can fill it, else takes the largest offered count that it
// can. With "1", "2", "6" offered, "6" chosen and 2 source channels, the result is "2"; with only
// "6" offered it is the source's own count, also "2".
std::optional<std::string> DNAudioChannelsForSource(const NXAudioChannel& option, std::int32_t sourceChannels) {
    const std::optional<std::string>& chosen = option.currentValue();
    // Past this line the text exists and sourceChannels is at least 1, since sourceFills() accepts
    // everything below that.
    if (DNIsKeepOriginOrNil(chosen) || sourceFills(*chosen, sourceChannels)) return chosen;
    std::optional<std::string> most;
    for (const std::string& channels : DNAudioChannelChoicesForSource(option, sourceChannels)) {
        // The test for at least 1 skips entries such as "keep origin", which count as 0 and would
        // otherwise be taken as the most.
        if (channelCountOf(channels) >= 1 && (!most || channelCountOf(channels) > channelCountOf(*most)))
            most = channels;
    }
    return most ? most : std::to_string(sourceChannels);
}

// For "keep origin" a source rate of 23.976 gives "23.98"; other texts, and null, are returned
// unchanged.
std::optional<std::string> DNFrameRateText(const std::optional<std::string>& text, float sourceFrameRate) {
    if (DNIsKeepOrigin(text)) return fmt::format("{:.2f}", sourceFrameRate);
    return text;
}

std::optional<std::string> DNAspectRatioText(const std::optional<std::string>& text,
                                             const std::string& separator) {
    if (!text) return std::nullopt;
    std::string result = *text;
    if (result.find('x') != std::string::npos) {
        std::string replaced;
        for (char c : result) {
            if (c == 'x') {
                replaced += separator;
            } else {
                replaced += c;
            }
        }
        result = std::move(replaced);
    }
    // A ratio to one is cut to its first number: with ":" as separator "16x9" becomes "16:9", but
    // "2x1" becomes "2".
    std::vector<std::string> parts = components(result, separator);
    if (parts.size() == 2 && integerValue(parts[1]) == 1) return parts[0];
    return result;
}

// "1280X720" gives 1280 by 720. Null, "keep origin" and texts that do not split into exactly two
// parts give the default size.
DNSize DNResolutionToSize(const std::optional<std::string>& text, DNSize defaultSize) {
    if (!text) return defaultSize;
    std::string lower = lowercased(*text);
    if (lower == kKeepOrigin || lower.find('x') == std::string::npos) return defaultSize;
    std::vector<std::string> parts = components(lower, "x");
    if (parts.size() != 2) return defaultSize;
    return DNSize{static_cast<float>(integerValue(parts[0])), static_cast<float>(integerValue(parts[1]))};
}

DNSize DNResolutionToSizeOrUnit(const std::optional<std::string>& text, DNSize defaultSize) {
    constexpr DNSize kUnit{1, 1};
    if (!text) return kUnit;
    std::string lower = lowercased(*text);
    // Must come before the search for 'x': "keep origin" contains none and would otherwise give
    // the unit size. Unlike in DNResolutionToSize(), the default size is used for this text only.
    if (lower == kKeepOrigin) return defaultSize;
    if (lower.find('x') == std::string::npos) return kUnit;
    std::vector<std::string> parts = components(lower, "x");
    if (parts.size() != 2) return kUnit;
    return DNSize{static_cast<float>(integerValue(parts[0])), static_cast<float>(integerValue(parts[1]))};
}

std::string DNProfileLocalizedText(const std::string& text) {
    std::function<std::string(const std::string&)> function;
    {
        // The function is copied under the lock and called outside it, so a translator may itself
        // call back into these functions without a deadlock. It may therefore run on several
        // threads at once, or still be running after it was replaced.
        std::lock_guard lock(translatorMutex());
        function = translator();
    }
    return function ? function(text) : text;
}

// An empty function switches translation off; texts then come back as given.
void DNSetProfileTextTranslator(std::function<std::string(const std::string&)> function) {
    std::lock_guard lock(translatorMutex());
    translator() = std::move(function);
}
