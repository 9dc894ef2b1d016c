// The video bitrate option: instead of a value list it holds a bitrate range in kbps, one bitrate
// per quality phase and a bitrate model, 0 variable ("VBR") or 1 constant ("CBR").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/NXProfileInfoBase.h"

class NXVideoQuality : public NXProfileInfoBase {
public:
    bool parserValueFromDictionary(const platform::Value& dictionary) override;
    platform::Value valuesIntoDictionary() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;

    std::int32_t minVideoBitrate() const { return minVideoBitrate_; }
    void setMinVideoBitrate(std::int32_t kbps) { minVideoBitrate_ = kbps; }
    std::int32_t maxVideoBitrate() const { return maxVideoBitrate_; }
    void setMaxVideoBitrate(std::int32_t kbps) { maxVideoBitrate_ = kbps; }
    // One bitrate (text or number) per quality phase 0, 1, 2; null when the file gives none.
    const platform::Value& videoBitratePhases() const { return videoBitratePhases_; }
    void setVideoBitratePhases(platform::Value phases) { videoBitratePhases_ = std::move(phases); }
    bool canEditCVCBR() const { return canEditCVCBR_; }
    void setCanEditCVCBR(bool editable) { canEditCVCBR_ = editable; }
    const std::optional<std::string>& defaultBitrateModel() const { return defaultBitrateModel_; }
    void setDefaultBitrateModel(std::optional<std::string> model) { defaultBitrateModel_ = std::move(model); }
    // "VBR", "CBR" when the file offers a model choice, so that curBitrateModel indexes it.
    const std::optional<std::vector<std::string>>& supportBitrateModel() const {
        return supportBitrateModel_;
    }
    void setSupportBitrateModel(std::optional<std::vector<std::string>> models) {
        supportBitrateModel_ = std::move(models);
    }
    std::int32_t curBitrateModel() const { return curBitrateModel_; }
    void setCurBitrateModel(std::int32_t model) { curBitrateModel_ = model; }

private:
    std::int32_t minVideoBitrate_ = 0;
    std::int32_t maxVideoBitrate_ = 0;
    platform::Value videoBitratePhases_;
    bool canEditCVCBR_ = false;
    std::optional<std::string> defaultBitrateModel_;
    std::optional<std::vector<std::string>> supportBitrateModel_;
    std::int32_t curBitrateModel_ = 1;
};
