// DNBaseEditSetting: the edits common to files and DVD titles: rotation and mirroring, volume,
// trimming, cropping, a video effect, a watermark and the subtitle switches. Trim points and
// rectangles are fractions of the source, so a setting does not depend on the source's length or
// frame size. The editor and the list cells write it, the argument builders read it; it belongs to
// the thread that owns its node.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/DNEditTypes.h"
#include "platform/foundation/Object.h"

// The part of a source that a trim keeps, in whole milliseconds of the source.
struct DNTrimSpan {
    std::int64_t startMilliseconds = 0;
    std::int64_t lengthMilliseconds = 0;
};

// The part of a DVD title that a trim keeps, in the whole seconds the disc engines take.
struct DNWholeSecondTrim {
    std::int32_t startSeconds = 0;
    std::int32_t lengthSeconds = 0;
};

class DNBaseEditSetting : public platform::Object {
public:
    // Everything zero, off or absent, except the subtitle position 100 and the general switch on.
    DNBaseEditSetting() = default;

    // A new setting of the receiver's own class, with that class's creation values, holding this
    // setting's edits (see the subclasses for what each copies).
    virtual std::shared_ptr<DNBaseEditSetting> copy() const;

    std::int32_t rotationAngle() const { return rotationAngle_; }
    void setRotationAngle(std::int32_t value) { rotationAngle_ = value; }
    bool mirror() const { return mirror_; }
    void setMirror(bool value) { mirror_ = value; }
    bool generalEnable() const { return generalEnable_; }
    void setGeneralEnable(bool value) { generalEnable_ = value; }
    bool subtitleEnable() const { return subtitleEnable_; }
    void setSubtitleEnable(bool value) { subtitleEnable_ = value; }
    bool trimEnable() const { return trimEnable_; }
    void setTrimEnable(bool value) { trimEnable_ = value; }
    bool cropEnable() const { return cropEnable_; }
    void setCropEnable(bool value) { cropEnable_ = value; }
    bool effectEnable() const { return effectEnable_; }
    void setEffectEnable(bool value) { effectEnable_ = value; }
    bool watermarkEnable() const { return watermarkEnable_; }
    void setWatermarkEnable(bool value) { watermarkEnable_ = value; }
    bool forceSubOnly() const { return forceSubOnly_; }
    void setForceSubOnly(bool value) { forceSubOnly_ = value; }
    // Percent; 100 leaves the audio unchanged.
    std::uint32_t volume() const { return volume_; }
    void setVolume(std::uint32_t value) { volume_ = value; }
    // Vertical subtitle position in percent of the frame height; 100 is the bottom.
    std::uint32_t position() const { return position_; }
    void setPosition(std::uint32_t value) { position_ = value; }
    float trimStartPercent() const { return trimStartPercent_; }
    void setTrimStartPercent(float value) { trimStartPercent_ = value; }
    float trimEndPercent() const { return trimEndPercent_; }
    void setTrimEndPercent(float value) { trimEndPercent_ = value; }
    // The trim over a source `durationSeconds` long, each end rounded to the millisecond; nothing
    // when trimming is off, the length is unknown or the trim keeps the whole source. An end
    // before the start gives a span of length 0, which keeps nothing.
    std::optional<DNTrimSpan> trimSpan(double durationSeconds) const;
    // The whole seconds of a title `lengthSeconds` long at which the trim starts and ends, as the
    // editor and the title's row show them: each point truncated to its second (0 for a title
    // without a length), whatever the trimming switch says.
    std::int32_t trimStartSecond(std::int32_t lengthSeconds) const;
    std::int32_t trimEndSecond(std::int32_t lengthSeconds) const;
    // The trim over a title `lengthSeconds` long as the disc engines take it: the start second and
    // the seconds from there to the end second, so that the output lasts what the editor shows.
    // Nothing when trimming is off or the title has no length.
    std::optional<DNWholeSecondTrim> wholeSecondTrim(std::int32_t lengthSeconds) const;
    bool cropLetterboxAuto() const { return cropLetterboxAuto_; }
    void setCropLetterboxAuto(bool value) { cropLetterboxAuto_ = value; }
    std::uint32_t indexOfCropAspect() const { return indexOfCropAspect_; }
    void setIndexOfCropAspect(std::uint32_t value) { indexOfCropAspect_ = value; }
    const DNRect& cropRectPercent() const { return cropRectPercent_; }
    void setCropRectPercent(const DNRect& value) { cropRectPercent_ = value; }
    bool autoExpandToProfile() const { return autoExpandToProfile_; }
    void setAutoExpandToProfile(bool value) { autoExpandToProfile_ = value; }
    std::uint32_t indexOfEffect() const { return indexOfEffect_; }
    void setIndexOfEffect(std::uint32_t value) { indexOfEffect_ = value; }
    // 0 an image, 1 a text.
    std::uint32_t watermarkType() const { return watermarkType_; }
    void setWatermarkType(std::uint32_t value) { watermarkType_ = value; }
    const std::string& watermarkImagePath() const { return watermarkImagePath_; }
    void setWatermarkImagePath(std::string value) { watermarkImagePath_ = std::move(value); }
    const std::string& watermarkText() const { return watermarkText_; }
    void setWatermarkText(std::string value) { watermarkText_ = std::move(value); }
    const DNRect& watermarkRectPercent() const { return watermarkRectPercent_; }
    void setWatermarkRectPercent(const DNRect& value) { watermarkRectPercent_ = value; }
    // Percent: 0 opaque, 100 invisible.
    std::uint32_t watermarkTransparency() const { return watermarkTransparency_; }
    void setWatermarkTransparency(std::uint32_t value) { watermarkTransparency_ = value; }
    const std::optional<DNFont>& watermarkFont() const { return watermarkFont_; }
    void setWatermarkFont(std::optional<DNFont> value) { watermarkFont_ = std::move(value); }
    const std::optional<DNColor>& watermarkColor() const { return watermarkColor_; }
    void setWatermarkColor(std::optional<DNColor> value) { watermarkColor_ = value; }

    // Copies the edits shared by every kind of setting into `target`, the forced-subtitles flag
    // only when asked. The watermark's font and colour travel with the rest: a copy that reset them
    // would lose the user's choice on every node that Apply to all reaches.
    void copyEditsInto(DNBaseEditSetting& target, bool withForceSubOnly) const;

protected:
    // A fresh instance of the receiver's class.
    virtual std::shared_ptr<DNBaseEditSetting> makeFresh() const;

private:
    std::int32_t rotationAngle_ = 0;
    bool mirror_ = false;
    bool generalEnable_ = true;
    bool subtitleEnable_ = false;
    bool trimEnable_ = false;
    bool cropEnable_ = false;
    bool effectEnable_ = false;
    bool watermarkEnable_ = false;
    bool forceSubOnly_ = false;
    std::uint32_t volume_ = 0;
    std::uint32_t position_ = 100;
    float trimStartPercent_ = 0;
    float trimEndPercent_ = 0;
    bool cropLetterboxAuto_ = false;
    std::uint32_t indexOfCropAspect_ = 0;
    DNRect cropRectPercent_;
    bool autoExpandToProfile_ = false;
    std::uint32_t indexOfEffect_ = 0;
    std::uint32_t watermarkType_ = 0;
    std::string watermarkImagePath_;
    std::string watermarkText_;
    DNRect watermarkRectPercent_;
    std::uint32_t watermarkTransparency_ = 0;
    std::optional<DNFont> watermarkFont_;
    std::optional<DNColor> watermarkColor_;
};
