#include "model/DNNodeSetting.h"

DNNodeSetting::DNNodeSetting() {
    resetGeneralEdit();
    resetSubtitleEdit();
    resetTrimEdit();
    resetCropEdit();
    resetEffectEdit();
    resetWatermarkEdit();
}

std::shared_ptr<DNBaseEditSetting> DNNodeSetting::makeFresh() const {
    return std::make_shared<DNNodeSetting>();
}

std::shared_ptr<DNNodeSetting> DNNodeSetting::copyNodeSetting() const {
    auto made = std::make_shared<DNNodeSetting>();
    made->videoIndex_ = videoIndex_;
    made->audioIndex_ = audioIndex_;
    made->subtitleIndex_ = subtitleIndex_;
    copyEditsInto(*made, false);
    return made;
}

std::shared_ptr<DNBaseEditSetting> DNNodeSetting::copy() const {
    return copyNodeSetting();
}

void DNNodeSetting::resetGeneralEdit() {
    setVolume(100);
}

void DNNodeSetting::resetSubtitleEdit() {
    setPosition(100);
}

void DNNodeSetting::resetTrimEdit() {
    setTrimEnable(false);
    setTrimStartPercent(0);
    setTrimEndPercent(1.0f);
}

void DNNodeSetting::resetCropEdit() {
    setCropEnable(false);
    setCropLetterboxAuto(false);
    setIndexOfCropAspect(1);
    setCropRectPercent(DNRect{0, 0, 1, 1});
}

void DNNodeSetting::resetEffectEdit() {
    setEffectEnable(false);
    setIndexOfEffect(0);
}

void DNNodeSetting::resetWatermarkEdit() {
    setWatermarkEnable(false);
    setWatermarkType(1);
    setWatermarkImagePath("");
    setWatermarkText("");
    setWatermarkRectPercent(DNRect{0.3f, 0.3f, 0.3f, 0.3f});
    setWatermarkTransparency(30);
    setWatermarkFont(DNFont::systemFontOfSize(120));
    setWatermarkColor(DNColor::redColor());
}
