#include "model/DNDVDTitleSetting.h"

DNDVDTitleSetting::DNDVDTitleSetting() {
    resetGeneralEdit();
    resetSubtitleEdit();
    resetTrimEdit();
    resetCropEdit();
    resetEffectEdit();
    resetWatermarkEdit();
}

std::shared_ptr<DNBaseEditSetting> DNDVDTitleSetting::makeFresh() const {
    return std::make_shared<DNDVDTitleSetting>();
}

std::shared_ptr<DNDVDTitleSetting> DNDVDTitleSetting::copyTitleSetting() const {
    auto made = std::make_shared<DNDVDTitleSetting>();
    copyEditsInto(*made, true);
    made->videoIndex_ = videoIndex_;
    made->audioIndex_ = audioIndex_;
    made->subtitleIndex_ = subtitleIndex_;
    return made;
}

std::shared_ptr<DNBaseEditSetting> DNDVDTitleSetting::copy() const {
    return copyTitleSetting();
}

void DNDVDTitleSetting::resetGeneralEdit() {
    setVolume(100);
}

void DNDVDTitleSetting::resetSubtitleEdit() {
    setPosition(100);
}

void DNDVDTitleSetting::resetTrimEdit() {
    setTrimStartPercent(0);
    setTrimEndPercent(1.0f);
}

void DNDVDTitleSetting::resetCropEdit() {
    setCropLetterboxAuto(false);
    setIndexOfCropAspect(1);
    setCropRectPercent(DNRect{0, 0, 1, 1});
}

void DNDVDTitleSetting::resetEffectEdit() {
    setIndexOfEffect(0);
}

void DNDVDTitleSetting::resetWatermarkEdit() {
    setWatermarkType(1);
    setWatermarkImagePath("");
    setWatermarkText("");
    setWatermarkRectPercent(DNRect{0.3f, 0.3f, 0.3f, 0.3f});
    setWatermarkTransparency(50);
}
