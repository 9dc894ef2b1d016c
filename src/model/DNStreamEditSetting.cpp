/*
 * Sets the starting values of an edit setting and restores them one group at a time. Construction
 * stores the rules and then runs every reset, so new and reset settings agree on the values the
 * resets cover. The rules decide whether a reset also disables its edit and how far the watermark
 * is restored.
 */
#include "model/DNStreamEditSetting.h"

// The rules must be stored before the body runs, because the resets read them.
DNStreamEditSetting::DNStreamEditSetting(const ResetRules& rules) : rules_(rules) {
    resetGeneralEdit();
    resetSubtitleEdit();
    resetTrimEdit();
    resetCropEdit();
    resetEffectEdit();
    resetWatermarkEdit();
}

// The rules are not copied: the target goes on resetting by those it was constructed with.
void DNStreamEditSetting::copySelectionInto(DNStreamEditSetting& target, bool withForceSubOnly) const {
    copyEditsInto(target, withForceSubOnly);
    target.videoIndex_ = videoIndex_;
    target.audioIndex_ = audioIndex_;
    target.subtitleIndex_ = subtitleIndex_;
}

void DNStreamEditSetting::resetGeneralEdit() {
    setVolume(100);
}

void DNStreamEditSetting::resetSubtitleEdit() {
    setPosition(100);
}

void DNStreamEditSetting::resetTrimEdit() {
    // Without this rule the edit stays switched as it was and only its range returns to the full
    // length.
    if (rules_.switchesEditOff) setTrimEnable(false);
    setTrimStartPercent(0);
    setTrimEndPercent(1.0f);
}

void DNStreamEditSetting::resetCropEdit() {
    if (rules_.switchesEditOff) setCropEnable(false);
    setCropLetterboxAuto(false);
    setIndexOfCropAspect(1);
    // The rectangle is in fractions of the frame, so a size of 1 by 1 covers it whole.
    setCropRectPercent(DNRect{0, 0, 1, 1});
}

void DNStreamEditSetting::resetEffectEdit() {
    if (rules_.switchesEditOff) setEffectEnable(false);
    setIndexOfEffect(0);
}

void DNStreamEditSetting::resetWatermarkEdit() {
    if (rules_.switchesEditOff) setWatermarkEnable(false);
    setWatermarkType(1);
    setWatermarkImagePath("");
    setWatermarkText("");
    setWatermarkRectPercent(DNRect{0.3f, 0.3f, 0.3f, 0.3f});
    setWatermarkTransparency(rules_.watermarkTransparency);
    // When the rule is off, the font and colour chosen earlier survive the reset.
    if (rules_.resetsWatermarkLook) {
        setWatermarkFont(DNFont::systemFontOfSize(120));
        setWatermarkColor(DNColor::redColor());
    }
}
