// DNTVideo: one video stream of a media file as the inspection read it. A plain value record;
// the file node owns its records and changes them on the thread that owns the node.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Object.h"

class DNTVideo : public platform::Object {
public:
    DNTVideo() = default;

    // The file's stream identifier; -1 when the file gives none.
    std::int32_t vid() const { return vid_; }
    void setVid(std::int32_t value) { vid_ = value; }
    std::int32_t width() const { return width_; }
    void setWidth(std::int32_t value) { width_ = value; }
    std::int32_t height() const { return height_; }
    void setHeight(std::int32_t value) { height_ = value; }
    // Seconds, fractions kept.
    float duration() const { return duration_; }
    void setDuration(float value) { duration_ = value; }
    float fps() const { return fps_; }
    void setFps(float value) { fps_ = value; }
    // 0 not stated, 1 constant, 2 variable.
    std::int32_t bitRateMode() const { return bitrate_mode_; }
    void setBitRateMode(std::int32_t value) { bitrate_mode_ = value; }
    // Bits per second as the file states it; -1 when it gives none.
    std::int32_t bitRate() const { return bitRate_; }
    void setBitRate(std::int32_t value) { bitRate_ = value; }
    // The display aspect as (width part, height part).
    float aw() const { return aw_; }
    void setAw(float value) { aw_ = value; }
    float ah() const { return ah_; }
    void setAh(float value) { ah_ = value; }
    const std::string& aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(std::string value) { aspectRatio_ = std::move(value); }
    const std::string& codec() const { return codec_; }
    void setCodec(std::string value) { codec_ = std::move(value); }
    // Empty when the file gives no four-character code.
    const std::string& codecCC() const { return codecCC_; }
    void setCodecCC(std::string value) { codecCC_ = std::move(value); }
    const std::string& durationString() const { return durationString_; }
    void setDurationString(std::string value) { durationString_ = std::move(value); }

private:
    std::int32_t vid_ = -1;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    float duration_ = 0;
    float fps_ = 0;
    std::int32_t bitrate_mode_ = 0;
    std::int32_t bitRate_ = -1;
    float aw_ = 0;
    float ah_ = 0;
    std::string aspectRatio_;
    std::string codec_;
    std::string codecCC_;
    std::string durationString_;
};
