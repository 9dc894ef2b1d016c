#include "model/DNBaseEditSetting.h"

std::shared_ptr<DNBaseEditSetting> DNBaseEditSetting::makeFresh() const {
    return std::make_shared<DNBaseEditSetting>();
}

std::shared_ptr<DNBaseEditSetting> DNBaseEditSetting::copy() const {
    auto made = makeFresh();
    copyEditsInto(*made, true);
    return made;
}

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
