// DNTAudio: one audio stream of a media file as the inspection read it. A plain value record,
// owned by its file node.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/foundation/Object.h"

class DNTAudio : public platform::Object {
public:
    DNTAudio() = default;

    // The file's stream identifier; -1 when the file gives none.
    std::int32_t aid() const { return aid_; }
    void setAid(std::int32_t value) { aid_ = value; }
    // The identifier the converter engine knows the stream by, as the inspection read it; -1 when
    // unknown.
    std::int64_t engineIdentifier() const { return engineIdentifier_; }
    void setEngineIdentifier(std::int64_t value) { engineIdentifier_ = value; }
    // The stream's place among the engine's streams of its kind ("0:a:<place>"), which may not be
    // its place in the list: the engine counts an Ogg file's streams in the order of their first
    // pages and a program stream's in that of their first packets. -1 when unknown.
    std::int32_t enginePlace() const { return enginePlace_; }
    void setEnginePlace(std::int32_t value) { enginePlace_ = value; }
    std::int32_t samplingRate() const { return samplingRate_; }
    void setSamplingRate(std::int32_t value) { samplingRate_ = value; }
    std::int32_t bitRate() const { return bitRate_; }
    void setBitRate(std::int32_t value) { bitRate_ = value; }
    std::int32_t channel() const { return channel_; }
    void setChannel(std::int32_t value) { channel_ = value; }
    // Seconds from the file's start (the first timestamp of its earliest stream) to the sound's
    // first sample, as the converter engine counts them; 0 when it starts there or it is unknown.
    double start() const { return start_; }
    void setStart(double seconds) { start_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
    // Whole seconds.
    float duration() const { return duration_; }
    void setDuration(float value) { duration_ = value; }
    const std::string& codec() const { return codec_; }
    void setCodec(std::string value) { codec_ = std::move(value); }
    const std::string& codecCC() const { return codecCC_; }
    void setCodecCC(std::string value) { codecCC_ = std::move(value); }
    // The language as the inspection gives it, mostly its English name ("English"), at times a
    // code; empty when the file names no language. The views name it in the user's language.
    const std::string& language() const { return language_; }
    void setLanguage(std::string value) { language_ = std::move(value); }
    const std::string& durationString() const { return durationString_; }
    void setDurationString(std::string value) { durationString_ = std::move(value); }

private:
    std::int32_t aid_ = -1;
    std::int64_t engineIdentifier_ = -1;
    std::int32_t enginePlace_ = -1;
    std::int32_t samplingRate_ = 0;
    std::int32_t bitRate_ = 0;
    std::int32_t channel_ = 0;
    double start_ = 0;
    float duration_ = 0;
    std::string codec_;
    std::string codecCC_;
    std::string language_;
    std::string durationString_;
};
