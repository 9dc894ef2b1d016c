/*
 * Supplies the reset rules for file nodes and the copying of their settings; the resets themselves
 * run in the base constructor.
 */
#include "model/DNNodeSetting.h"

DNNodeSetting::DNNodeSetting()
    : DNStreamEditSetting(
          ResetRules{.switchesEditOff = true, .watermarkTransparency = 30, .resetsWatermarkLook = true}) {}

std::shared_ptr<DNBaseEditSetting> DNNodeSetting::makeFresh() const {
    return std::make_shared<DNNodeSetting>();
}

std::shared_ptr<DNNodeSetting> DNNodeSetting::copyNodeSetting() const {
    auto made = std::make_shared<DNNodeSetting>();
    // The copy starts from reset values and is then overwritten; false leaves its forced-subtitles
    // flag as constructed.
    copySelectionInto(*made, false);
    return made;
}

std::shared_ptr<DNBaseEditSetting> DNNodeSetting::copy() const {
    return copyNodeSetting();
}
