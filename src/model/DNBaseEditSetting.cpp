/*
 * Copies edit settings and turns the stored trim fractions into times. The fractions are relative
 * to the title's length, which callers pass in: trimSpan answers in milliseconds, wholeSecondTrim
 * in whole seconds. Both return a start and a length, not an end.
 */
#include "model/DNBaseEditSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

std::shared_ptr<DNBaseEditSetting> DNBaseEditSetting::makeFresh() const {
    return std::make_shared<DNBaseEditSetting>();
}

std::shared_ptr<DNBaseEditSetting> DNBaseEditSetting::copy() const {
    auto made = makeFresh();
    copyEditsInto(*made, true);
    return made;
}

// Copies field by field, so a new setting missing from this list is lost in copies. With
// withForceSubOnly false the target keeps its own forceSubOnly_.
void DNBaseEditSetting::copyEditsInto(DNBaseEditSetting& target, bool withForceSubOnly) const {
    target.rotationAngle_ = rotationAngle_;
    target.mirror_ = mirror_;
    target.generalEnable_ = generalEnable_;
    target.subtitleEnable_ = subtitleEnable_;
    target.trimEnable_ = trimEnable_;
    target.cropEnable_ = cropEnable_;
    target.effectEnable_ = effectEnable_;
    target.watermarkEnable_ = watermarkEnable_;
    target.volume_ = volume_;
    target.position_ = position_;
    if (withForceSubOnly) target.forceSubOnly_ = forceSubOnly_;
    target.trimStartPercent_ = trimStartPercent_;
    target.trimEndPercent_ = trimEndPercent_;
    target.cropLetterboxAuto_ = cropLetterboxAuto_;
    target.indexOfCropAspect_ = indexOfCropAspect_;
    target.cropRectPercent_ = cropRectPercent_;
    target.autoExpandToProfile_ = autoExpandToProfile_;
    target.indexOfEffect_ = indexOfEffect_;
    target.watermarkType_ = watermarkType_;
    target.watermarkImagePath_ = watermarkImagePath_;
    target.watermarkText_ = watermarkText_;
    target.watermarkRectPercent_ = watermarkRectPercent_;
    target.watermarkTransparency_ = watermarkTransparency_;
    target.watermarkFont_ = watermarkFont_;
    target.watermarkColor_ = watermarkColor_;
}

std::optional<DNTrimSpan> DNBaseEditSetting::trimSpan(double durationSeconds) const {
    // Written as a negation so that a NaN duration also means no trim.
    if (!trimEnable_ || !(durationSeconds > 0)) return std::nullopt;
    const double wholeMilliseconds = std::round(durationSeconds * 1000);
    const auto millisecondsAt = [&](float fraction) {
        return std::clamp(std::round(static_cast<double>(fraction) * durationSeconds * 1000), 0.0,
                          wholeMilliseconds);
    };
    const double start = millisecondsAt(trimStartPercent_);
    // An end before the start gives an empty span, not a negative length. For 10 seconds with
    // fractions 0.25 and 0.75 the result is start 2500 and length 5000.
    const double end = std::max(start, millisecondsAt(trimEndPercent_));
    // A span covering the whole title counts as no trim, compared after rounding to milliseconds.
    if (start == 0 && end == wholeMilliseconds) return std::nullopt;
    return DNTrimSpan{static_cast<std::int64_t>(start), static_cast<std::int64_t>(end - start)};
}

namespace {

// The editor stores a point it shows at second s of a title as s / length in single precision;
// multiplied back, that can fall a hair short of s (13 / 22 gives 12.999999), which truncation
// alone would take for the second before. The error grows with the title, to a few milliseconds
// for a day-long one.
constexpr double kStoredPointError = 0.01;

std::int32_t wholeSecondAt(float fraction, std::int32_t lengthSeconds) {
    const double seconds = static_cast<double>(fraction) * lengthSeconds;
    // Zero, negative and NaN products all become second 0.
    if (!(seconds > 0)) return 0;
    // The cap comes before the cast because converting a double beyond the integer's range is
    // undefined.
    return static_cast<std::int32_t>(
        std::min(std::floor(seconds + kStoredPointError), static_cast<double>(INT32_MAX)));
}

}  // namespace

// Reads the fraction even when trimming is switched off; only wholeSecondTrim checks trimEnable_.
std::int32_t DNBaseEditSetting::trimStartSecond(std::int32_t lengthSeconds) const {
    return wholeSecondAt(trimStartPercent_, lengthSeconds);
}

std::int32_t DNBaseEditSetting::trimEndSecond(std::int32_t lengthSeconds) const {
    return wholeSecondAt(trimEndPercent_, lengthSeconds);
}

std::optional<DNWholeSecondTrim> DNBaseEditSetting::wholeSecondTrim(std::int32_t lengthSeconds) const {
    if (!trimEnable_ || lengthSeconds <= 0) return std::nullopt;
    const std::int32_t start = trimStartSecond(lengthSeconds);
    // Unlike trimSpan, a trim over the full length is still returned. For 25 seconds with 0.2 and
    // 0.5 the start is 5, the end 12.5 is cut to 12, and the length is 7.
    return DNWholeSecondTrim{start, std::max(0, trimEndSecond(lengthSeconds) - start)};
}
