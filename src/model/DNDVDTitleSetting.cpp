/*
 * Creates and copies title settings so that the concrete type is kept: the virtual copy() hands
 * out the result of copyTitleSetting() through the base pointer, and makeFresh() supplies an
 * unedited object.
 */
#include "model/DNDVDTitleSetting.h"

DNDVDTitleSetting::DNDVDTitleSetting()
    : DNStreamEditSetting(
          ResetRules{.switchesEditOff = false, .watermarkTransparency = 50, .resetsWatermarkLook = false}) {}

std::shared_ptr<DNBaseEditSetting> DNDVDTitleSetting::makeFresh() const {
    return std::make_shared<DNDVDTitleSetting>();
}

std::shared_ptr<DNDVDTitleSetting> DNDVDTitleSetting::copyTitleSetting() const {
    auto made = std::make_shared<DNDVDTitleSetting>();
    copySelectionInto(*made, true);
    return made;
}

std::shared_ptr<DNBaseEditSetting> DNDVDTitleSetting::copy() const {
    return copyTitleSetting();
}
