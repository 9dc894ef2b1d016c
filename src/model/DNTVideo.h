// DNTVideo: one video stream of a media file as the inspection read it. A plain value record;
// the file node owns its records and changes them on the thread that owns the node.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "Utilities/Utilities.h"
#include "platform/foundation/Object.h"

class DNTVideo : public platform::Object {
public:
    DNTVideo() = default;

    // The file's stream identifier; -1 when the file gives none.
    std::int32_t vid() const { return vid_; }
    void setVid(std::int32_t value) { vid_ = value; }
    // The identifier the converter engine knows the stream by, as the inspection read it; -1 when
    // unknown.
    std::int64_t engineIdentifier() const { return engineIdentifier_; }
    void setEngineIdentifier(std::int64_t value) { engineIdentifier_ = value; }
    // The stream's place among the engine's pictures ("0:v:<place>"), which may not be its place in
    // the list: the engine counts an Ogg file's streams in the order of their first pages and a
    // program stream's in that of their first packets. -1 when unknown.
    std::int32_t enginePlace() const { return enginePlace_; }
    void setEnginePlace(std::int32_t value) { enginePlace_ = value; }
    std::int32_t width() const { return width_; }
    void setWidth(std::int32_t value) { width_ = value; }
    std::int32_t height() const { return height_; }
    void setHeight(std::int32_t value) { height_ = value; }
    // Seconds, fractions kept.
    float duration() const { return duration_; }
    void setDuration(float value) { duration_ = value; }
    // Seconds from the file's start (the first timestamp of its earliest stream) to the picture's
    // first frame, as the converter engine counts them: how long the sound plays before the picture
    // shows. 0 when they start together or it is unknown.
    double start() const { return start_; }
    void setStart(double seconds) { start_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
    // Seconds from the file's start to the end of the picture's last frame. An MPEG-4 track whose
    // edit list starts it later (as cameras and editors write it) is given a length that counts
    // from the file's start (durationCountsLead); any other track its own.
    double end() const { return durationCountsLead_ ? duration_ : start_ + duration_; }
    void setDurationCountsLead(bool counts) { durationCountsLead_ = counts; }
    float fps() const { return fps_; }
    void setFps(float value) { fps_ = value; }
    // The highest rate of a picture whose rate varies (fps is then its average); 0 when steady.
    float highestFps() const { return highestFps_; }
    void setHighestFps(float value) { highestFps_ = value; }
    // The frames as the inspection counted them; 0 when it gives no count.
    std::int64_t frameCount() const { return frameCount_; }
    void setFrameCount(std::int64_t value) { frameCount_ = value > 0 ? value : 0; }
    // Whether the frames come at one rate: numbered at the highest rate from the first one on, the
    // last still falls within half a frame of its time. Phones and screen captures write frames
    // when they have them: with gaps, or a few milliseconds off their places, so that the stream's
    // nominal rate (the shortest gap between two frames) is no rate the picture really has, and
    // fps is its mean. A phone that drops one frame in 150 and keeps the others' times has a mean
    // within a percent of its highest rate, but numbered anew each frame after a dropped one would
    // come a frame early.
    bool comesAtOneRate() const {
        if (highestFps_ <= 0 || fps_ <= 0) return true;
        if (highestFps_ > fps_ * (1 + kSteadyRateTolerance)) return false;
        const double numbered = frameCount_ > 0 ? frameCount_ / static_cast<double>(highestFps_)
                                                : static_cast<double>(duration_) * fps_ / highestFps_;
        return std::fabs(duration_ - numbered) < 0.5 / highestFps_;
    }
    // How far the highest rate may lie above the mean in a picture that still comes at one rate:
    // the inspection rounds both, and a steady file's first or last frame may be a little short.
    static constexpr float kSteadyRateTolerance = 0.01f;
    // The one rate the picture is made at where an output holds its frames at one rate: its own
    // when it comes at one; else its mean, or the standard rate nearest the mean within 2 % of it
    // (a phone's 30 frames a second, a few milliseconds off their places, average 30.2 over 3 s).
    float steadyFps() const { return comesAtOneRate() ? fps_ : nearestStandardFps(0.02 * fps_); }
    // The rate a join makes the picture at, beside others: its own when it comes at one; else the
    // standard rate nearest its mean, however far (a phone's 30 frames a second with a stretch at
    // 60 average 33.2, which no steady member has and MPEG cannot carry).
    float joinedFps() const { return comesAtOneRate() ? fps_ : nearestStandardFps(fps_); }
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
    // The turn of the file's display matrix in degrees: 0, 90, 180 or 270, any other angle taken
    // to the nearest of them. The engine turns the frames upright as it decodes them, so with a
    // quarter turn the picture it hands on has the sides of the frame swapped. The angle is the
    // clockwise turn that makes the stored frame upright.
    std::int32_t rotation() const { return rotation_; }
    void setRotation(double degrees) {
        if (!std::isfinite(degrees)) degrees = 0;
        const auto quarters = static_cast<std::int64_t>(std::lround(std::fmod(degrees, 360.0) / 90.0));
        rotation_ = static_cast<std::int32_t>(((quarters % 4 + 4) % 4) * 90);
    }
    // The width of a pixel over its height; 1 for square pixels, and for a value that is absent or
    // could be no real picture's.
    double sampleAspect() const { return sampleAspect_; }
    void setSampleAspect(double value) {
        sampleAspect_ = std::isfinite(value) && value >= 0.1 && value <= 10 ? value : 1;
    }
    // The coded frame's sides as the picture stands upright: swapped for a quarter turn, so that a
    // portrait phone clip reads 1080x1920 (whole pixels, not stretched by the sample aspect).
    std::int32_t uprightWidth() const { return rotation_ % 180 == 0 ? width_ : height_; }
    std::int32_t uprightHeight() const { return rotation_ % 180 == 0 ? height_ : width_; }
    // The display aspect ("16:9") as the picture stands upright: "9:16" for a quarter turn. A text
    // that is not two sides around a colon is given as it is.
    std::string uprightAspectRatio() const {
        const std::size_t colon = aspectRatio_.find(':');
        if (rotation_ % 180 == 0 || colon == std::string::npos) return aspectRatio_;
        return aspectRatio_.substr(colon + 1) + ":" + aspectRatio_.substr(0, colon);
    }
    // The size the picture is shown at: the width stretched by the sample aspect, then the sides
    // swapped for a quarter turn.
    DNSize displaySize() const {
        const DNSize shown{static_cast<float>(width_ * sampleAspect_), static_cast<float>(height_)};
        return rotation_ % 180 == 0 ? shown : DNSize{shown.height, shown.width};
    }

private:
    // The standard rate nearest the mean within `distance` of it; else the mean.
    float nearestStandardFps(double distance) const {
        constexpr double kStandardRates[] = {12, 15, 24000.0 / 1001, 24, 25, 30000.0 / 1001,
                                             30, 50, 60000.0 / 1001, 60};
        double nearest = fps_;
        for (double rate : kStandardRates) {
            if (const double off = std::fabs(rate - fps_); off <= distance) {
                nearest = rate;
                distance = off;
            }
        }
        return static_cast<float>(nearest);
    }

    std::int32_t vid_ = -1;
    std::int64_t engineIdentifier_ = -1;
    std::int32_t enginePlace_ = -1;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    float duration_ = 0;
    double start_ = 0;
    bool durationCountsLead_ = false;
    float fps_ = 0;
    float highestFps_ = 0;
    std::int64_t frameCount_ = 0;
    std::int32_t bitrate_mode_ = 0;
    std::int32_t bitRate_ = -1;
    float aw_ = 0;
    float ah_ = 0;
    std::string aspectRatio_;
    std::string codec_;
    std::string codecCC_;
    std::string durationString_;
    std::int32_t rotation_ = 0;
    double sampleAspect_ = 1;
};
