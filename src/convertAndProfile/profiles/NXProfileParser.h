// An output profile: a device or format with its container, output file suffix, the name of the
// argument builder that serves it and ten adjustable options. Each profile is one property-list
// file in the bundle's resources; it is also archived into the recent-profile lists, in a form that
// carries its current values or refers back to its file.
//
// Profiles are made and changed on the main thread; the conversion thread reads a node's copy and
// copies it. Nothing locks a profile: whoever hands one to another owner hands a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/NXProfileListOptions.h"
#include "convertAndProfile/profiles/NXVideoQuality.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

// Profile types of the catalogue and the recent lists.
inline constexpr std::int32_t DNProfileTypeDVD = 1;
inline constexpr std::int32_t DNProfileTypeVideo = 2;

class NXProfileParser : public platform::Object, public platform::Coding {
public:
    // The coder key of the archive dictionary and the archive version that embeds current values.
    static constexpr const char* kArchiveKey = "ProfileParser_0.0";
    static constexpr std::int64_t kArchiveVersion = 1;

    // NXProfileParser.cpp: loading, archiving, copying and the display texts
    // An empty profile (the plain initialiser that copying and decoding use).
    NXProfileParser() = default;
    ~NXProfileParser() override = default;

    // A profile loaded from the file; returned even when the file cannot be read (then only the
    // path is set). See also DNProfile::parserFromContentOfFile.
    static std::shared_ptr<NXProfileParser> parserFromContentOfFile(const std::string& path);

    // Stores the path, reads the file as a dictionary and loads it; false (and nothing else
    // changed) when the file is missing or not a dictionary.
    bool loadValueFromFile(const std::string& path);
    // Replaces every field from the dictionary; false for a value that is not a dictionary.
    bool loadValueFromDictionary(const platform::Value& dictionary);
    // Reloads from the profile path, dropping all changes.
    bool resetValue();

    // The archive form: itself a valid profile dictionary carrying the current option values.
    platform::Value archive2Dictionary() const;
    // Writes archive2Dictionary to the path as a property list, atomically; true when it succeeded.
    bool saveCustomProfileToContentOfPath(const std::string& path) const;

    // Keyed coding: one dictionary under kArchiveKey. Decoding (initWithCoder) restores the archived
    // values when the archive's version is 1, else the values of the profile's file.
    std::string archiveClassName() const override { return "NXProfileParser"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // False when the archive holds no profile dictionary or neither it nor the file could be loaded.
    bool initWithCoder(const platform::KeyedUnarchiver& coder);

    // A deep copy of the same class: its options can change without touching this profile's.
    virtual std::shared_ptr<NXProfileParser> copyWithZone() const;

    // The display texts in the interface language, else English; empty when neither exists.
    std::string title() const;
    std::string deviceDescription() const;

    // Stores the phase and, when the video bitrate has a phase list, makes that phase's bitrate
    // the current one.
    void setQualityPhase(std::int32_t phase);

    // A debugging text.
    std::string description() const;

    // Accessors (inline).
    const std::string& profilePath() const { return profilePath_; }
    void setProfilePath(std::string path) { profilePath_ = std::move(path); }
    std::int32_t GlobalID() const { return GlobalID_; }
    void setGlobalID(std::int32_t globalID) { GlobalID_ = globalID; }
    const std::string& iconID() const { return iconID_; }
    void setIconID(std::string iconID) { iconID_ = std::move(iconID); }
    // A dictionary from language key to text, or one string; null when absent.
    const platform::Value& internationalTitles() const { return internationalTitles_; }
    void setInternationalTitles(platform::Value titles) { internationalTitles_ = std::move(titles); }
    const platform::Value& internationalDescription() const { return internationalDescription_; }
    void setInternationalDescription(platform::Value descriptions) {
        internationalDescription_ = std::move(descriptions);
    }
    bool isCustomFormat() const { return isCustomFormat_; }
    void setCustomFormat(bool flag) { isCustomFormat_ = flag; }
    bool isToiTunes() const { return isToiTunes_; }
    void setToiTunes(bool flag) { isToiTunes_ = flag; }
    bool isKeepChapters() const { return isKeepChapters_; }
    void setKeepChapters(bool flag) { isKeepChapters_ = flag; }
    bool isRecommend() const { return isRecommend_; }
    void setRecommend(bool flag) { isRecommend_ = flag; }
    const std::string& fileFormat() const { return fileFormat_; }
    void setFileFormat(std::string format) { fileFormat_ = std::move(format); }
    const std::string& fileNameSuffix() const { return fileNameSuffix_; }
    void setFileNameSuffix(std::string suffix) { fileNameSuffix_ = std::move(suffix); }
    bool isTwoPassEncode() const { return isTwoPassEncode_; }
    void setTwoPassEncode(bool flag) { isTwoPassEncode_ = flag; }
    bool isUseVBR() const { return isUseVBR_; }
    void setUseVBR(bool flag) { isUseVBR_ = flag; }
    const std::string& argvAssembler() const { return argvAssembler_; }
    void setArgvAssembler(std::string name) { argvAssembler_ = std::move(name); }
    const std::string& version() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }
    std::int32_t qualityPhase() const { return qualityPhase_; }

    // Options; null when the profile file has none (never for the subtitle option after a load).
    const std::shared_ptr<NXVideoQuality>& videoQuality() const { return videoQuality_; }
    void setVideoQuality(const std::shared_ptr<NXVideoQuality>& o) { videoQuality_ = NXCopyOption(o); }
    const std::shared_ptr<NXVideoFrameRate>& videoFrameRate() const { return videoFrameRate_; }
    void setVideoFrameRate(const std::shared_ptr<NXVideoFrameRate>& o) { videoFrameRate_ = NXCopyOption(o); }
    const std::shared_ptr<NXVideoCodec>& videoCodec() const { return videoCodec_; }
    void setVideoCodec(const std::shared_ptr<NXVideoCodec>& o) { videoCodec_ = NXCopyOption(o); }
    const std::shared_ptr<NXVideoResolution>& videoResolution() const { return videoResolution_; }
    void setVideoResolution(const std::shared_ptr<NXVideoResolution>& o) {
        videoResolution_ = NXCopyOption(o);
    }
    const std::shared_ptr<NXVideoAspect>& videoAspect() const { return videoAspect_; }
    void setVideoAspect(const std::shared_ptr<NXVideoAspect>& o) { videoAspect_ = NXCopyOption(o); }
    const std::shared_ptr<NXAudioQuality>& audioQuality() const { return audioQuality_; }
    void setAudioQuality(const std::shared_ptr<NXAudioQuality>& o) { audioQuality_ = NXCopyOption(o); }
    const std::shared_ptr<NXAudioSampleRate>& audioSampleRate() const { return audioSampleRate_; }
    void setAudioSampleRate(const std::shared_ptr<NXAudioSampleRate>& o) {
        audioSampleRate_ = NXCopyOption(o);
    }
    const std::shared_ptr<NXAudioCodec>& audioCodec() const { return audioCodec_; }
    void setAudioCodec(const std::shared_ptr<NXAudioCodec>& o) { audioCodec_ = NXCopyOption(o); }
    const std::shared_ptr<NXAudioChannel>& audioChannel() const { return audioChannel_; }
    void setAudioChannel(const std::shared_ptr<NXAudioChannel>& o) { audioChannel_ = NXCopyOption(o); }
    const std::shared_ptr<NXSubtitleOptions>& subtitleOptions() const { return subtitleOptions_; }
    void setSubtitleOptions(const std::shared_ptr<NXSubtitleOptions>& o) {
        subtitleOptions_ = NXCopyOption(o);
    }

    // NXProfileParser+Assistant_Ext_Graphic_Node.cpp: values derived from the options
    // The three category numbers packed in GlobalID: major × 1,000,000 + secondary × 1,000 + profile.
    std::int32_t majorClassID() const;
    std::int32_t secondaryClassID() const;
    std::int32_t profileClassID() const;
    // Whether the video (audio) codec is absent, has no current value or is "keep origin" in any
    // letter case: a stream copy. Computed on load and copy; updateFlag recomputes both.
    bool isVideoCopy() const { return isVideoCopy_; }
    bool isAudioCopy() const { return isAudioCopy_; }
    void updateFlag();
    // The current resolution as a size ("640x480"; the "x" in either case). "keep origin" gives the
    // source size when it is known; anything else that is not two numbers gives 720 × 480.
    DNSize videoResultion(std::optional<DNSize> sourceSize = std::nullopt) const;
    // The current frame rate rounded up to a whole number; 24 for "keep origin", 0 without the option.
    std::int32_t videoFrameRateIntegerValue() const;
    // One line describing the codecs and resolution (video) or codec and bitrate (audio).
    std::string profileSummary() const;
    // A profile without any video option writes sound alone.
    bool writesSoundOnly() const;

protected:
    // NXProfileParser.cpp
    // Copies every field into the copy, in the order the options expect (see copyWithZone).
    void copyInto(NXProfileParser& copy) const;

private:
    std::string profilePath_;
    std::int32_t GlobalID_ = 0;
    std::string iconID_;
    platform::Value internationalTitles_;
    platform::Value internationalDescription_;
    bool isCustomFormat_ = false;
    bool isToiTunes_ = false;
    bool isKeepChapters_ = false;
    bool isRecommend_ = false;
    std::string fileFormat_;
    std::string fileNameSuffix_;
    bool isTwoPassEncode_ = false;
    bool isUseVBR_ = false;
    std::string argvAssembler_;
    std::string version_;
    std::int32_t qualityPhase_ = 0;
    std::shared_ptr<NXVideoQuality> videoQuality_;
    std::shared_ptr<NXVideoFrameRate> videoFrameRate_;
    std::shared_ptr<NXVideoCodec> videoCodec_;
    std::shared_ptr<NXVideoResolution> videoResolution_;
    std::shared_ptr<NXVideoAspect> videoAspect_;
    std::shared_ptr<NXAudioQuality> audioQuality_;
    std::shared_ptr<NXAudioSampleRate> audioSampleRate_;
    std::shared_ptr<NXAudioCodec> audioCodec_;
    std::shared_ptr<NXAudioChannel> audioChannel_;
    std::shared_ptr<NXSubtitleOptions> subtitleOptions_;
    bool isVideoCopy_ = false;
    bool isAudioCopy_ = false;
};

// NXProfileParser+Assistant_Ext_Graphic_Node.cpp: plain derivations of option texts. A "no text"
// argument is nullopt.

// "keep origin" exactly (letter case counts).
bool DNIsKeepOrigin(const std::optional<std::string>& text);
// No text, or "keep origin" in any letter case.
bool DNIsKeepOriginOrNil(const std::optional<std::string>& text);
// The source rate as "%.2f" for exactly "keep origin", else the text unchanged.
std::optional<std::string> DNFrameRateText(const std::optional<std::string>& text, float sourceFrameRate);
// "16x9" with ":" gives "16:9"; "4x1" gives "4"; other texts come back unchanged.
std::optional<std::string> DNAspectRatioText(const std::optional<std::string>& text,
                                             const std::string& separator);
// The channel counts of the option that a source whose chosen sound has `sourceChannels` channels
// fills: an output is not given channels its source lacks. A count below 1 (none read) limits
// nothing, and neither does "keep origin", which counts as none.
std::vector<std::string> DNAudioChannelChoicesForSource(const NXAudioChannel& option,
                                                        std::int32_t sourceChannels);
// The channel count an output of the option gets from such a source: the option's choice when the
// source fills it (no choice and "keep origin" as they are), else the most of the choices the
// source fills, else the source's own count. The settings panel shows it, the builders write it.
std::optional<std::string> DNAudioChannelsForSource(const NXAudioChannel& option, std::int32_t sourceChannels);
// "WxH" (either case) as a size; "keep origin" and anything else give the default.
DNSize DNResolutionToSize(const std::optional<std::string>& text, DNSize defaultSize);
// As DNResolutionToSize, but a text that is not "WxH" gives 1 × 1; "keep origin" the default.
DNSize DNResolutionToSizeOrUnit(const std::optional<std::string>& text, DNSize defaultSize);

// The translation of a text of the interface (the text itself when there is none). The profile
// summary looks its texts up here; the application installs its string tables with
// DNSetProfileTextTranslator.
std::string DNProfileLocalizedText(const std::string& text);
void DNSetProfileTextTranslator(std::function<std::string(const std::string&)> translator);
